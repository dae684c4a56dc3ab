/*
 * Adds the class descriptions of the path manager, path mover and traffic signal to the global
 * registry, after the animation classes and before the hazard classes.
 */
#include "game/track/track_classes.h"

#include "engine/anim/anim_classes.h"
#include "engine/core/class_desc.h"
#include "game/track/hazards.h"
#include "game/track/ho_move.h"
#include "game/track/path_manager.h"
#include "game/track/traffic_signal.h"

namespace tg::game {

void registerTrackClasses() {
    registerAnimClasses();
    auto& r = ClassRegistry::global();
    r.add(PathManager::describe());
    r.add(hoMove::describe());
    r.add(TrafficSignalScript::describe());
    registerHazardClasses();
}

} // namespace tg::game
