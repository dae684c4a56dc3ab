// The race and display cameras: the three-view race camera, the finish fly-to, the slow-motion zones, the
// orbits, the follower and the level selection's scrolled map.
#include "engine/anim/animation_player.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_components.h"
#include "game/cameras/cam.h"
#include "game/cameras/camera_classes.h"
#include "game/cameras/camera_zones.h"
#include "game/cameras/display_cameras.h"
#include "game/cameras/motor_camera.h"
#include "game/hooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tg;
using namespace tg::game;

namespace {

// Puts each camera component in a small runtime with input and physics, advances it by whole
// frames, and checks where the cameras stand and which of them draw. SetUp resets class-wide state
// before it builds the runtime, because static values such as the race camera's view number
// outlive a single test. The race camera, slow-motion and map fixtures extend this one with their
// own scene and must call its SetUp first, since that creates the runtime. Zone tests call the
// trigger handlers directly instead of driving the bike through.
struct Cameras : ::testing::Test {
    std::unique_ptr<Runtime> rt;
    InputService* input = nullptr;

    void SetUp() override {
        log::setStderr(false);
        registerCameraClasses();
        ClassRegistry::global().resetClassWide();
        rt = std::make_unique<Runtime>();
        input = &rt->addService(std::make_unique<InputService>());
        rt->addService(std::make_unique<PhysicsService>());
    }
    void TearDown() override {
        // The runtime goes before the hooks, so components that leave with it can still call them.
        // The hooks must be cleared too, as some capture the fixture or a test's locals.
        rt.reset();
        gameHooks() = {};
        log::setStderr(true);
    }
    // At the default 60 frames a second, 120 frames are two seconds of game time.
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i)
            rt->frame(dt);
    }
};

// --- the race camera ---

struct RaceCamera : Cameras {
    GameObject* bike = nullptr;
    GameObject* handle = nullptr;
    MotorCamera* motor = nullptr;
    Camera* own = nullptr;
    void SetUp() override {
        Cameras::SetUp();
        bike = &rt->createObject("Bike");
        bike->setPosition({10, 0, 20});
        handle = &rt->createObject("Handle camera");
        GameObject& o = rt->createObject("Race camera");
        own = &o.addComponent<Camera>();
        motor = &o.addComponent<MotorCamera>();
        motor->target = bike;
        motor->handlecamera = handle;
    }
};

TEST_F(RaceCamera, CamViewDrawsOnceMoreOnlyWhenTheFirstDrawRepeatsTheView) {
    // Replays the camera's own draws to know what each press must give.
    for (int press = 0; press < 40; ++press) {
        // A copy of the generator yields the same numbers without advancing the camera's own.
        std::mt19937 copy = motor->rand;
        std::uniform_int_distribution<int> view(1, 3);
        const int before = MotorCamera::camCounter;
        const int first = view(copy);
        // Only one redraw is made, so the view can still stay the same: from view 2, draws of 2
        // and 2 leave it at 2.
        const int expected = first == before ? view(copy) : first;
        motor->CamView();
        EXPECT_EQ(motor->prev, before);
        EXPECT_EQ(MotorCamera::camCounter, expected) << "press " << press;
    }
}

TEST_F(RaceCamera, ViewsOneAndTwoRewriteTheirValuesEveryFrame) {
    struct Case {
        int view;
        float backAngle, distance, height;
        Vec3 offset;
    };
    for (const Case& c : {Case{1, 0, 5, 1, {0, 1, 3}}, Case{2, 90, 3, 0.5f, {0, 0.5f, -2}}}) {
        MotorCamera::camCounter = c.view;
        frames(1);
        // Spoils the values after the view has already been active for a frame, so they come back
        // only if they are written in every frame and not just on a change of view.
        motor->backAngle = 33, motor->distance = 99, motor->height = 7, motor->x = 4;
        // This is the state view three leaves behind: handle camera on, own camera off. Views one
        // and two have to undo both.
        handle->setActive(true);
        own->setEnabled(false);
        frames(1);
        EXPECT_EQ(motor->backAngle, c.backAngle) << c.view;
        EXPECT_EQ(motor->distance, c.distance) << c.view;
        EXPECT_EQ(motor->height, c.height) << c.view;
        EXPECT_EQ(Vec3(motor->x, motor->y, motor->z), c.offset) << c.view;
        EXPECT_FLOAT_EQ(own->nearClipPlane, 0.03f);
        EXPECT_TRUE(own->enabled());
        EXPECT_FALSE(handle->activeSelf());
        // No blocking layers: the camera stands the full distance from the anchor, offset in world axes.
        const Vec3 anchor = bike->position() + c.offset;
        // In view 1 the bike at (10, 0, 20) puts the anchor at (10, 1, 23), with the camera 5 m
        // from it. Only the distance is checked, not the direction.
        EXPECT_NEAR(glm::length(motor->gameObject().position() - anchor), c.distance, 1e-3f) << c.view;
    }
}

