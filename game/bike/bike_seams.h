#pragma once
// Where the bike meets parts of the game that live elsewhere: the menu's control choice and a bike's police
// lights. Each is set once at start-up by the part that provides it; an unset one reads as absent.
#include "engine/core/object.h"

#include <functional>

namespace tg::game {

struct BikeSeams {
    // The menu's class-wide control choice: 0 before the menu ever showed, 1 tilt, 2 or 3 touch.
    std::function<int()> menuControlChoice;
    // Switches the police lights on this bike object on or off; false when it carries none.
    std::function<bool(GameObject& bike, bool on)> policeLights;
};

// The one set of bike seams of the program.
BikeSeams& bikeSeams();

} // namespace tg::game
