/*
 * Counts racers through three lap gates and knocks one out when a gate's count reaches its number.
 * One table ties each gate's tag to a guard flag and a counter, and both trigger handlers loop
 * over it. Entering a gate spends the guard and raises the counter; leaving it arms the guard
 * again. The counters are shared by all racers, so a new race counts from one only after
 * counter_zero.
 */
#include "game/track/knockout.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "game/hooks.h"
#include "game/track/positioning.h"

#include <array>
#include <string_view>

namespace tg::game {

namespace {

// guard is a pointer to member because each racer has its own flag; counter is a plain pointer
// because the count is static.
struct Gate {
    std::string_view tag;
    bool knockout::*guard;
    int* counter;
    int knockOutAt; // the racer counted as this one is out
};

const std::array<Gate, 3>& gates() {
    static const std::array<Gate, 3> table{{
        {"1stLap", &knockout::isCollide, &knockout::counter, 5},
        {"2ndLap", &knockout::isCollide2, &knockout::counter2, 4},
        {"3rdLap", &knockout::isCollide3, &knockout::counter3, 3},
    }};
    return table;
}

} // namespace

const ClassDesc& knockout::describe() {
    using K = knockout;
    static const ClassDesc d = ClassBuilder<K>("knockout")
                                   .field("isCollide", &K::isCollide)
                                   .field("isCollide2", &K::isCollide2)
                                   .field("isCollide3", &K::isCollide3)
                                   .field("bike", &K::bike)
                                   .op("setTrue", &K::setTrue)
                                   .op("setTrue1", &K::setTrue1)
                                   .op("setTrue2", &K::setTrue2)
                                   .classWide("counter", &K::counter)
                                   .classWide("counter2", &K::counter2)
                                   .classWide("counter3", &K::counter3)
                                   .build();
    return d;
}

void knockout::counter_zero() {
    counter = counter2 = counter3 = 0;
}

void knockout::setTrue() {
    isCollide = true;
}
void knockout::setTrue1() {
    isCollide2 = true;
}
void knockout::setTrue2() {
    isCollide3 = true;
}

void knockout::onTriggerEnter(Collider& other) {
    if (runtime().sceneName() != "level5") return;
    GameObject& racer = gameObject();
    const bool isPlayer = racer.compareTag("MyPlayer");
    if (!isPlayer && !racer.compareTag("enemy")) return;
    const std::string& volume = other.gameObject().tag();

    for (const Gate& gate : gates()) {
        // A second entry with no exit in between finds the guard cleared, so one pass adds one.
        if (volume != gate.tag || !(this->*gate.guard)) continue;
        this->*gate.guard = false;
        const int count = ++*gate.counter;
        if (gate.counter == &counter3)
            log::linef("Collider3 {}{}{}", racer.name(), isPlayer ? "  counterPlayer " : "  counterEnemy ",
                       count);
        // Tests equality: at "1stLap" counts 1 to 4 go on, 5 is out, and 6 onward go on again.
        if (count != gate.knockOutAt) continue;
        if (!isPlayer) {
            knockOutOpponent();
        } else if (GameObject* target = bike.get()) {
            // Noted before the broadcast, so the reason is already set when the receivers react.
            if (gameHooks().noteFailReason) gameHooks().noteFailReason(FailReason::KnockedOut);
            runtime().broadcastMessage(*target, "LevelFailedDueToCrash");
        } else {
            missing_.report(*this, bike);
        }
    }
}

// A notice that is unset or returns false is only reported; the racer still comes off
// totalOpponents.
void knockout::knockOutOpponent() {
    gameObject().setActive(false);
    if (!gameHooks().showKnockoutNotice || !gameHooks().showKnockoutNotice())
        missing_.reportNone(*this, "gameplay_manger.instance");
    if (Positioning* race = Positioning::instance.get())
        --race->totalOpponents;
    else
        missing_.reportNone(*this, "Positioning.instance");
}

void knockout::onTriggerExit(Collider& other) {
    GameObject& racer = gameObject();
    if (!racer.compareTag("MyPlayer") && !racer.compareTag("enemy")) return;
    // Only the flag is set and the count stays, so passing the same gate again counts again.
    for (const Gate& gate : gates())
        if (other.gameObject().compareTag(gate.tag)) this->*gate.guard = true;
}

} // namespace tg::game
