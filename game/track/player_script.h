#pragma once
// Measures every frame how far the player's object is from the race's destination; Positioning compares
// it with the opponents' distances.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "game/track/race_classes.h"

namespace tg::game {

class playerScript : public Component {
public:
    // The common goal of the race (usually the finish); empty logs one line and the distance stays.
    ObjectRef destination;
    // Straight-line distance in units from this object to destination, world positions; smaller is ahead.
    float PlayerDistance = 0;

    void update() override;
    static const ClassDesc& describe();

private:
    MissingRefs missing_;
};

} // namespace tg::game
