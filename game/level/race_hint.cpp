#include "game/level/race_hint.h"

namespace tg::game {

const ClassDesc& HudHint::describe() {
    static const ClassDesc d = ClassBuilder<HudHint>("HudHint").field("showFor", &HudHint::showFor).build();
    return d;
}

// Scaled time, and only while the hint shows: a pause does not use up its seconds.
void HudHint::update() {
    shown_ += deltaTime();
    if (shown_ >= showFor) gameObject().setActive(false);
}

} // namespace tg::game
