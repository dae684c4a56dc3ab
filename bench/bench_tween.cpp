// Path tween cost per frame: the traffic, trains and opponents of a busy level, and then some.
#include "engine/tween/tween.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// 500 speed-based tweens on curved 20-point paths, oriented with a look-ahead like the movers; one
// advance of the system per iteration.
void BM_PathTweens500(benchmark::State& state) {
    tg::TweenSystem tweens;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> step(-15.0f, 15.0f);
    std::vector<tg::TweenHandle> handles;
    for (int i = 0; i < 500; ++i) {
        tg::PathTweenSettings s;
        tg::Vec3 p(step(random) * 10, 0, step(random) * 10);
        for (int k = 0; k < 20; ++k) {
            s.points.push_back(p);
            p += tg::Vec3(step(random), step(random) * 0.1f, 20.0f + step(random) / 3.0f);
        }
        s.speed = 8.0f + static_cast<float>(i % 10);
        s.orient = true;
        s.lookAhead = 2.0f;
        s.lockRotation = {.x = true, .z = true};
        handles.push_back(tweens.createPath(std::move(s)));
    }
    int frames = 0;
    for (auto _ : state) {
        tweens.advance(1.0f / 60.0f);
        // Keep them all moving: every path is 285 units or more, so 10 s at up to 17 units/s stays on it.
        if (++frames == 600) {
            for (tg::TweenHandle h : handles)
                tweens.restart(h);
            frames = 0;
        }
        benchmark::DoNotOptimize(tweens.output(handles.back()));
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_PathTweens500);

} // namespace