TEST_F(RaceCamera, ViewThreeHandsOverToTheHandleCameraAndFollowsPitch) {
    frames(1);
    MotorCamera::camCounter = 3;
    // A pitch of 10 and a yaw of 30; the camera adds its Angle of 20 to the pitch, so both
    // expected angles happen to be 30.
    bike->setEulerAngles({10, 30, 0});
    // Four seconds, enough for the camera to finish turning to the new angles.
    frames(240);
    EXPECT_TRUE(handle->activeSelf());
    EXPECT_FALSE(own->enabled());
    const Vec3 e = motor->gameObject().eulerAngles();
    EXPECT_NEAR(e.x, 30, 0.5f) << "the bike's pitch plus Angle";
    EXPECT_NEAR(e.y, 30, 0.5f);
    MotorCamera::camCounter = 1;
    frames(240);
    // Maps the angle to the range around zero, so a pitch of 359.9999 reads as almost 0 and not as
    // almost 360.
    EXPECT_NEAR(wrapDegrees(motor->gameObject().eulerAngles().x + 180) - 180, 0, 1e-3f)
        << "the other views stay level";
}

TEST_F(RaceCamera, AWallOnABlockingLayerBringsTheCameraIn) {
    GameObject& wall = rt->createObject("Wall");
    wall.layer = 3;
    // The anchor is at z = 23 and the camera behind it at z = 18, so a wall at z = 20.5 stands
    // between them. It is 0.2 thick, which puts its near face at 20.6, 2.4 m from the anchor.
    wall.setPosition({10, 1, 20 + 3 - 2.5f});
    wall.setLocalScale({20, 20, 0.2f});
    wall.addComponent<BoxCollider>();
    frames(2);
    const Vec3 anchor = bike->position() + Vec3(0, 1, 3);
    EXPECT_NEAR(glm::length(motor->gameObject().position() - anchor), 5, 1e-3f)
        << "an empty mask blocks nothing";
    // The mask holds one bit per layer, and bit 3 selects the wall's layer.
    motor->lineOfSightMask = 1 << 3;
    frames(1);
    EXPECT_NEAR(glm::length(motor->gameObject().position() - anchor), 2.4f, 0.05f);
}

TEST_F(RaceCamera, PanelsShowTwoAndFourSecondsIntoTheLevel) {
    GameObject& traffic = rt->createObject("Traffic panel");
    GameObject& idle = rt->createObject("Idle panel");
    motor->trafficPanel = &traffic;
    motor->idlePanel = &idle;
    // The first frame hides both panels, which were created active; the waits are counted from
    // here.
    frames(1);
    EXPECT_FALSE(traffic.activeSelf());
    EXPECT_FALSE(idle.activeSelf());
    frames(120);
    EXPECT_TRUE(traffic.activeSelf());
    EXPECT_FALSE(idle.activeSelf());
    frames(120);
    EXPECT_TRUE(idle.activeSelf());
}

// --- the finish fly-to ---

TEST_F(Cameras, TheFinishCameraGlidesToItsViewOnceAskedAndLeavesTheChase) {
    GameObject& camera = rt->createObject("Main Camera");
    camera.setPosition({0, 2, -5});
    GameObject& view = rt->createObject("CamPos");
    view.setPosition({30, 8, 40});
    view.setEulerAngles({20, 90, 0});
    auto& fly = rt->createObject("Finish camera").addComponent<cam>();
    fly.cam1 = &camera;
    fly.campos4 = &view;
    int stopped = 0;
    // Adds one only when the hook is called for the main camera, so a call for another object
    // would not count.
    gameHooks().stopChaseCamera = [&](GameObject& o) { stopped += &o == &camera; };
    frames(30);
    EXPECT_EQ(camera.position(), Vec3(0, 2, -5)) << "nothing moves before the finish asks";
    // Measured before the request, as the reference for how much of the way is left.
    const float start = glm::length(view.position() - camera.position());
    log::Capture capture;
    fly.change_cam();
    frames(90); // 1.5 s: 0.95^90 of the way is left
    // 0.95^90 is about 0.0099, just under the allowed 0.011.
    EXPECT_LT(glm::length(view.position() - camera.position()), 0.011f * start);
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // of 0.999 allows about 5° between the two.
    EXPECT_GT(std::abs(glm::dot(camera.rotation(), view.rotation())), 0.999f);
    EXPECT_GT(stopped, 0);
    // The message belongs to the request, so the 90 frames of gliding must not repeat it.
    EXPECT_EQ(capture.count("kattapa"), 1);
}

