#pragma once
// The opponent race: distances to the destination (playerScript, opponentScript), the player's place
// (Positioning), the knockout race of "level5" (knockout), opponent speed easing (Enemy_speed_control) and
// the first-arrival volume (CheckCollider).
#include "engine/core/component.h"
#include "engine/core/missing_refs.h"

namespace tg::game {

// Adds the race component classes (and the track classes they lean on) to the class registry; later calls
// add nothing new.
void registerRaceClasses();

} // namespace tg::game
