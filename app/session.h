#pragma once
// One run of the game: the runtime with its services, content and save store, and the frame loop.
#include "app/options.h"

namespace tg::app {

// Runs the game as the options say; returns the exit code (2 for a content error).
int runGame(const Options& options);

} // namespace tg::app
