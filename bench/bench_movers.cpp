// Path mover cost per frame: a busy level's trains, traffic and opponents, and then some.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/track/ho_move.h"
#include "game/track/track_classes.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

// Movers on curved 20-point paths, oriented with a look-ahead and kept level; one frame of the runtime per
// iteration (tween advance, placing the objects, and the walk routines). 500 is a busy level and then some;
// the sweep shows the cost grows no faster than the movers.
void BM_PathMovers(benchmark::State& state) {
    const int movers = static_cast<int>(state.range(0));
    tg::game::registerTrackClasses();
    tg::Runtime rt;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> step(-15.0f, 15.0f);
    for (int i = 0; i < movers; ++i) {
        tg::GameObject& path = rt.createObject("Path " + std::to_string(i));
        tg::Vec3 p(step(random) * 10, 0, step(random) * 10);
        for (int k = 0; k < 20; ++k) {
            rt.createObject("W" + std::to_string(k), &path).setPosition(p);
            p += tg::Vec3(step(random), step(random) * 0.1f, 20.0f + step(random) / 3.0f);
        }
        auto& mover = rt.createObject("Mover " + std::to_string(i)).addComponent<tg::game::hoMove>();
        mover.pathContainer = &path.addComponent<tg::game::PathManager>();
        mover.onStart = true;
        mover.speed = 8.0f + static_cast<float>(i % 10);
        mover.orientToPath = true;
        mover.lookAhead = 0.01f;
        mover.lockAxis = {.x = true, .z = true};
        mover.looptype = i % 2 ? tg::game::hoMove::LoopType::loop : tg::game::hoMove::LoopType::pingPong;
    }
    rt.frame(1.0f / 60.0f); // starts
    for (auto _ : state) {
        rt.frame(1.0f / 60.0f);
        benchmark::DoNotOptimize(rt.roots().back()->position());
    }
    state.SetItemsProcessed(state.iterations() * movers);
    state.SetComplexityN(movers);
}
BENCHMARK(BM_PathMovers)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathMovers)->RangeMultiplier(4)->Range(64, 4096)->Complexity()->Unit(benchmark::kMicrosecond);

} // namespace
