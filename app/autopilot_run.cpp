/*
 * Rides a level frame by frame until it has an outcome, times each frame and prints the figures as
 * one JSON line. runBenchmark opens a session without a window and passes it to runBenchmarkLoop,
 * which a session opened elsewhere can use as well. After a frame the loop polls the gameplay
 * manager's flags and panels through outcomeNow, and once an outcome is known it runs on for about
 * a second. The loop also finishes the session, so its caller must not do that again.
 */
#include "app/autopilot_run.h"

#include "app/session.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/prefs/prefs_service.h"
#include "engine/render/null_renderer.h"
#include "game/autopilot/autopilot.h"
#include "game/bike/bike_control.h"
#include "game/level/gameplay_manger.h"
#include "game/track/road_spline.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace tg::app {

namespace {

using game::gameplay_manger;
using Clock = std::chrono::steady_clock;

constexpr double kNoLimitSeconds = 600; // game seconds allowed when the level has no race controller
constexpr double kLimitSlack = 30;      // past the level's own clock, for the countdown and the finish

// An empty reference counts as not showing.
bool panelShowing(const ObjectRef& panel) {
    GameObject* p = panel.get();
    return p && p->showing();
}

const char* outcomeNow() {
    gameplay_manger* g = gameplay_manger::instance.get();
    // The static flags count even when no manager exists, while the panels need one. Completion is
    // tested first and wins if both hold; a null result means the ride goes on.
    if (gameplay_manger::isComplete || (g && panelShowing(g->complete_pnl))) return "completed";
    if (gameplay_manger::isFailed || (g && panelShowing(g->fail_pnl))) return "failed";
    return nullptr;
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<size_t>(std::lround(q * static_cast<double>(v.size() - 1)));
    return v[i];
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

} // namespace

int runBenchmark(const Options& options) {
    Options o = options;
    o.headless = true;
    auto session = Session::open(o, {std::make_unique<NullRenderer>(), false, std::nullopt});
    if (!session) return 2;
    return runBenchmarkLoop(*session, o, [] { return true; });
}

int runBenchmarkLoop(Session& session, const Options& o, const std::function<bool()>& present,
                     const std::function<void(nlohmann::ordered_json&)>& figures) {
    Runtime& rt = session.runtime();

    // The frames that fill one game second, rounded up: a dt of 0.3 gives 3.33, so 4.
    const int extraFrames = static_cast<int>(std::ceil(1.0 / o.dt));
    const int frameCap = o.frames.value_or(1000000000);
    const std::string scene = rt.sceneName();
    std::vector<double> frameMs;
    // Room for 65536 frames, about 18 game minutes at 1/60 s, so the list seldom grows during the
    // ride.
    frameMs.reserve(1 << 16);
    // The frames in which the save store took a write (the first, start-up's, aside), and how long a frame
    // waited in the store's own calls.
    std::vector<double> writeFrameMs;
    double storeWaitMs = 0;
    PrefsService* prefs = rt.service<PrefsService>();
    // Without a save store both figures stay at zero.
    auto storeWrites = [&] { return prefs ? prefs->store().writes() : 0; };
    auto storeBusy = [&] { return prefs ? prefs->store().secondsBusy() : 0.0; };
    const char* outcome = nullptr;
    // -1 while no outcome is known, then counted down; 0 ends the loop.
    int after = -1; // frames still to run once the outcome is known
    const auto start = Clock::now();
    int frames = 0;
    while (frames < frameCap && !rt.quitRequested() && after != 0) {
        const auto t0 = Clock::now();
        // The store's counters are running totals, so the difference across the frame is that
        // frame's share.
        const int writesBefore = storeWrites();
        const double busyBefore = storeBusy();
        rt.frame(o.dt);
        const bool goOn = present();
        frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (frames > 0 && storeWrites() != writesBefore) writeFrameMs.push_back(frameMs.back());
        storeWaitMs = std::max(storeWaitMs, (storeBusy() - busyBefore) * 1000.0);
        ++frames;
        if (!goOn) break;
        // The outcome is not polled again during the countdown, so the first one stands. Found in
        // frame 1000 with 60 extra frames, it ends the loop after frame 1060.
        if (after > 0) {
            --after;
            continue;
        }
        if ((outcome = outcomeNow())) {
            after = extraFrames;
            continue;
        }
        gameplay_manger* g = gameplay_manger::instance.get();
        // Read anew each frame, as the manager may appear or change its clock: a faketimer of 90
        // allows 120 s.
        const double limit = g ? g->faketimer + kLimitSlack : kNoLimitSeconds;
        if (rt.levelTime() > limit) {
            outcome = "timeout";
            after = extraFrames;
        }
    }
    // The loop can also end by the frame cap, a quit or present. A ride cut short that way with no
    // outcome is reported as a timeout too.
    if (!outcome) outcome = outcomeNow();
    if (!outcome) outcome = "timeout";
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double game = rt.levelTime();

    // The ordered type prints the keys in the order listed here.
    nlohmann::ordered_json line = {
        {"scene", scene},
        {"frames", frames},
        {"game_seconds", game},
        {"wall_seconds", wall},
        {"realtime_ratio", wall > 0 ? game / wall : 0.0},
        {"frame_ms_median", percentile(frameMs, 0.5)},
        {"frame_ms_p99", percentile(frameMs, 0.99)},
        {"write_frames", writeFrameMs.size()},
        {"write_frame_ms_p99", percentile(writeFrameMs, 0.99)},
        {"write_frame_ms_max", percentile(writeFrameMs, 1.0)},
        {"store_wait_ms_max", storeWaitMs},
        {"peak_rss_mb", peakRssMb()},
        {"outcome", outcome},
    };
    if (figures) figures(line);
    // Where it ended, so a failure can be told apart: the clock ran out, or the bike stopped short.
    float along = 0, length = 0, shown = 0;
    if (GameObject* bike = rt.findWithTag("Mypalyer")) {
        if (game::RoadSpline* road = game::Autopilot::findRoad(rt)) {
            along = road->nearestPoint(bike->position()).distance;
            length = road->totalLength();
        }
        if (auto* control = bike->getComponent<game::BikeControl>()) shown = control->speed;
    }
    log::linef("benchmark of {}: {}, {:.1f} s left on the clock, {:.0f} m of {:.0f} m of road, speed {:.0f}",
               scene, outcome, gameplay_manger::timer, along, length, shown);
    std::printf("%s\n", line.dump().c_str());
    // Pushed out before finish() starts on the files and the save.
    std::fflush(stdout);
    // The exit code is that of finish(): 1 when an output or the save could not be written.
    return session.finish();
}

} // namespace tg::app
