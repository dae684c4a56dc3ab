#pragma once
// A HUD hint that goes once it has been read: it hides its own object after its first seconds on the
// screen. Whatever the hint asks for hides it sooner (the level controller hides the boost hint as a pad
// is taken).
#include "engine/core/class_desc.h"
#include "engine/core/object.h"

namespace tg::game {

class HudHint : public Component {
public:
    float showFor = 5; // s of level time while the HUD shows; 0 or less hides it on its first frame

    void update() override;
    static const ClassDesc& describe();

private:
    float shown_ = 0;
};

} // namespace tg::game
