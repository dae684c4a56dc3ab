#pragma once
// Where the level controller meets parts of the game that live elsewhere: the race position, the knockout
// counters and the bike. Each is set once at
// start-up by the part that provides it; an unset one does nothing.
#include "engine/core/object.h"

#include <functional>
#include <optional>
#include <string_view>

namespace tg::game {

class gameplay_manger;

struct LevelSeams {
    // The player's race position from the race-position component on this object; empty when it has none.
    std::function<std::optional<int>(GameObject& racemanager)> racePosition;
    // Zeroes the knockout race's lap counters.
    std::function<void()> knockoutCounterZero;
    // The chase camera's boost request (BikeShift with true on its class-wide instance).
    std::function<void()> bikeShift;
    // The speed shown to the player of the bike on this object; empty when it carries no bike controller.
    std::function<std::optional<float>(GameObject& bike)> bikeSpeed;
};

// The one set of seams of the program.
LevelSeams& levelSeams();

} // namespace tg::game
