#pragma once
// Measures every frame how far an opponent is from the race's destination, and lowers the best place the
// player can still take each time the opponent enters a "Finish" volume.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "game/track/race_classes.h"

namespace tg::game {

class opponentScript : public Component {
public:
    // The common goal of the race, the same object the player's playerScript names.
    ObjectRef destination;
    // Straight-line distance in units from this object to destination; kept while the object is hidden.
    float OpponentDistance = 0;

    void update() override;
    // Every entry into a volume tagged "Finish" raises Positioning::MaxPosition by one, repeats included.
    void onTriggerEnter(Collider& other) override;
    static const ClassDesc& describe();

private:
    MissingRefs missing_;
};

} // namespace tg::game
