// The bike's own work in one physics step: input, both wheel passes, engine and torques, without the world
// step. Goal: under 20 µs.
#include "engine/audio/audio_classes.h"
#include "engine/audio/audio_service.h"
#include "engine/content/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_classes.h"
#include "engine/physics/physics_service.h"
#include "engine/render/render_classes.h"
#include "engine/ui/ui_classes.h"
#include "game/bike/bike_classes.h"
#include "game/bike/bike_control.h"
#include "tests/game/bike/bike_content.h"

#include <benchmark/benchmark.h>

using namespace tg;
using namespace tg::game;

namespace {

void BM_BikePhysicsStep(benchmark::State& state) {
    log::setStderr(false);
    registerPhysicsClasses();
    registerAudioClasses();
    registerUiClasses();
    registerRenderClasses(); // brake lights, dust and flames; the meshes are left out
    registerBikeClasses();
    Runtime rt;
    InputService& input = rt.addService(std::make_unique<InputService>());
    rt.addService(std::make_unique<PhysicsService>());
    rt.addService(std::make_unique<AudioService>());
    GameObject& road = rt.createObject("Road");
    road.setLocalPosition({0, -0.5f, 0});
    road.addComponent<BoxCollider>().setSize({400, 1, 4000});
    ContentLoader content(testing::bikeContentRoot());
    rt.beginBatch();
    GameObject* bikeObject = content.instantiate(rt, "bike_1");
    bikeObject->setLocalPosition({0, 0.8f, -1500});
    rt.endBatch();
    BikeControl& bike = *bikeObject->getComponent<BikeControl>();
    // Riding at speed from the keyboard, leaning, so every branch of the step has work to do.
    input.queue(KeyEvent{"up", true});
    input.queue(AxisEvent{AxisName::Horizontal, 0.3f});
    for (int i = 0; i < 300; ++i)
        rt.frame(Runtime::kPhysicsStep);
    for (auto _ : state) {
        bike.physicsStep();
        benchmark::DoNotOptimize(bike.motorRPM);
    }
    state.counters["speed"] = bike.speed;
    log::setStderr(true);
}
BENCHMARK(BM_BikePhysicsStep)->Unit(benchmark::kMicrosecond);

} // namespace
