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
#include "engine/render/render_classes.h"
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
        registerRenderClasses(); // brake lights, dust and flames; the meshes are left out
        registerBikeClasses();
        ClassRegistry::global().resetClassWide();
        gameHooks() = {};
        log::setStderr(getenv("TG_VERBOSE") != nullptr);
        rt = std::make_unique<Runtime>();
        rt->addService(std::make_unique<PrefsService>(PrefsStore::inMemory()));
        input = &rt->addService(std::make_unique<InputService>());
        physics = &rt->addService(std::make_unique<PhysicsService>());
        rt->addService(makeAudio());
        prefs = &rt->service<PrefsService>()->store();
        content = std::make_unique<ContentLoader>(bikeContentRoot());
    }
    // The sound the rig's runtime has: silent, unless a test needs to hear it.
    virtual std::unique_ptr<AudioService> makeAudio() { return std::make_unique<AudioService>(); }
    void TearDown() override {
        rt.reset();
        gameHooks() = {};
        log::setStderr(true);
    }

    // The flat road: 400 m wide, 8 km long, its top at y = 0, tagged "street", tarmac as the levels lay it.
    GameObject& flatRoad() {
        road = &rt->createObject("Road");
        road->setTag("street");
        road->setLocalPosition({0, -0.5f, 3000});
        road->setActive(false); // the material is read as the collider enters the world
        auto& collider = road->addComponent<BoxCollider>();
        collider.setSize({400, 1, 8000});
        collider.rollingResistance = 0.02f;
        road->setActive(true);
        return *road;
    }
    // A flat field of this surface beside the road (x from 250 on), its top at y = 0.
    GameObject& field(const std::string& tag, float grip, float rollingResistance) {
        GameObject& o = rt->createObject("Field");
        o.setTag(tag);
        o.setLocalPosition({450, -0.5f, 3000});
        o.setActive(false);
        auto& collider = o.addComponent<BoxCollider>();
        collider.grip = grip;
        collider.rollingResistance = rollingResistance;
        collider.setSize({400, 1, 8000});
        o.setActive(true);
        return o;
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

// The engine speed to start a step from so that its smoothing leaves motorRPM at `after` (the parked rear
// wheel adds next to nothing); call it once gear, neutral and brake are as the step will see them.
inline float revsBefore(const BikeControl& b, float after) {
    return after / (1 - b.engineFollow());
}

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
        defaultTuning(*b);
        steps(25);
        b->controlMode = ControlMode::none;
        b->activeControl = true;
    }
    // The step's arithmetic is held against the settings a fresh component has, not the shipped tuning
    // of the prefab (the ride tests hold that): every number of bikeSetting and the efficiency table go
    // back to their defaults; the scene references stay.
    static void defaultTuning(BikeControl& b) {
        BikeSetting d;
        const BikeSetting& tuned = b.bikeSetting;
        d.hitGround = tuned.hitGround;
        d.bikerMan = tuned.bikerMan;
        d.cameraSwitchView = tuned.cameraSwitchView;
        d.MainBody = tuned.MainBody;
        d.bikeSteer = tuned.bikeSteer;
        b.bikeSetting = d;
        b.efficiencyTable = defaultEfficiencyTable();
        for (WheelComponent& w : b.wheels) {
            if (w.maxSteer != 0) w.maxSteer = d.maxSteerAngle;
            if (WheelCollider* c = w.collider.get())
                c->forwardFriction.stiffness = c->sidewaysFriction.stiffness = d.stiffness;
        }
    }
    static std::vector<float> defaultEfficiencyTable() {
        const BikeControl fresh;
        return fresh.efficiencyTable;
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
