// The autopilot's pure decision on small roads: speed against the bends, backing out of a standstill,
// passing what is in the way, waiting for a train, and the road it follows when the scene changes.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_classes.h"
#include "engine/physics/physics_service.h"
#include "engine/render/render_classes.h"
#include "game/autopilot/autopilot.h"
#include "game/track/road_classes.h"
#include "game/track/road_spline.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tg;
using namespace tg::game;

namespace {

using Kind = AutopilotObstacle::Kind;

// A runtime holding roads made of points, built at once.
struct Roads : ::testing::Test {
    log::Capture quiet;
    Runtime rt;
    void SetUp() override {
        registerRenderClasses();
        registerPhysicsClasses();
        registerRoadClasses();
        rt.addService(std::make_unique<PhysicsService>());
    }
    RoadSpline& road(std::vector<RoadPoint> points, float width = 8, const char* name = "Road") {
        rt.beginBatch();
        auto& r = rt.createObject(name).addComponent<RoadSpline>();
        r.points = std::move(points);
        r.shape.width = width;
        rt.endBatch();
        return r;
    }
    // 400 m straight along +z.
    RoadSpline& straight(float width = 8) { return road({{{0, 0, 0}}, {{0, 0, 200}}, {{0, 0, 400}}}, width); }
};

AutopilotView at(float z, float speed, float x = 0) {
    AutopilotView v;
    v.position = {x, 0, z};
    v.speed = speed;
    v.dt = 0.1f;
    return v;
}

AutopilotObstacle thing(Kind kind, Vec3 position, Vec3 velocity) {
    AutopilotObstacle o;
    o.kind = kind;
    o.position = position;
    o.velocity = velocity;
    return o;
}

} // namespace

// 60 m straight, then a bend of radius 40 m to the right.
TEST_F(Roads, ThrottleAndBrakeFollowTheBendAhead) {
    std::vector<RoadPoint> points{{{0, 0, -10}}, {{0, 0, 60}}};
    for (float deg : {22.5f, 45.0f, 67.5f, 90.0f}) {
        const float a = deg * kDeg2Rad;
        points.push_back({{40 - 40 * std::cos(a), 0, 60 + 40 * std::sin(a)}});
    }
    points.push_back({{120, 0, 100}});
    const RoadSpline& r = road(points);
    const AutopilotSettings s;
    const float bendSpeed = std::sqrt(s.lateralGrip * 40); // about what the bend allows
    struct Case {
        float x, z, speed;
        int expect; // 1 drive, 0 coast, -1 brake
    };
    const float inBendX = 40 - 40 * std::cos(0.785f), inBendZ = 60 + 40 * std::sin(0.785f);
    for (const Case& c : {Case{0, 0, 5, 1}, Case{0, 40, 0.7f * bendSpeed, 1},
                          Case{0, 40, 2.5f * bendSpeed, -1}, Case{0, 30, bendSpeed * 1.6f, -1},
                          // Too fast in the bend itself: off the throttle, but no brakes while leaning.
                          Case{inBendX, inBendZ, bendSpeed * 1.3f, 0}}) {
        AutopilotMemory m;
        AutopilotView v = at(c.z, c.speed, c.x);
        v.forward = glm::normalize(r.tangentAt(r.nearestPoint(v.position).distance));
        const AutopilotCommand cmd = Autopilot::decide(r, v, s, m);
        const int got = cmd.throttle < 0 ? -1 : cmd.throttle <= s.coastThrottle ? 0 : 1;
        EXPECT_EQ(got, c.expect) << "at z " << c.z << ", " << c.speed << " m/s, planned " << cmd.targetSpeed;
    }
    // Planned from far enough back that the brakes make it: slower the nearer the bend.
    EXPECT_GT(Autopilot::plannedSpeed(r, 0, 30, s), Autopilot::plannedSpeed(r, 50, 30, s));
    EXPECT_NEAR(Autopilot::plannedSpeed(r, 90, 10, s), bendSpeed, 0.25f * bendSpeed);
    // Steering goes the way of the bend, and back towards the line from either side.
    AutopilotMemory m;
    EXPECT_GT(Autopilot::decide(r, at(58, 15), s, m).steer, 0);
    EXPECT_GT(Autopilot::decide(r, at(0, 10, -3), s, m).steer, 0);
    EXPECT_LT(Autopilot::decide(r, at(0, 10, 3), s, m).steer, 0);
}

TEST_F(Roads, BacksOutOfAStandstillThenDrivesOnAgain) {
    const RoadSpline& r = straight();
    const AutopilotSettings s;
    AutopilotMemory m;
    // Nose against something, turned 30° to the right of the road, not moving.
    AutopilotView v = at(50, 0, 2);
    v.forward = {std::sin(0.5f), 0, std::cos(0.5f)};
    float t = 0;
    AutopilotCommand c = Autopilot::decide(r, v, s, m);
    EXPECT_GT(c.throttle, s.coastThrottle) << "first it tries to ride on";
    while (!c.recovering && t < 5) {
        c = Autopilot::decide(r, v, s, m);
        t += v.dt;
    }
    ASSERT_TRUE(c.recovering) << "never backed out";
    EXPECT_NEAR(t, s.stuckAfter, 0.15f);
    EXPECT_EQ(c.throttle, -1);
    EXPECT_GT(c.steer, 0) << "backing up with the bars to the right swings the nose left, to the road";
    while (c.recovering && t < 10) {
        c = Autopilot::decide(r, v, s, m);
        t += v.dt;
    }
    EXPECT_FALSE(c.recovering);
    EXPECT_GT(c.throttle, s.coastThrottle) << "drives on after backing out";
    EXPECT_EQ(m.attempts, 1);

    // Crashed (the rider is off), or simply rolling: no back-out.
    for (bool crashed : {true, false}) {
        AutopilotMemory fresh;
        AutopilotView w = at(50, crashed ? 0.0f : 8.0f);
        w.crashed = crashed;
        bool backed = false;
        for (int i = 0; i < 40; ++i)
            backed |= Autopilot::decide(r, w, s, fresh).recovering;
        EXPECT_FALSE(backed) << (crashed ? "crashed" : "rolling");
    }
}

