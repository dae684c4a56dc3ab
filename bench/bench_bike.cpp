// The bike's own work in one physics step: input, both wheel passes, engine and torques, without the world
// step; and the rider's frame. Goal for each: under 20 µs.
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
#include "game/bike/bike_animation.h"
#include "game/bike/bike_classes.h"
#include "game/bike/bike_control.h"
#include "tests/game/bike/bike_content.h"

#include <benchmark/benchmark.h>

using namespace tg;
using namespace tg::game;

namespace {

// A bike riding at speed from the keyboard on a long flat road, leaning, so every branch of its steps has
// work to do.
BikeControl& ridingBike(Runtime& rt) {
    registerPhysicsClasses();
    registerAudioClasses();
    registerUiClasses();
    registerRenderClasses(); // brake lights, dust and flames; the meshes are left out
    registerBikeClasses();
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
    input.queue(KeyEvent{"up", true});
    input.queue(AxisEvent{AxisName::Horizontal, 0.3f});
    for (int i = 0; i < 300; ++i)
        rt.frame(Runtime::kPhysicsStep);
    return *bikeObject->getComponent<BikeControl>();
}

void BM_BikePhysicsStep(benchmark::State& state) {
    log::setStderr(false);
    Runtime rt;
    BikeControl& bike = ridingBike(rt);
    for (auto _ : state) {
        bike.physicsStep();
        benchmark::DoNotOptimize(bike.motorRPM);
    }
    state.counters["speed"] = bike.speed;
    log::setStderr(true);
}
BENCHMARK(BM_BikePhysicsStep)->Unit(benchmark::kMicrosecond);

// The rider's frame on that bike: the crash probe, the saddle hold and the animator's parameters, then the
// animator (the riding pose and its blends, the IK handler, four two-bone chains). Goal: under 20 µs.
void BM_RiderFrame(benchmark::State& state) {
    log::setStderr(false);
    Runtime rt;
    BikeControl& bike = ridingBike(rt);
    BikeAnimation& rider = *bike.gameObject().getComponent<BikeAnimation>();
    Animator& animator = *rider.animator;
    bike.speed = 90; // above the crash speed, so the probe casts its ray (the road ahead is clear)
    for (auto _ : state) {
        rider.update();
        animator.evaluate(Runtime::kPhysicsStep);
        benchmark::DoNotOptimize(rider.steer);
    }
    state.counters["speed"] = bike.speed;
    state.counters["crashed"] = bike.crash ? 1 : 0;
    log::setStderr(true);
}
BENCHMARK(BM_RiderFrame)->Unit(benchmark::kMicrosecond);

} // namespace
