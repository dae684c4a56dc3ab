// twistgrip-synth OUT_DIR: synthesises every sound clip of the game into OUT_DIR/<name>.wav.
#include "engine/core/log.h"
#include "tools/synth/clips.h"
#include "tools/synth/wav_file.h"

#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        tg::log::error("usage: twistgrip-synth OUT_DIR");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code failure;
    std::filesystem::create_directories(dir, failure);
    // A directory that already exists is not an error, so a second run with the same OUT_DIR gets
    // past this check.
    if (failure) {
        tg::log::errorf("cannot create sound directory {}: {}", dir.string(), failure.message());
        return 1;
    }
    for (const tg::synth::ClipRecipe& recipe : tg::synth::clipRecipes()) {
        const tg::synth::Clip clip = tg::synth::synthesise(recipe);
        const std::string path = (dir / (clip.name + ".wav")).string();
        // The first failed write ends the run: clips already written stay in place, and the status
        // of 1 tells the caller that the set is incomplete.
        if (!tg::synth::writeWav(path, clip.samples, clip.sampleRate)) return 1;
    }
    return 0;
}
