/*
 * Gathers the descriptions of the race components into the one global registry, each class
 * supplying its own through describe().
 */
#include "game/track/race_classes.h"

#include "engine/core/class_desc.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/track/check_collider.h"
#include "game/track/enemy_speed_control.h"
#include "game/track/knockout.h"
#include "game/track/opponent_script.h"
#include "game/track/player_script.h"
#include "game/track/positioning.h"
#include "game/track/track_classes.h"

#include <algorithm>

namespace tg::game {

void registerRaceClasses() {
    // The track classes go in first through their own function, so a caller needs only this one
    // call for both sets.
    registerTrackClasses();
    auto& r = ClassRegistry::global();
    r.add(playerScript::describe());
    r.add(opponentScript::describe());
    r.add(Positioning::describe());
    r.add(knockout::describe());
    r.add(Enemy_speed_control::describe());
    r.add(CheckCollider::describe());
}

} // namespace tg::game
