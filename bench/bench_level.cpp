// Whole frames of shipped levels, headless, with the autopilot riding: what --benchmark measures, in
// a form that runs next to the other benchmarks. Level 1 is the plain one; 2 and 3 add traffic, trains
// and a thousand static meshes. Each run rides the same first frames, so runs compare.
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/render/null_renderer.h"
#include "game/track/road_spline.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 1500; // 25 s of racing at 1/60: the start, the countdown and the ride away

void BM_LevelFrame(benchmark::State& state) {
    tg::log::setStderr(false);
    const fs::path dataDir =
        fs::temp_directory_path() / ("twistgrip-bench-level-" + std::to_string(::getpid()));
    fs::remove_all(dataDir);
    tg::app::Options o;
    o.headless = true;
    o.autopilot = true;
    o.scene = "level" + std::to_string(state.range(0));
    o.dataDir = dataDir.string();
    auto session = tg::app::Session::open(o, {std::make_unique<tg::NullRenderer>(), false, std::nullopt});
    if (!session) {
        state.SkipWithError("the level did not load");
        return;
    }
    for (auto _ : state)
        session->runtime().frame(o.dt);
    state.SetItemsProcessed(state.iterations());
    session.reset();
    fs::remove_all(dataDir);
}
BENCHMARK(BM_LevelFrame)->Arg(1)->Arg(2)->Arg(3)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

// The autopilot and the level controller ask for the nearest place on a long road every frame.
void BM_RoadNearest(benchmark::State& state) {
    std::vector<tg::game::RoadPoint> points;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> wiggle(-25.0f, 25.0f);
    tg::Vec3 p(0.0f);
    for (int i = 0; i < 120; ++i) {
        points.push_back({p, 0});
        p += tg::Vec3(wiggle(random), wiggle(random) * 0.05f, 30.0f);
    }
    tg::game::RoadCurve road(points, false);
    std::uniform_real_distribution<float> along(0.0f, road.length());
    std::vector<tg::Vec3> queries;
    for (int i = 0; i < 256; ++i)
        queries.push_back(road.positionAt(along(random)) + tg::Vec3(wiggle(random) * 0.2f, 1, 0));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(road.nearest(queries[i++ % queries.size()]));
}
BENCHMARK(BM_RoadNearest);

} // namespace
