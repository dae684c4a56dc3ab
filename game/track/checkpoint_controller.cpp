/*
 * Keeps a resume pose in class-wide fields, which outlive the component and so carry it across a
 * scene reload. A normal start stores the object's own pose, and each checkpoint touched replaces
 * it. A start with a revival pending leaves the stored pose alone and then applies it.
 */
#include "game/track/checkpoint_controller.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/hooks.h"

namespace tg::game {

const ClassDesc& CheckpointController::describe() {
    using C = CheckpointController;
    static const ClassDesc d = ClassBuilder<C>("CheckpointController")
                                   .op("SetPositions", &C::SetPositions)
                                   .classWide("tempPos", &C::tempPos)
                                   .classWide("Pos", &C::Pos)
                                   .classWide("Rot", &C::Rot)
                                   .classWide("isCheckpoint", &C::isCheckpoint)
                                   .build();
    return d;
}

void CheckpointController::start() {
    const GameHooks& hooks = gameHooks();
    // With a revival pending the stored pose must survive this start; overwriting it would resume
    // the bike at the scene's start. An unset hook counts as no revival.
    if (!(hooks.checkpointRevivalPending && hooks.checkpointRevivalPending())) {
        tempPos = &gameObject();
        Pos = gameObject().position();
        Rot = gameObject().rotation();
    }
    // The saved object may belong to a run that is gone; then only its absence can be shown.
    GameObject* saved = tempPos.get();
    log::line("::" + (saved ? saved->name() + " (GameObject)" : std::string("null")));
    // Must follow the block above, which decides the pose SetPositions applies.
    if (hooks.takeCheckpointRevival && hooks.takeCheckpointRevival()) SetPositions();
}

void CheckpointController::onTriggerEnter(Collider& other) {
    GameObject& checkpoint = other.gameObject();
    if (checkpoint.tag() != "checkpoint") return;
    isCheckpoint = true;
    tempPos = &checkpoint;
    Pos = checkpoint.position();
    Rot = checkpoint.rotation();
    // Hidden only after its pose has been copied, and it stays hidden for the rest of the run
    // unless something else shows it.
    checkpoint.setActive(false);
    log::line("Check Point Collect");
}

void CheckpointController::SetPositions() {
    gameObject().setPosition(Pos);
    gameObject().setRotation(Rot);
}

} // namespace tg::game
