#pragma once
// Where the game's data lives: its content (scenes, prefabs, settings), its generated sounds and its UI
// font. A program sets this once at start-up (see findDataPaths); until then, and in tests and tools, it
// is the build tree's.
#include <filesystem>

namespace tg {

struct DataPaths {
    std::filesystem::path content; // holds scenes/build.json, prefabs/, settings/
    std::filesystem::path sounds;  // the synthesised clips, NAME.wav
    std::filesystem::path font;    // a TrueType file
};

// The source tree's content, the build tree's sounds and the system font, as compiled in.
DataPaths buildTreeDataPaths();
const DataPaths& dataPaths();
void setDataPaths(DataPaths paths);

// The data for a program at `executable`: `contentDir` when given; else the installed layout beside it
// (BIN/../share/twistgrip, as `cmake --install` lays it out) when there; else the build tree's. Sounds and
// the font are taken from the chosen folder when it has them (sounds/, fonts/DejaVuSans.ttf), otherwise
// from the build tree.
DataPaths findDataPaths(const std::filesystem::path& executable,
                        const std::filesystem::path& contentDir = {});

// The running program's own file (/proc/self/exe), or `fallback` when that cannot be read.
std::filesystem::path executablePath(const std::filesystem::path& fallback);

} // namespace tg
