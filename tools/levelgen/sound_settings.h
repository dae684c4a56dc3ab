#pragma once
// A level's music and the components that apply the player's sound settings to it.
#include "tools/levelgen/json_writer.h"
#include "tools/levelgen/level_table.h"

#include <string>

namespace tg::levelgen {

// The object that plays the interface's effects (button clicks), under the camera so they sound at the ears.
inline const char* kSoundPlayer = "Main Camera/Sound Player";

// The race music of a theme: bright loops by day, a darker one for storms, dusk and fire.
std::string raceMusicFor(const Theme& theme);
// Puts the race music and the settings components on the player's bike (the level controller's object),
// ahead of its other components so they apply before the controller starts.
void addRaceMusic(J& bike, const Theme& theme);
// The effect player with its switches, for the camera's children.
J soundPlayer();
// The button click every interface button plays.
J clickSound();

} // namespace tg::levelgen
