#pragma once
#include "app/options.h"

namespace tg::app {

// The game in an SDL window with OpenGL (3.3 core, or ES 3.0 with --gles), sound from the device and real
// frame time. Returns the exit code: 1 after one error line when no window or GL context can be had, 2 for
// a content error.
int runWindowed(const Options& options);

} // namespace tg::app
