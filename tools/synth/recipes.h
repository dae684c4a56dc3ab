#pragma once
// The recipes behind clipRecipes(); internal to the synthesiser.
#include "tools/synth/clips.h"

namespace tg::synth::recipes {

// Engine layers, loops of whole firing cycles, and the gear change (engine_sounds.cpp).
Clip engineIdle();
Clip engineLow();
Clip engineHigh();
Clip gearSwitch();

// One-shots and effect loops (sound_effects.cpp).
Clip crash();
Clip coin();
Clip jumpShout();
Clip firework();
Clip boost();
Clip buttonClick();
Clip skid();
Clip gravelRoll();

// The police siren's two loops and the tyre rolling on tarmac (bike_sounds.cpp).
Clip siren();
Clip sirenYelp();
Clip tyreRoll();

// Music loops (music.cpp): the menu's, and the race music of the level themes.
Clip musicMenu();
Clip musicRace();
Clip musicRaceSun();
Clip musicRaceNight();

// The interface's one-shots (ui_sounds.cpp).
Clip countdownBeeps();
Clip winSting();
Clip failSting();
Clip coinTick();
Clip coinChime();

} // namespace tg::synth::recipes
