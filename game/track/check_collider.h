#pragma once
// A volume the player must reach before any other body: the player arriving as the second entry (or any
// later one, its own repeats included) fails the level.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "game/track/race_classes.h"

namespace tg::game {

class CheckCollider : public Component {
public:
    // Entries into this volume so far, whatever entered (every collider of a body counts).
    int counter = 0;
    // Hears "LevelFailedDueToCrash" (with everything below it) when the player arrives late.
    ObjectRef bike;

    void onTriggerEnter(Collider& other) override;
    static const ClassDesc& describe();

private:
    MissingRefs missing_;
};

} // namespace tg::game