// --- slow-motion zones ---

struct SlowMotionZone : Cameras {
    GameObject* normal = nullptr;
    GameObject* zoneCamera = nullptr;
    CameraSwitchScene* zone = nullptr;
    GameObject* bike = nullptr;
    Collider* bikeCollider = nullptr;
    Collider* wheel = nullptr;
    // What the bikeSpeed hook reports for the bike; a test changes it to act out a crash without
    // physics.
    float speed = 80;
    void SetUp() override {
        Cameras::SetUp();
        normal = &rt->createObject("Main Camera");
        normal->addComponent<Camera>();
        zoneCamera = &rt->createObject("Jump camera");
        // Starts off, so that being on later can only come from the zone.
        zoneCamera->addComponent<Camera>().setEnabled(false);
        GameObject& o = rt->createObject("Jump zone");
        o.addComponent<BoxCollider>().setTrigger(true);
        zone = &o.addComponent<CameraSwitchScene>();
        zone->MyCameras = {normal, zoneCamera};
        // Far from the zone: the test says when the bike is inside, not the physics step.
        bike = &rt->createObject("Bike");
        bike->setPosition({500, 0, 0});
        // The tag has to be spelled exactly like this; the test below shows that "MyPlayer" is
        // ignored.
        bike->setTag("Mypalyer");
        bike->addComponent<RigidBody>();
        bikeCollider = &bike->addComponent<BoxCollider>();
        // A second collider on a child object without the bike's tag, so one visit brings several
        // enter and exit calls.
        wheel = &rt->createObject("Wheel", bike).addComponent<SphereCollider>();
        // Answers only for the bike itself and gives nullopt for other objects.
        gameHooks().bikeSpeed = [this](GameObject& o) -> std::optional<float> {
            if (&o == bike) return speed;
            return std::nullopt;
        };
        frames(1);
    }
    bool zoneCameraOn() { return zoneCamera->getComponent<Camera>()->enabled(); }
};

TEST_F(SlowMotionZone, TheBikeSlowsTheRaceAndSwitchesCamerasWhileInsideWithAllItsColliders) {
    log::Capture capture;
    zone->onTriggerEnter(*bikeCollider);
    zone->onTriggerEnter(*wheel);
    EXPECT_FLOAT_EQ(rt->timeScale(), 0.3f);
    EXPECT_TRUE(zoneCameraOn());
    EXPECT_FALSE(normal->getComponent<Camera>()->enabled());
    // The wheel leaves while the body is still inside. Ending the slow motion on the first exit
    // would switch the cameras back too early.
    zone->onTriggerExit(*wheel);
    EXPECT_FLOAT_EQ(rt->timeScale(), 0.3f) << "the body is still inside";
    zone->onTriggerExit(*bikeCollider);
    EXPECT_FLOAT_EQ(rt->timeScale(), 1);
    EXPECT_FALSE(zoneCameraOn());
    EXPECT_TRUE(normal->getComponent<Camera>()->enabled());
    // One message for a visit, although two colliders entered and left.
    EXPECT_EQ(capture.count("Collided"), 1);
    EXPECT_EQ(capture.count("CollidedExit"), 1);
}

TEST_F(SlowMotionZone, OnlyThePlayersBikeCounts) {
    for (const char* tag : {"MyPlayer", "enemy", "Traffic", "Untagged"}) {
        GameObject& other = rt->createObject(tag);
        other.setTag(tag);
        zone->onTriggerEnter(other.addComponent<BoxCollider>());
        EXPECT_FLOAT_EQ(rt->timeScale(), 1) << tag;
        EXPECT_FALSE(zoneCameraOn()) << tag;
    }
}

