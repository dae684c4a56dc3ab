// Costs swept over a size, with the complexity Google Benchmark fits to them: a cost that grows faster
// than its size (a search of every object per destroyed one, a mesh walked whole per trigger) shows here as
// O(N^2) long before a level gets big enough to feel it.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_classes.h"
#include "engine/render/render_components.h"
#include "engine/render/render_service.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace tg;

// A scene of N drawn objects, headless, of which one in 64 is destroyed and replaced every frame (coins
// taken, sparks, debris): one frame per iteration.
void BM_SceneObjects(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    log::setStderr(false);
    registerRenderClasses();
    Runtime rt;
    rt.addService(std::make_unique<RenderService>(std::make_unique<NullRenderer>()));
    rt.createObject("Camera").addComponent<Camera>();
    std::vector<GameObject*> objects;
    int made = 0;
    auto make = [&] {
        GameObject& o = rt.createObject("Thing " + std::to_string(made));
        o.setLocalPosition({float(made % 100), 0, float(made / 100)});
        ++made;
        o.addComponent<MeshRenderer>().mesh = MeshShape::Box;
        return &o;
    };
    for (int i = 0; i < count; ++i)
        objects.push_back(make());
    rt.frame(1.0f / 60);
    size_t next = 0;
    for (auto _ : state) {
        for (int k = 0; k < count / 64; ++k) {
            rt.destroy(*objects[next]);
            objects[next] = make();
            next = (next + 7) % objects.size();
        }
        rt.frame(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
    log::setStderr(true);
}
BENCHMARK(BM_SceneObjects)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// N racers' trigger boxes riding just clear of a road mesh that grows with them (the same number of
// triangles under each), one physics step per iteration: the trigger-against-mesh test of every pair.
void BM_TriggersOverMesh(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    using namespace tg::physics;
    World world;
    ColliderSettings road;
    road.shape = ShapeType::Mesh;
    const int columns = 4, rows = count * 4; // 2 m rows, 8 m of road for each racer
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            road.meshVertices.push_back({3.0f * float(c) - 6.0f, 0, 2.0f * float(r)});
    auto at = [&](int r, int c) { return uint32_t(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            road.meshIndices.insert(road.meshIndices.end(), {at(r, c), at(r + 1, c), at(r + 1, c + 1)});
            road.meshIndices.insert(road.meshIndices.end(), {at(r, c), at(r + 1, c + 1), at(r, c + 1)});
        }
    world.createCollider({}, road);
    std::vector<BodyHandle> racers;
    ColliderSettings box;
    box.isTrigger = true;
    box.size = {1, 1, 2};
    for (int i = 0; i < count; ++i) {
        BodySettings k;
        k.isKinematic = true;
        // Half of them a hand's width above the road (near, not touching), half sitting on it.
        k.pose.position = {float(i % 3) * 3.0f - 3.0f, i % 2 ? 0.6f : 0.45f, 8.0f * float(i) + 2};
        racers.push_back(world.createBody(k));
        world.createCollider(racers.back(), box);
    }
    int step = 0;
    for (auto _ : state) {
        ++step;
        const float dz = float(step % 100) * 0.05f;
        for (int i = 0; i < count; ++i)
            world.movePosition(racers[size_t(i)],
                               {float(i % 3) * 3.0f - 3.0f, i % 2 ? 0.6f : 0.45f, 8.0f * float(i) + 2 + dz});
        world.step(0.02f);
        benchmark::DoNotOptimize(world.triggerEnters().size());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
}
BENCHMARK(BM_TriggersOverMesh)
    ->RangeMultiplier(4)
    ->Range(16, 4096)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

} // namespace
