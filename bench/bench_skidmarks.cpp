// Rebuilding the one skid-mark mesh from a full ring: what a frame after a slide costs. Goal: under 100 µs.
#include "engine/core/runtime.h"
#include "engine/render/render_classes.h"
#include "game/bike/bike_classes.h"
#include "game/bike/skidmarks.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace tg;
using namespace tg::game;

namespace {

void BM_SkidmarkRebuild(benchmark::State& state) {
    registerRenderClasses();
    registerBikeClasses();
    Runtime rt;
    Skidmarks& marks = rt.createObject("Skidmarks").addComponent<Skidmarks>();
    rt.frame(0.02f);
    // Two wheels' strips along a curve, broken every 100 sections, round the ring once and a bit.
    int last[2] = {-1, -1};
    for (int k = 0; k < 1100; ++k) {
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
}
BENCHMARK(BM_SkidmarkRebuild)->Unit(benchmark::kMicrosecond);

} // namespace