TEST_F(SlowMotionZone, WhoeverTakesTheTimeScaleKeepsItAndNoWayOutLeavesSlowMotion) {
    struct Case {
        const char* name;
        // Runs between entering and leaving the zone, and stands for whatever else changes the
        // race in that time.
        std::function<void(SlowMotionZone&)> meanwhile;
        float expected; // the scale once the zone has had its say
    };
    const Case cases[] = {
        {"paused, the pause panel's 0 stands", [](SlowMotionZone& f) { f.rt->setTimeScale(0); }, 0},
        {"paused and resumed: full speed",
         [](SlowMotionZone& f) { f.rt->setTimeScale(0), f.rt->setTimeScale(1); }, 1},
        {"a failure's 0 stands", [](SlowMotionZone& f) { f.rt->setTimeScale(0); }, 0},
        {"a crash that stops the bike inside: full speed", [](SlowMotionZone& f) { f.speed = 0; }, 1},
        {"the zone goes with its scene: full speed",
         [](SlowMotionZone& f) { f.zone->gameObject().setActive(false); }, 1},
    };
    for (const Case& c : cases) {
        // Each case leaves its mark: a scale of 0, a speed of 0 or an inactive zone. All three are
        // put back before the next one starts.
        rt->setTimeScale(1);
        speed = 80;
        zone->gameObject().setActive(true);
        frames(1);
        zone->onTriggerEnter(*bikeCollider);
        ASSERT_FLOAT_EQ(rt->timeScale(), 0.3f) << c.name;
        c.meanwhile(*this);
        // Gives the zone frames in which to notice that the scale is no longer its own 0.3 or that
        // the bike has stopped; they run even at a scale of 0.
        frames(2);
        // The last case has switched the zone off, so slow motion must already have ended without
        // an exit call.
        if (zone->gameObject().activeSelf()) zone->onTriggerExit(*bikeCollider);
        // After a pause the exit must leave the 0 alone; setting 1 here would start the race
        // behind the pause panel.
        EXPECT_FLOAT_EQ(rt->timeScale(), c.expected) << c.name;
        EXPECT_FALSE(zone->slowing()) << c.name;
    }
}

TEST_F(SlowMotionZone, TheTunnelCameraSwitchesLikeTheZoneButSaysNothing) {
    GameObject& o = rt->createObject("Tunnel");
    auto& tunnel = o.addComponent<tunnelcamera>();
    tunnel.MyCameras = {normal, zoneCamera};
    log::Capture capture;
    tunnel.onTriggerEnter(*bikeCollider);
    EXPECT_FLOAT_EQ(rt->timeScale(), 0.3f);
    EXPECT_TRUE(zoneCameraOn());
    tunnel.onTriggerExit(*bikeCollider);
    EXPECT_FLOAT_EQ(rt->timeScale(), 1);
    // Searching for part of the text covers "CollidedExit" as well.
    EXPECT_EQ(capture.countContaining("Collided"), 0);
}

// --- display cameras ---

TEST_F(Cameras, OrbitsTurnAboutTheirCentreAtTheirRate) {
    GameObject& centre = rt->createObject("Stage");
    centre.setPosition({5, 0, 5});
    GameObject& a = rt->createObject("Menu camera");
    a.setPosition({5, 2, -5});
    auto& rotate = a.addComponent<Camera_Rotate>();
    rotate.target = &centre;
    GameObject& b = rt->createObject("Garage camera");
    b.setPosition({5, 2, -5});
    b.addComponent<RotateCamera>().RotationCenter = &centre;
    // The first frame lets the components start, and the positions to compare with are taken after
    // it.
    frames(1);
    const Vec3 a0 = a.position(), b0 = b.position();
    // Sixty frames make one second, so the angle turned equals the rate in degrees a second.
    frames(60);
    // Signed angle about the vertical axis, from the cross and dot products in the xz plane, so
    // the lengths cancel out. Going from +z to +x gives +90.
    auto turned = [&](const Vec3& from, const Vec3& to) {
        const Vec3 u = from - centre.position(), v = to - centre.position();
        return glm::degrees(std::atan2(u.z * v.x - u.x * v.z, u.x * v.x + u.z * v.z));
    };
    // 5.5 times a speedMod of 2 is 11 degrees in the second.
    EXPECT_NEAR(turned(a0, a.position()), 5.5f * 2, 0.05f) << "5.5 × speedMod degrees a second";
    EXPECT_NEAR(turned(b0, b.position()), 5, 0.05f);
    EXPECT_NEAR(glm::length(a.position() - centre.position()), glm::length(a0 - centre.position()), 1e-3f);
    const Vec3 forward = a.rotation() * Vec3(0, 0, 1);
    const Vec3 toCentre = glm::normalize(centre.position() - a.position());
    EXPECT_GT(glm::dot(forward, toCentre), 0.999f) << "still looking at the centre";
}

