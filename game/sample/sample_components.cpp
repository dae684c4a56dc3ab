/*
 * Turns one object, blinks another and shows a click count, each driven differently: by the frame,
 * by a waiting routine and by a call. Each describe binds names to members, which is how "Blink"
 * in Pulse::start finds its routine. The descriptions are built on first use and then shared.
 */
#include "game/sample/sample_components.h"

#include "engine/core/log.h"

namespace tg::game {

void Spinner::update() {
    // Scaled by the frame time, so the turn doesn't depend on the frame rate: 45 degrees a second
    // over a 0.02 s frame gives 0.9 degrees.
    gameObject().rotate({0, speed * deltaTime(), 0});
}

const ClassDesc& Spinner::describe() {
    static const ClassDesc d = ClassBuilder<Spinner>("Spinner")
                                   .field("speed", &Spinner::speed)
                                   .op("Reverse", &Spinner::Reverse)
                                   .build();
    return d;
}

void Pulse::start() {
    if (!target) {
        log::errorf("{}: Pulse.target is not set", gameObject().path());
        // Without a target Blink isn't started, and setting one later doesn't start it either.
        return;
    }
    startRoutine("Blink");
}

Routine Pulse::Blink() {
    for (;;) {
        // The wait comes first, so the target keeps its initial state for one interval; hidden and
        // shown again takes two, 1 s at 0.5.
        co_await wait(interval);
        // Looked up again after each wait, since the target can go away meanwhile; such a turn
        // isn't counted.
        if (GameObject* t = target.get()) {
            t->setActive(!t->activeSelf());
            ++flips;
        }
    }
}

const ClassDesc& Pulse::describe() {
    static const ClassDesc d = ClassBuilder<Pulse>("Pulse")
                                   .field("target", &Pulse::target)
                                   .field("interval", &Pulse::interval)
                                   .routine("Blink", &Pulse::Blink)
                                   .classWide("flips", &Pulse::flips)
                                   .build();
    return d;
}

void ClickCounter::Count() {
    // Counted before the label is checked, so a missing label loses no clicks.
    ++clicks;
    if (Text* t = label.get())
        t->text = prefix + std::to_string(clicks);
    else
        log::errorf("{}: ClickCounter.label is not set", gameObject().path());
}

const ClassDesc& ClickCounter::describe() {
    static const ClassDesc d = ClassBuilder<ClickCounter>("ClickCounter")
                                   .field("label", &ClickCounter::label)
                                   .field("prefix", &ClickCounter::prefix)
                                   .field("clicks", &ClickCounter::clicks)
                                   .op("Count", &ClickCounter::Count)
                                   .build();
    return d;
}

} // namespace tg::game
