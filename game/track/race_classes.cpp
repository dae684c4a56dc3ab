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
    registerTrackClasses();
    auto& r = ClassRegistry::global();
    r.add(playerScript::describe());
    r.add(opponentScript::describe());
    r.add(Positioning::describe());
    r.add(knockout::describe());
    r.add(Enemy_speed_control::describe());
    r.add(CheckCollider::describe());
}

bool MissingReferences::first(std::string_view key) {
    if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return false;
    reported_.emplace_back(key);
    return true;
}

void MissingReferences::report(const Component& component, std::string_view field) {
    if (first(field))
        log::errorf("{}: {}.{} is not set", component.gameObject().path(), component.classDesc().name, field);
}

void MissingReferences::reportNone(const Component& component, std::string_view what) {
    if (first(what))
        log::errorf("{}: {} finds no {}", component.gameObject().path(), component.classDesc().name, what);
}

} // namespace tg::game
