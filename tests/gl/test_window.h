#pragma once
// The small fixed window the picture tests draw into: 320 × 240, no vsync, not resizable.
#include "engine/platform/window_sdl.h"

namespace tg::testing {

inline WindowSettings pictureWindow(GlApi api = GlApi::Core33) {
    WindowSettings settings;
    settings.width = 320;
    settings.height = 240;
    settings.vsync = false;
    settings.resizable = false;
    settings.api = api;
    return settings;
}

} // namespace tg::testing
