#pragma once
// The level's on-screen controls follow the control choice made in the menu: shown in the touch and tilt
// modes, hidden in keyboard mode (a level started straight from the command line, before any menu), where
// they would only cover the road and do nothing a key does not.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "game/ui/scene_refs.h"

namespace tg::game {

class OnScreenControls : public Component {
public:
    ObjectRef controls; // the group of pedals and buttons
    void start() override;
    static const ClassDesc& describe();

private:
    SceneRefs refs_;
};

} // namespace tg::game
