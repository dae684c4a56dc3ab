#pragma once
// What the fuzz targets share: a scratch folder of their own, and headless runs of the game inside it.
#include "app/options.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tg::fuzz {

// A fresh folder under $TMPDIR for this process, removed at exit.
const std::filesystem::path& scratch();

// Writes bytes to file, replacing it.
void writeFile(const std::filesystem::path& file, std::string_view bytes);

// A headless run of a few frames, as `twistgrip --headless` would do it, with the save store in dataDir.
// Returns the exit code; errors go to the log only, so a run of millions of inputs stays quiet.
int runHeadless(const std::string& scene, const std::filesystem::path& dataDir, int frames = 2);

// Silences the log and points the game at content (scenes/, prefabs/, settings/) with the build tree's
// sounds and font.
void setUp(const std::filesystem::path& content);

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace tg::fuzz
