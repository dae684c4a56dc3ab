// Frame dispatch against a plain loop, and loading a big scene file.
#include "engine/content/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

using namespace tg;

namespace {

// The hook bodies both benchmarks run: a little arithmetic on the component's own state.
struct Work {
    float value = 0;
    void step() { value = value * 0.999f + 0.001f; }
};

class Ticker : public Component {
public:
    Work work;
    float speed = 1;
    void update() override { work.step(); }
    void lateUpdate() override { work.step(); }
    static const ClassDesc& describe() {
        static const ClassDesc d = ClassBuilder<Ticker>("BenchTicker").field("speed", &Ticker::speed).build();
        return d;
    }
};

void BM_FrameDispatch(benchmark::State& state) {
    Runtime rt;
    for (int i = 0; i < 2000; ++i) {
        GameObject& o = rt.createObject("o" + std::to_string(i));
        int n = i < 1000 ? 3 : 2; // 5,000 components in all
        for (int k = 0; k < n; ++k)
            o.addComponent<Ticker>();
    }
    rt.frame(0.001f);
    for (auto _ : state) {
        rt.frame(0.001f); // below the physics step: frame and after-frame hooks only
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_FrameDispatch);

void BM_FrameDispatchBaseline(benchmark::State& state) {
    std::vector<Work> works(5000);
    using Fn = void (*)(Work&);
    Fn update = [](Work& w) { w.step(); };
    Fn late = [](Work& w) { w.step(); };
    std::vector<Fn> updates(5000, update), lates(5000, late);
    for (auto _ : state) {
        for (size_t i = 0; i < works.size(); ++i)
            updates[i](works[i]);
        for (size_t i = 0; i < works.size(); ++i)
            lates[i](works[i]);
        benchmark::DoNotOptimize(works.data());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_FrameDispatchBaseline);

void BM_SceneLoad2000(benchmark::State& state) {
    ClassRegistry::global().add(Ticker::describe());
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "tg-bench-scene";
    fs::create_directories(dir / "prefabs");
    {
        std::ofstream f(dir / "big.json");
        f << "{\"scene\": \"big\", \"objects\": [\n";
        for (int i = 0; i < 200; ++i) {
            f << (i ? ",\n" : "") << "{\"name\": \"Group" << i << "\", \"position\": [" << i
              << ", 0, 0], \"children\": [";
            for (int k = 0; k < 9; ++k)
                f << (k ? "," : "") << "{\"name\": \"Item" << k << "\", \"tag\": \"Coin\", \"position\": [0, "
                  << k
                  << ", 2], \"rotation\": [0, 90, 0], \"components\": [{\"type\": \"BenchTicker\", "
                     "\"speed\": "
                  << k << ".5}]}";
            f << "]}";
        }
        f << "]}\n";
    }
    ContentLoader loader(dir);
    for (auto _ : state) {
        auto rt = std::make_unique<Runtime>();
        if (!loader.loadScene(*rt, dir / "big.json")) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(rt->roots().size());
        state.PauseTiming(); // tearing the scene down is not part of loading it
        rt.reset();
        state.ResumeTiming();
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_SceneLoad2000)->Unit(benchmark::kMillisecond);

// A flat scene of N plain objects read from its file and unloaded again: both must grow linearly (goal: 100k
// under 1 s, 200k under 2.2 s).
void BM_SceneLoad100k(benchmark::State& state) {
    namespace fs = std::filesystem;
    const auto count = static_cast<int>(state.range(0));
    fs::path dir = fs::temp_directory_path() / ("tg-bench-flat-" + std::to_string(count));
    fs::create_directories(dir / "prefabs");
    {
        std::ofstream f(dir / "flat.json");
        f << "{\"scene\": \"flat\", \"objects\": [\n";
        for (int i = 0; i < count; ++i)
            f << (i ? ",\n" : "") << "{\"name\": \"o" << i << "\", \"position\": [" << i % 100 << ", 0, "
              << i / 100 << "]}";
        f << "]}\n";
    }
    ContentLoader loader(dir);
    for (auto _ : state) {
        Runtime rt;
        if (!loader.loadScene(rt, dir / "flat.json")) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(rt.roots().size());
    } // the runtime's end unloads every object
    fs::remove_all(dir);
}
BENCHMARK(BM_SceneLoad100k)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
