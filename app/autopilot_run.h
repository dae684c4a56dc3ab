#pragma once
// The benchmark run: the autopilot rides the level at the fixed frame time, as fast as the machine goes,
// headless or in a window with its renderer, and the run ends with one JSON line of figures on standard
// output.
#include "app/options.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>

namespace tg::app {

// Until the completion or failure panel shows (or the level's time limit passes), then one more second.
// Prints {"scene", "frames", "game_seconds", "wall_seconds", "realtime_ratio", "frame_ms_median",
// "frame_ms_p99", "write_frames", "write_frame_ms_p99", "write_frame_ms_max" (the frames after the first in
// which the save store took a write), "store_wait_ms_max" (the longest any frame spent in the store's calls),
// "peak_rss_mb", "outcome"}; outcome is "completed", "failed" or "timeout". Returns 0,
// or 2 when the content cannot be loaded.
int runBenchmark(const Options& options);

class Session;
// The same ride on a session that is open already (the windowed run's). present runs after each frame and
// counts in its time (the window's swap and events); it returns false to stop early. figures, when given,
// adds its own to the JSON line after "outcome" (the window's render scale). Returns 0.
int runBenchmarkLoop(Session& session, const Options& options, const std::function<bool()>& present,
                     const std::function<void(nlohmann::ordered_json&)>& figures = {});

} // namespace tg::app
