// Rebuilding the one skid-mark mesh from a full ring: what a frame after a slide costs. Goal: under 100 µs
// for the game's ring of 1024 sections.
#include "engine/core/runtime.h"
#include "engine/render/render_classes.h"
#include "game/bike/bike_classes.h"
#include "game/bike/skidmarks.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace tg;
using namespace tg::game;

namespace {

// Two wheels' strips along a curve, broken every 200 sections, round a ring of `ring` sections once and a
// tenth; then the mesh is rebuilt from the full ring every iteration.
void BM_SkidmarkRebuild(benchmark::State& state) {
    const int ring = static_cast<int>(state.range(0));
    registerRenderClasses();
    registerBikeClasses();
    Runtime rt;
    rt.beginBatch(); // the ring is sized as the component wakes
    Skidmarks& marks = rt.createObject("Skidmarks").addComponent<Skidmarks>();
    marks.maxMarks = ring;
    rt.endBatch();
    rt.frame(0.02f);
    int last[2] = {-1, -1};
    for (int k = 0; k < ring + ring / 10; ++k) {
        const int wheel = k % 2;
        if (k % 200 < 2) last[wheel] = -1;
        const float t = 0.05f * float(k);
        const Vec3 at{10 * std::sin(t * 0.02f) + 0.3f * float(wheel), 0, t};
        last[wheel] = marks.AddSkidMark(at, {0, 1, 0}, 0.6f, last[wheel]);
    }
    for (auto _ : state) {
        marks.rebuildMesh();
        benchmark::DoNotOptimize(marks.quadCount());
    }
    state.counters["quads"] = marks.quadCount();
    state.SetComplexityN(ring);
}
// The game's ring; then the sections swept, to show the rebuild stays linear in them.
BENCHMARK(BM_SkidmarkRebuild)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkidmarkRebuild)
    ->RangeMultiplier(4)
    ->Range(256, 65536)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

} // namespace
