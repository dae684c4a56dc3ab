#pragma once
// The opponent race: distances to the destination (playerScript, opponentScript), the player's place
// (Positioning), the knockout race of "level5" (knockout), opponent speed easing (Enemy_speed_control) and
// the first-arrival volume (CheckCollider).
#include "engine/core/component.h"

#include <string>
#include <string_view>
#include <vector>

namespace tg::game {

// Adds the race component classes (and the track classes they lean on) to the class registry; later calls
// add nothing new.
void registerRaceClasses();

// Remembers which empty scene references a component has already reported, so a reference left empty in
// a scene logs one line ("Race/Manager: Positioning.player is not set") and not one every frame.
class MissingReferences {
public:
    // Logs the line the first time this field is reported for this component.
    void report(const Component& component, std::string_view field);
    // For a class-wide instance the component reaches for: "Racer: knockout finds no
    // gameplay_manger.instance".
    void reportNone(const Component& component, std::string_view what);

private:
    bool first(std::string_view key);
    std::vector<std::string> reported_;
};

} // namespace tg::game
