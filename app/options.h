#pragma once
// The command line, parsed.
#include <optional>
#include <string>

namespace tg::app {

struct Options {
    bool headless = false;
    std::string scene;         // build-list name or a scene file path; empty = build index 0
    std::optional<int> frames; // stop after this many frames
    float dt = 1.0f / 60.0f;   // fixed frame time of a headless run
    std::string replay;        // recorded input stream to play
    std::string record;        // file to record input into
    std::string dumpState;     // state dump written at the end
    std::string logFile;
    std::string dataDir;    // empty = the default data dir
    std::string contentDir; // empty = beside the executable when installed, else the build tree's
    std::string screenshot; // PNG of the last frame (windowed)
    bool window = false;    // --window given: a benchmark runs in the window too
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    bool gles = false;
    bool vsync = true;
    std::optional<float> renderScale; // --render-scale: 0 = picked by the window's size, else 0.25 … 1
    bool autopilot = false;           // the autopilot rides the level (windowed or headless)
    bool benchmark = false; // autopilot run as fast as it goes, ending with one JSON line; headless unless
                            // --window
};

} // namespace tg::app