TEST_F(Cameras, FollowTakesTheTargetsLocalPositionAndStaysWithoutOne) {
    GameObject& parent = rt->createObject("Parent");
    parent.setPosition({100, 0, 0});
    GameObject& target = rt->createObject("Target", &parent);
    // Under the parent at x = 100 the target's world position is (101, 2, 3), so a follower at (1,
    // 2, 3) shows that the local position was copied.
    target.setLocalPosition({1, 2, 3});
    GameObject& o = rt->createObject("Follower");
    o.setPosition({7, 7, 7});
    auto& f = o.addComponent<follow>();
    frames(2);
    EXPECT_EQ(o.position(), Vec3(7, 7, 7));
    f.target1 = &target;
    frames(1);
    EXPECT_EQ(o.position(), Vec3(1, 2, 3));
}

struct MapScroll : Cameras {
    SmoothMouseLook* look = nullptr;
    void SetUp() override {
        Cameras::SetUp();
        GameObject& o = rt->createObject("Map camera");
        o.setLocalPosition({295, 10, 0});
        look = &o.addComponent<SmoothMouseLook>();
        frames(1);
    }
    // A finger event for the next frame, at pixels of the 1280 × 720 screen.
    void touch(TouchAction action, Vec2 at) { input->queue(TouchEvent{action, 0, at.x / 1280, at.y / 720}); }
};

TEST_F(MapScroll, DriftsOnItsOwnAndTurnsAtTheMapsEnds) {
    float lowest = 1e9f, highest = -1e9f;
    // One minute of frames, long enough to drift to one end, turn and pass the start again.
    for (int i = 0; i < 60 * 60; ++i) {
        frames(1);
        const float at = look->gameObject().localPosition().x;
        lowest = std::min(lowest, at), highest = std::max(highest, at);
    }
    // The camera moves by -MoveX_new, so the map's ends mirror about its start.
    EXPECT_GT(lowest, 295 - (SmoothMouseLook::kRightEnd - 295) - 0.5f);
    // With the start at 295, the way to kLeftEnd is mirrored to the right of it. The extra 0.5
    // leaves room for overshoot before the turn.
    EXPECT_LT(highest, 295 + (295 - SmoothMouseLook::kLeftEnd) + 0.5f);
    EXPECT_LT(lowest, 290) << "it drifted one way";
    EXPECT_GT(highest, 300) << "and turned back at an end";
}

TEST_F(MapScroll, AFingerInTheBandTakesOverAndLetsGo) {
    // touch() divides by the screen size, so this reaches the component as 0.3 of the height,
    // inside the band.
    const float y = 0.3f * 720;
    touch(TouchAction::Down, {600, y});
    frames(1);
    EXPECT_TRUE(look->isTouch);
    EXPECT_EQ(look->touchFingerId, 0);
    touch(TouchAction::Move, {560, y});
    frames(1);
    EXPECT_FLOAT_EQ(look->scroleFactor, -0.1f) << "dragged left";
    // This move covers 80 pixels and the last one 40, yet both give 0.1: here the direction sets
    // the factor, not the distance.
    touch(TouchAction::Move, {640, y});
    frames(1);
    EXPECT_FLOAT_EQ(look->scroleFactor, 0.1f) << "dragged right";
    touch(TouchAction::Up, {640, y});
    frames(2);
    EXPECT_FALSE(look->isTouch);
    EXPECT_EQ(look->touchFingerId, -1);

    // Five pixels of 720 is close to the top edge, outside the band.
    touch(TouchAction::Down, {600, 5});
    frames(1);
    EXPECT_FALSE(look->isTouch) << "above the band the finger is not the map's";
}

TEST_F(Cameras, TheMapSwitchPlaysItsClipBothWaysAndSwapsTheMaps) {
    GameObject& camera = rt->createObject("Map camera");
    auto& player = camera.addComponent<AnimationPlayer>();
    player.clips = {"map6_anim"};
    // Otherwise the player would start the clip by itself and the count of starts below would be
    // off.
    player.playAutomatically = false;
    GameObject& map0 = rt->createObject("Map 0");
    GameObject& map1 = rt->createObject("Map 1");
    auto& m = rt->createObject("Maps").addComponent<Map_animation5>();
    m.camera = &camera, m.map0 = &map0, m.map1 = &map1;
    frames(1);
    m.cam_anim();
    EXPECT_TRUE(player.isPlaying("map6_anim"));
    EXPECT_EQ(m.playbackSpeed, 1);
    EXPECT_FALSE(map0.activeSelf());
    EXPECT_TRUE(map1.activeSelf());
    m.rev_anim();
    // The way back is the same clip with a playback speed of -1.
    EXPECT_EQ(m.playbackSpeed, -1);
    EXPECT_EQ(player.starts(), 2) << "each way starts the clip again";
    EXPECT_TRUE(map0.activeSelf());
    EXPECT_FALSE(map1.activeSelf());
}

} // namespace
