#pragma once
// The bike test rig: a headless runtime with physics, input, audio and the save store, a flat road (one big
// static box whose top is at y = 0), and a bike from the game's own prefabs. The prefabs are copied with
// their MeshRenderer parts left out, so the rig rides exactly the shipped physics without a renderer.
#include "engine/audio/audio_classes.h"
#include "engine/audio/audio_service.h"
#include "engine/content/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_classes.h"
#include "engine/physics/physics_service.h"
#include "engine/prefs/prefs_service.h"
#include "engine/ui/ui_classes.h"
#include "game/bike/bike_camera.h"
#include "game/bike/bike_classes.h"
#include "game/bike/bike_control.h"
#include "game/hooks.h"
#include "tests/game/bike/bike_content.h"

#include <gtest/gtest.h>

namespace tg::game::testing {

// Queues an event for the next frame (out of line: g++ 12 misreads the variant's move when inlined here).
void queueInput(InputService& input, const InputEvent& event);

struct BikeRig : ::testing::Test {
    std::unique_ptr<Runtime> rt;
    InputService* input = nullptr;
    PhysicsService* physics = nullptr;
    PrefsStore* prefs = nullptr;
    std::unique_ptr<ContentLoader> content;
    GameObject* road = nullptr;

    void SetUp() override {
        registerPhysicsClasses();
        registerAudioClasses();
        registerUiClasses();
        registerBikeClasses();
        ClassRegistry::global().resetClassWide();
        gameHooks() = {};
        log::setStderr(getenv("TG_VERBOSE") != nullptr);
        rt = std::make_unique<Runtime>();
        rt->addService(std::make_unique<PrefsService>(PrefsStore::inMemory()));
        input = &rt->addService(std::make_unique<InputService>());
        physics = &rt->addService(std::make_unique<PhysicsService>());
        rt->addService(std::make_unique<AudioService>());
        prefs = &rt->service<PrefsService>()->store();
        content = std::make_unique<ContentLoader>(bikeContentRoot());
    }
    void TearDown() override {
        rt.reset();
        gameHooks() = {};
        log::setStderr(true);
    }

    // The flat road: 400 m wide, 8 km long, its top at y = 0, tagged "street".
    GameObject& flatRoad() {
        road = &rt->createObject("Road");
        road->setTag("street");
        road->setLocalPosition({0, -0.5f, 3000});
        road->addComponent<BoxCollider>().setSize({400, 1, 8000});
        return *road;
    }

    // A bike prefab ("bike_1" …) standing at `at` (its wheels on y = 0 when at.y is 0.8), heading degrees.
    BikeControl& bike(const std::string& prefab = "bike_1", const Vec3& at = {0, 0.8f, 0},
                      float heading = 0) {
        rt->beginBatch();
        GameObject* b = content->instantiate(*rt, prefab);
        EXPECT_NE(b, nullptr) << prefab;
        b->setLocalPosition(at);
        b->setLocalEulerAngles({0, heading, 0});
        rt->endBatch();
        return *b->getComponent<BikeControl>();
    }

    void key(const std::string& name, bool down) { queueInput(*input, KeyEvent{name, down}); }
    void axis(AxisName which, float value) { queueInput(*input, AxisEvent{which, value}); }
    // One frame of one physics step each.
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            rt->frame(Runtime::kPhysicsStep);
    }
    // Steps until done() holds or the time runs out; returns the seconds it took (or the limit).
    float stepUntil(float seconds, const std::function<bool()>& done) {
        int n = 0;
        const int limit = static_cast<int>(seconds / Runtime::kPhysicsStep);
        while (n < limit && !done()) {
            steps(1);
            ++n;
        }
        return static_cast<float>(n) * Runtime::kPhysicsStep;
    }
};

// A bike parked on the flat road, with its inputs written by the test: controlMode none reads nothing, so
// steer, accel, brake and shift stay as set. Steps of the bike alone (drive()) run without the world.
struct BikeUnit : BikeRig {
    BikeControl* b = nullptr;
    RigidBody* body = nullptr;
    void SetUp() override {
        BikeRig::SetUp();
        flatRoad();
        b = &bike();
        body = b->myRigidbody.get();
        steps(25);
        b->controlMode = ControlMode::none;
        b->activeControl = true;
    }
    // The bike moving forward at this shown speed (body speed × 2.7), as the next step reads it.
    void setSpeed(float shown) { body->setVelocity(b->gameObject().forward() * (shown / 2.7f)); }
    // One physics step of the bike's own work, the world standing still.
    void drive(int n = 1) {
        for (int i = 0; i < n; ++i)
            b->physicsStep();
    }
    WheelCollider& front() { return *b->wheels[0].collider; }
    WheelCollider& rear() { return *b->wheels[1].collider; }
};

} // namespace tg::game::testing