TEST_F(Roads, PassesWhatIsInTheWayOnTheSideWithRoom) {
    const RoadSpline& r = straight(10);
    const AutopilotSettings s;
    struct Case {
        const char* what;
        AutopilotObstacle o;
        float minOffset, maxOffset; // where the line ends up, m right of centre
    };
    const float clear = 0.6f + s.passClearance;
    const Case cases[] = {
        {"slow racer dead ahead", thing(Kind::racer, {0, 0, 80}, {0, 0, 10}), -5, -clear + 0.01f},
        {"racer to the right", thing(Kind::racer, {2.5f, 0, 80}, {0, 0, 10}), -4, 2.5f - clear},
        {"racer to the left", thing(Kind::racer, {-2.5f, 0, 80}, {0, 0, 10}), -2.5f + clear, 4},
        {"racer pulling away", thing(Kind::racer, {0, 0, 80}, {0, 0, 40}), -0.01f, 0.01f},
        {"racer far ahead", thing(Kind::racer, {0, 0, 300}, {0, 0, 10}), -0.01f, 0.01f},
        {"racer behind", thing(Kind::racer, {0, 0, 40}, {0, 0, 10}), -0.01f, 0.01f},
        {"parked car", thing(Kind::traffic, {1, 0, 80}, {0, 0, 0}), -4, 1 - clear},
        {"ramp before a straight", thing(Kind::ramp, {0, 0, 80}, {0, 0, 0}), -0.01f, 0.01f},
    };
    for (const Case& c : cases) {
        AutopilotMemory m;
        AutopilotView v = at(50, 25);
        v.obstacles = {c.o};
        AutopilotCommand cmd;
        for (int i = 0; i < 30; ++i)
            cmd = Autopilot::decide(r, v, s, m);
        EXPECT_GE(cmd.offset, c.minOffset) << c.what;
        EXPECT_LE(cmd.offset, c.maxOffset) << c.what;
        if (std::abs(cmd.offset) > 1) {
            const float towards = cmd.offset > 0 ? 1.0f : -1.0f;
            EXPECT_GT(cmd.steer * towards, 0) << c.what << ": steers for the new line";
        }
    }
}

TEST_F(Roads, WaitsForATrainCrossingAhead) {
    const RoadSpline& r = straight();
    const AutopilotSettings s;
    struct Case {
        const char* what;
        Vec3 position, velocity;
        bool waits;
    };
    const Case cases[] = {
        {"on the crossing", {0, 0, 120}, {15, 0, 0}, true},
        {"coming up to it", {-28, 0, 120}, {15, 0, 0}, true},
        {"gone past it", {35, 0, 120}, {15, 0, 0}, false},
        {"crossing behind the bike", {0, 0, 30}, {15, 0, 0}, false},
    };
    for (const Case& c : cases) {
        AutopilotMemory m;
        AutopilotView v = at(50, 25);
        v.obstacles = {thing(Kind::train, c.position, c.velocity)};
        v.obstacles[0].halfWidth = 1.7f;
        v.obstacles[0].halfLength = 20;
        v.obstacles[0].forward = {1, 0, 0};
        const AutopilotCommand cmd = Autopilot::decide(r, v, s, m);
        if (c.waits) {
            EXPECT_LT(cmd.targetSpeed, 25) << c.what;
            EXPECT_LE(cmd.throttle, s.coastThrottle) << c.what << ": no more throttle";
        } else {
            EXPECT_GT(cmd.throttle, s.coastThrottle) << c.what;
        }
    }
}

// The service finds the road once per scene and looks again when it goes away.
TEST_F(Roads, FollowsTheRoadThatTakesTheOldOnesPlace) {
    auto& input = rt.addService(std::make_unique<InputService>());
    auto& pilot = rt.addService(std::make_unique<Autopilot>());
    rt.createObject("Bike").setTag("Mypalyer");
    RoadSpline& first = road({{{0, 0, 0}}, {{-100, 0, 100}}}); // ahead to the left
    rt.frame(1.0f / 60);
    EXPECT_TRUE(pilot.last().riding);
    EXPECT_LT(pilot.last().steer, 0);
    rt.destroy(first.gameObject());
    rt.frame(1.0f / 60);
    road({{{0, 0, 0}}, {{100, 0, 100}}}); // ahead to the right
    rt.frame(1.0f / 60);
    rt.frame(1.0f / 60);
    EXPECT_TRUE(pilot.last().riding);
    EXPECT_GT(pilot.last().steer, 0);
    EXPECT_GT(input.state().getAxis("Horizontal"), 0);
}

// The road's end is braked for, but not before the finish line: the last metres are ridden flat out.
TEST_F(Roads, BrakesForTheRoadsEndOnlyPastTheFinish) {
    const RoadSpline& r = straight();
    const AutopilotSettings s;
    struct Case {
        float finishAlong;
        bool brakes;
    };
    for (const Case& c : {Case{-1, true}, Case{350, false}, Case{250, true}}) {
        AutopilotMemory m;
        AutopilotView v = at(300, 40);
        v.finishAlong = c.finishAlong;
        const AutopilotCommand cmd = Autopilot::decide(r, v, s, m);
        EXPECT_EQ(cmd.throttle < 0, c.brakes)
            << "finish at " << c.finishAlong << ", planned " << cmd.targetSpeed;
    }
}
