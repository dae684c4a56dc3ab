#pragma once
// The game's sound clips, each synthesised from a recipe: no recorded audio anywhere in the game.
#include "tools/synth/dsp.h"

#include <string>
#include <string_view>
#include <vector>

namespace tg::synth {

// One finished clip, ready to be written as a WAV file.
struct Clip {
    std::string name;       // file stem, e.g. "engine_idle" for engine_idle.wav
    int sampleRate = 44100; // Hz; music uses 22050 to stay small
    bool loop = false;      // true: the last sample runs straight on into the first when played looped
    Buffer samples;         // mono, peak below full scale
};

// How one clip is made. Recipes are pure: the same recipe always gives the same samples.
struct ClipRecipe {
    std::string_view name;
    Clip (*synthesise)();
};

// Every clip the game plays, in a fixed order. The build rule in tools/CMakeLists.txt lists the same names.
const std::vector<ClipRecipe>& clipRecipes();
// Runs a recipe and names its clip.
Clip synthesise(const ClipRecipe& recipe);

} // namespace tg::synth
