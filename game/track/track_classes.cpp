#include "game/track/track_classes.h"

#include "engine/anim/anim_classes.h"
#include "engine/core/class_desc.h"
#include "game/track/ho_move.h"
#include "game/track/path_manager.h"

namespace tg::game {

void registerTrackClasses() {
    registerAnimClasses();
    auto& r = ClassRegistry::global();
    r.add(PathManager::describe());
    r.add(hoMove::describe());
}

} // namespace tg::game
