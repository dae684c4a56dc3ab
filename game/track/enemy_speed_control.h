#pragma once
// Eases an opponent's path-mover speed up towards a maximum, so it pulls away gently after the start and
// after anything slowed it.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "game/track/race_classes.h"

namespace tg::game {

class Enemy_speed_control : public Component {
public:
    // The opponent; its hoMove is what gets re-timed.
    ObjectRef enemy;
    // The speed t is eased up to. Trap: it is a hoMove.ChangeSpeed value, so the rate is (v − 15) / the
    // mover's start speed.
    float maximum_speed = 10;
    // The eased speed; each frame t = lerp(t, maximum_speed, frame time × 0.15).
    float t = 0;

    // Below maximum_speed − 0.25 the mover gets this frame's t (before easing); at or above, it is left
    // alone.
    void update() override;
    static const ClassDesc& describe();

private:
    MissingRefs missing_;
};

} // namespace tg::game
