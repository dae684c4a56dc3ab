#pragma once
// The level selection's marks: each completed level's button carries a tick, and every level with a kept
// best time shows it. Read from the save store each time the level selection shows.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "engine/ui/ui_components.h"
#include "game/ui/scene_refs.h"

#include <vector>

namespace tg::game {

class LevelMarks : public Component {
public:
    std::vector<ObjectRef> doneMarks; // level 1 … 20: shown once the level has been completed
    std::vector<Ref<Text>> bestTimes; // level 1 … 20: the level's best time, empty while it has none

    void onEnable() override;
    // Sets every mark from the store.
    void refresh();
    static const ClassDesc& describe();

private:
    SceneRefs refs_;
};

} // namespace tg::game
