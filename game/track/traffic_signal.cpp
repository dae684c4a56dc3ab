/*
 * Holds one of three named vehicle groups when a tagged vehicle enters the trigger, and lets
 * traffic go again on timers. An entry starts the panel sequence and three release routines, which
 * run side by side without waiting for one another. The pause and the releases meet only at the
 * path mover found by group name, while hm remembers the last one paused so that the lamp can
 * follow it.
 */
#include "game/track/traffic_signal.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"

#include <string>

namespace tg::game {

namespace {

// Each name serves twice: it is compared with the entering object's name and searched for in the
// scene to find the group's mover.
constexpr const char* kPassied = "Model_Cars_Passied";
constexpr const char* kLingo = "Model_Cars_Lingo";
constexpr const char* kDoser = "Model_Trucks_Doser";

constexpr Color kRed{0.95f, 0.12f, 0.08f, 1};
constexpr Color kGreen{0.15f, 0.85f, 0.25f, 1};

} // namespace

const ClassDesc& TrafficSignalScript::describe() {
    using S = TrafficSignalScript;
    static const ClassDesc d = ClassBuilder<S>("TrafficSignalScript")
                                   .field("TrraficPanel", &S::TrraficPanel)
                                   .field("T_GreenPanel", &S::T_GreenPanel)
                                   .field("hm", &S::hm)
                                   .field("lamp", &S::lamp)
                                   .routine("T_Panel", &S::T_Panel)
                                   .routine("resume1", &S::resume1)
                                   .routine("resume2", &S::resume2)
                                   .routine("resume3", &S::resume3)
                                   .build();
    return d;
}

// A "Traffic" body whose name is none of the three still starts the panels and all the releases,
// but pauses nothing.
void TrafficSignalScript::onTriggerEnter(Collider& other) {
    if (runtime().sceneName() != "level2") return;
    const GameObject& vehicle = other.gameObject();
    if (!vehicle.compareTag("Traffic")) return;
    // The order matters: each group's pause comes before its own release routine takes its mover.
    const std::string& name = vehicle.name();
    startRoutine("T_Panel");
    if (name == kPassied) pauseGroup(kPassied);
    startRoutine("resume1");
    if (name == kLingo) pauseGroup(kLingo);
    startRoutine("resume2");
    if (name == kDoser) pauseGroup(kDoser);
    startRoutine("resume3");
}

void TrafficSignalScript::update() {
    MeshRenderer* light = lamp.get();
    if (!light) return;
    const hoMove* held = hm.get();
    // The colour is read from the mover each frame, so no release routine has to touch the lamp.
    // With no group paused yet, held is null and the lamp is green.
    light->color = held && held->waiting ? kRed : kGreen;
}

hoMove* TrafficSignalScript::groupMover(const char* group) {
    GameObject* vehicle = runtime().find(group);
    hoMove* mover = vehicle ? vehicle->getComponent<hoMove>() : nullptr;
    if (!mover) missing_.reportNone(*this, std::string("path mover on an object named \"") + group + "\"");
    return mover;
}

// Pauses the mover found by name, which need not sit on the object that entered. When none is
// found, hm keeps the group paused before.
void TrafficSignalScript::pauseGroup(const char* group) {
    hoMove* mover = groupMover(group);
    if (!mover) return;
    hm = mover;
    log::line("Paused");
    mover->Pause();
}

// The coroutine keeps only the pointers group and logLine across the wait, so callers must pass
// text that outlives it; the literals and constants used here do.
Routine TrafficSignalScript::release(const char* group, double delay, const char* logLine) {
    // The mover is taken when the routine starts, the resume comes after the wait.
    Ref<hoMove> mover = groupMover(group);
    co_await wait(delay);
    if (logLine) log::line(logLine);
    // The reference is looked up again because the mover may have gone during the wait.
    if (hoMove* m = mover.get()) m->Resume();
}

Routine TrafficSignalScript::resume1() {
    return release(kPassied, 10, nullptr);
}
Routine TrafficSignalScript::resume2() {
    return release(kLingo, 7, "REsumed2");
}
Routine TrafficSignalScript::resume3() {
    return release(kDoser, 7, "REsumed3");
}

void TrafficSignalScript::setShown(const ObjectRef& panel, bool shown) {
    if (GameObject* p = panel.get())
        p->setActive(shown);
    else
        missing_.report(*this, panel);
}

// The panels keep their own time, whatever group is held: a "Model_Cars_Lingo" mover resumes at 7
// s, while TrraficPanel stays until 10 s and T_GreenPanel until 13 s.
Routine TrafficSignalScript::T_Panel() {
    setShown(TrraficPanel, true);
    co_await wait(10);
    setShown(TrraficPanel, false);
    setShown(T_GreenPanel, true);
    co_await wait(3);
    setShown(T_GreenPanel, false);
}

} // namespace tg::game
