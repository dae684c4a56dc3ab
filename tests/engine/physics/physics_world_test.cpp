/*
 * Checks how bodies in a physics world move: falling and resting, forces, drag, frozen axes,
 * kinematic moves, centre of mass, handles, sleeping, and fast landings on thin ground. Most tests
 * share a fixture with a ground slab and a log capture, and set a body up, step the world a fixed
 * number of times and compare its pose or velocity with values worked out by hand. Changes such as
 * forces and kinematic targets are given before the step that uses them. The last tests build
 * worlds of their own, without the slab.
 */
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/world_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tg;
using namespace tg::physics;
using namespace tg::physics::testing;

namespace {

BodySettings bodyAt(const Vec3& position, float mass = 1.0f) {
    BodySettings b;
    b.pose.position = position;
    b.mass = mass;
    return b;
}

// A world with a 40 m ground slab whose top is at y = 0.
class PhysicsWorldTest : public ::testing::Test {
protected:
    World world;
    ColliderHandle ground;
    // Captures from before the slab is made until the test ends, so a count of messages covers the
    // whole test.
    log::Capture logs;

    PhysicsWorldTest() {
        log::setStderr(false);
        ground = world.createCollider({}, box({40, 1, 40}, {0, -0.5f, 0}));
    }

    // The callback runs before each step with the step's index, the place to renew forces and move
    // targets that last for one step. What it reads from the world is therefore the result of the
    // step before.
    void run(int steps, const std::function<void(int)>& before = {}) {
        for (int i = 0; i < steps; ++i) {
            if (before) before(i);
            world.step(kDt);
        }
    }
};

TEST_F(PhysicsWorldTest, BoxFallsAndComesToRestOnTheGround) {
    BodyHandle b = world.createBody(bodyAt({0, 3, 0}, 2));
    ColliderHandle c = world.createCollider(b, box({1, 1, 1}));
    int enters = 0;
    CollisionEvent first;
    // The box falls 2.5 m before it lands. 250 steps are 5 s, enough to land, settle and fall
    // asleep.
    for (int i = 0; i < 250; ++i) {
        world.step(kDt);
        for (const CollisionEvent& e : world.collisionEnters()) {
            // Keeps the first event, whose speed is that of the landing; the count still goes on,
            // so a second enter from a bounce would fail the test.
            if (enters++ == 0) first = e;
        }
    }
    EXPECT_NEAR(world.pose(b).position.y, 0.5f, 0.02f);
    EXPECT_LT(world.speed(b), 0.05f);
    EXPECT_TRUE(world.isSleeping(b));
    ASSERT_EQ(enters, 1);
    EXPECT_EQ(first.a, ground);
    EXPECT_EQ(first.b, c);
    EXPECT_EQ(first.bodyB, b);
    // Normal from b (the box) towards a (the ground): down. The ground meets the falling box at ~7 m/s.
    EXPECT_NEAR(first.normal.y, -1.0f, 0.05f);
    // Velocity of the ground as seen from the box: the box moves down, so the ground comes up at
    // it and the sign is positive.
    EXPECT_GT(first.relativeVelocity.y, 5.0f);
    EXPECT_GE(first.pointCount, 1);
    EXPECT_NEAR(first.points[0].point.y, 0.0f, 0.15f) << "on the box's bottom face, a step's fall deep";
}

TEST_F(PhysicsWorldTest, ForceModesScaleAsTheirUnitsSay) {
    // With 10 units, 2 kg and a 0.02 s step: a force gives 10 / 2 × 0.02 = 0.1, an acceleration 10
    // × 0.02 = 0.2, an impulse 10 / 2 = 5, and a velocity change the full 10.
    struct Case {
        ForceMode mode;
        float expected; // m/s after one step for 10 units on 2 kg
    } cases[] = {{ForceMode::Force, 0.1f},
                 {ForceMode::Acceleration, 0.2f},
                 {ForceMode::Impulse, 5.0f},
                 {ForceMode::VelocityChange, 10.0f}};
    for (const Case& k : cases) {
        BodyHandle b = world.createBody(bodyAt({0, 10, 0}, 2));
        world.createCollider(b, box({1, 1, 1}));
        world.setUseGravity(b, false);
        world.addForce(b, {0, 0, 10}, k.mode);
        world.step(kDt);
        EXPECT_NEAR(world.velocity(b).z, k.expected, 1e-4f) << int(k.mode);
        // No force is added before this step. The speed must stay as it was, so a force is used up
        // by the step that follows it.
        world.step(kDt);
        EXPECT_NEAR(world.velocity(b).z, k.expected, 1e-4f) << "continuous forces last one step";
        // The next row puts its body in the same place; left here, this one would overlap it.
        world.destroyBody(b);
    }
}

TEST_F(PhysicsWorldTest, AForceTooBigForFloatsStopsTheBodyWithALogLine) {
    BodyHandle b = world.createBody(bodyAt({0, 10, 0}));
    world.createCollider(b, box({1, 1, 1}));
    // Either force alone fits in a float, whose largest value is about 3.4e38, but their sum of
    // 6e38 overflows to infinity.
    world.addForce(b, {3e38f, 0, 0});
    world.addForce(b, {3e38f, 0, 0});
    world.step(kDt);
    EXPECT_EQ(world.velocity(b), Vec3(0.0f));
    EXPECT_EQ(logs.countContaining("non-finite velocity"), 1);
    // More steps show that the infinity did not stay behind in the body's state: its position is
    // still a finite number and the body can be simulated on.
    run(5);
    EXPECT_TRUE(std::isfinite(world.pose(b).position.y));
}

TEST_F(PhysicsWorldTest, DragDampsByOneOverOnePlusDragTimesStep) {
    BodyHandle b = world.createBody(bodyAt({0, 10, 0}));
    world.setUseGravity(b, false);
    world.setDrag(b, 1.0f);
    world.setVelocity(b, {0, 0, 10});
    run(50);
    // Each step divides the speed by 1 + 1 × 0.02, so 50 steps leave 10 / 1.02^50 ≈ 3.715. A true
    // exponential would give 10 / e ≈ 3.679, which the tolerance of 0.001 tells apart.
    EXPECT_NEAR(world.velocity(b).z, 10.0f * std::pow(1.0f / 1.02f, 50.0f), 1e-3f);
}

TEST_F(PhysicsWorldTest, FrozenRotationZStaysZeroUnderTorque) {
    BodyHandle b = world.createBody(bodyAt({0, 10, 0}, 5));
    world.createCollider(b, box({0.5f, 1, 2}));
    world.setUseGravity(b, false);
    world.setConstraints(b, kFreezeRotationZ);
    // Body-frame torques: pitch plus a push about the frozen axis.
    run(50, [&](int) { world.addTorque(b, world.pose(b).rotation * Vec3(20, 0, 40)); });
    // Only pitch: the body's x axis never left the world's x axis, so no roll (and no heading) crept in.
    EXPECT_NEAR((world.pose(b).rotation * Vec3(1, 0, 0)).x, 1.0f, 1e-5f);
    // Guards against a freeze that passes the check above by stopping all rotation.
    EXPECT_GT(std::fabs(world.angularVelocity(b).x), 0.5f) << "the free axis still turns";
    // The freeze holds on the body's own z axis whatever it turns to.
    world.setAngularVelocity(b, {0, 3, 0});
    // The first call comes before any step, so it checks that the velocity just set had its part
    // along the frozen axis removed. The later calls check the step before. A failed ASSERT
    // returns from the lambda alone; the run goes on.
    run(50, [&](int) {
        world.addTorque(b, {30, 10, -40});
        Vec3 axis = world.pose(b).rotation * Vec3(0, 0, 1);
        ASSERT_NEAR(glm::dot(world.angularVelocity(b), axis), 0.0f, 1e-4f);
    });
    // Freezing a position axis stops gravity on it.
    world.setUseGravity(b, true);
    world.setConstraints(b, kFreezePositionY);
    // Taken after the freeze is set. Without it, 20 steps of gravity would drop the body about 0.8
    // m.
    float y = world.pose(b).position.y;
    run(20);
    EXPECT_NEAR(world.pose(b).position.y, y, 1e-4f);
}

TEST_F(PhysicsWorldTest, MoveRotationOfADynamicBodySetsThePoseWithoutSpin) {
    BodyHandle b = world.createBody(bodyAt({0, 5, 0}));
    world.createCollider(b, box({1, 1, 1}));
    world.setUseGravity(b, false);
    Quat target = quatFromEuler({0, 90, 0});
    world.moveRotation(b, target);
    // Read before any step: for a dynamic body the rotation applies at once, unlike a kinematic
    // target, which waits for the step. The absolute value is needed because q and −q are the same
    // rotation.
    EXPECT_NEAR(std::fabs(glm::dot(world.pose(b).rotation, target)), 1.0f, 1e-5f);
    run(10);
    EXPECT_NEAR(std::fabs(glm::dot(world.pose(b).rotation, target)), 1.0f, 1e-5f);
    // The turn must leave no angular velocity behind, or the body would spin on from the target in
    // the steps above.
    EXPECT_LT(glm::length(world.angularVelocity(b)), 1e-6f);
}

TEST_F(PhysicsWorldTest, KinematicMoveReachesThePoseAtTheStepAndPushesWithItsVelocity) {
    BodySettings k = bodyAt({-3, 0.5f, 0});
    k.isKinematic = true;
    BodyHandle mover = world.createBody(k);
    world.createCollider(mover, box({1, 1, 1}));
    BodyHandle crate = world.createBody(bodyAt({0, 0.5f, 0}));
    world.createCollider(crate, box({1, 1, 1}));
    // One step to cover 0.1 m in 0.02 s gives the mover a velocity of 5 m/s, which is what it
    // pushes with.
    world.movePosition(mover, {-2.9f, 0.5f, 0});
    EXPECT_NEAR(world.pose(mover).position.x, -3.0f, 1e-6f) << "not before the step";
    world.step(kDt);
    EXPECT_NEAR(world.pose(mover).position.x, -2.9f, 1e-5f);
    EXPECT_NEAR(world.velocity(mover).x, 5.0f, 1e-3f);
    // The gap between the two boxes is 2 m at the start, so the mover meets the crate after about
    // 20 steps and has pushed it for the rest when it stops at x = 3.1.
    run(60, [&](int i) { world.movePosition(mover, {-2.9f + 0.1f * float(i + 1), 0.5f, 0}); });
    EXPECT_GT(world.pose(crate).position.x, 1.5f) << "the crate was shoved ahead";
}

TEST_F(PhysicsWorldTest, CentreOfMassChangeKeepsTheWorldPose) {
    BodySettings s = bodyAt({1, 4, 2});
    s.pose.rotation = quatFromEuler({10, 30, 0});
    s.useGravity = false;
    BodyHandle b = world.createBody(s);
    world.createCollider(b, box({1, 1, 2}));
    world.step(kDt);
    world.setCentreOfMass(b, {0, -0.6f, 0});
    // Setting the same value again must change nothing. A shift added on each call, and not
    // measured from the body's origin, would show up in the pose or the centre below.
    world.setCentreOfMass(b, {0, -0.6f, 0});
    world.step(kDt);
    Pose p = world.pose(b);
    EXPECT_NEAR(glm::length(p.position - s.pose.position), 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(glm::dot(p.rotation, s.pose.rotation)), 1.0f, 1e-5f);
    // The centre of mass is given in the body's frame, so it is turned by the body's rotation
    // before it is added to the position.
    Vec3 expected = s.pose.position + s.pose.rotation * Vec3(0, -0.6f, 0);
    EXPECT_NEAR(glm::length(world.worldCentreOfMass(b) - expected), 0.0f, 1e-4f);
    EXPECT_EQ(world.centreOfMass(b), Vec3(0, -0.6f, 0));
}

TEST_F(PhysicsWorldTest, HandlesReadDeadAfterDestroyAndSlotsComeBackWithANewGeneration) {
    BodyHandle b = world.createBody(bodyAt({0, 2, 0}));
    ColliderHandle c = world.createCollider(b, box({1, 1, 1}));
    world.setUserData(c, 77);
    world.destroyBody(b);
    EXPECT_FALSE(world.alive(b));
    EXPECT_FALSE(world.alive(c)) << "a body takes its colliders with it";
    // A write through a dead handle is ignored, and reads return zeros. Neither may reach a body
    // that later takes the same slot.
    world.setVelocity(b, {1, 2, 3});
    EXPECT_EQ(world.velocity(b), Vec3(0.0f));
    EXPECT_EQ(world.userData(c), 0u);
    BodyHandle again = world.createBody(bodyAt({0, 2, 0}));
    // The slot is used again, so the index alone cannot tell the two bodies apart. The generation
    // differs, and that keeps the old handle dead while the new one is alive.
    EXPECT_EQ(again.index, b.index);
    EXPECT_NE(again.generation, b.generation);
    EXPECT_FALSE(world.alive(b));
    EXPECT_TRUE(world.alive(again));
    // A collider cannot be put on a destroyed body: the call returns an unset handle and logs the
    // one line counted below.
    EXPECT_FALSE(world.createCollider(b, box({1, 1, 1})).isSet());
    EXPECT_EQ(logs.countContaining("destroyed body"), 1);
}

TEST_F(PhysicsWorldTest, TwoWorldsFedTheSameRunTheSame) {
    // Builds everything inside the call, so the two runs share no state. The boxes are stacked
    // with offsets and growing tilts so that they tumble and collide, which makes the result
    // depend on the order contacts are solved in.
    auto simulate = []() {
        World w;
        w.createCollider({}, box({40, 1, 40}, {0, -0.5f, 0}));
        std::vector<BodyHandle> bodies;
        for (int i = 0; i < 5; ++i) {
            BodySettings s = bodyAt({0.3f * float(i), 1.0f + 1.1f * float(i), 0.1f * float(i)});
            s.pose.rotation = quatFromEuler({float(i) * 7, float(i) * 13, 0});
            bodies.push_back(w.createBody(s));
            w.createCollider(bodies.back(), box({1, 1, 1}));
        }
        for (int i = 0; i < 120; ++i)
            w.step(kDt);
        std::vector<float> state;
        for (BodyHandle b : bodies) {
            Pose p = w.pose(b);
            state.insert(state.end(), {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y});
        }
        return state;
    };
    // Compares the floats exactly, with no tolerance: a difference in the last bit is a failure.
    EXPECT_EQ(simulate(), simulate());
}

} // namespace

namespace {

TEST(PhysicsStatics, MovingAStaticColliderWakesTheBodyOnIt) {
    log::setStderr(false);
    World world;
    ColliderSettings plank;
    plank.size = {2, 0.2f, 2};
    // Puts the plank's top at y = 0, so a 0.5 m crate at y = 0.25 starts just resting on it.
    plank.localPose.position = {0, -0.1f, 0};
    ColliderHandle p = world.createCollider({}, plank);
    BodySettings s;
    s.pose.position = {0, 0.25f, 0};
    BodyHandle crate = world.createBody(s);
    ColliderSettings c;
    c.size = Vec3(0.5f);
    world.createCollider(crate, c);
    // A second crate on its own plank far away: nothing moves near it, so it sleeps on.
    plank.localPose.position = {40, -0.1f, 0};
    world.createCollider({}, plank);
    s.pose.position = {40, 0.25f, 0};
    BodyHandle far = world.createBody(s);
    world.createCollider(far, c);
    for (int i = 0; i < 200; ++i)
        world.step(kDt);
    ASSERT_TRUE(world.isSleeping(crate));
    ASSERT_TRUE(world.isSleeping(far));
    // The plank now spans x 4 to 6, away from the crate at 0. No step runs before the checks
    // below, so the move itself must wake the crate; asleep, it would hang in the air.
    world.setLocalPose(p, Pose{{5, -0.1f, 0}, Quat(1, 0, 0, 0)});
    EXPECT_FALSE(world.isSleeping(crate));
    EXPECT_TRUE(world.isSleeping(far));
    // Half a second of free fall is about 1.2 m, which takes the crate from 0.25 to well below
    // −0.5, as there is no other ground here.
    for (int i = 0; i < 25; ++i)
        world.step(kDt);
    EXPECT_LT(world.pose(crate).position.y, -0.5f) << "it fell once the plank went";
}

// A flat 100 m square of road made of two triangles: thin ground, as the level roads are.
void meshRoad(World& world) {
    // The mesh has no thickness: a body whose middle gets below y = 0 has nothing under it to stop
    // it.
    ColliderSettings road;
    road.shape = ShapeType::Mesh;
    road.meshVertices = {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}};
    road.meshIndices = {0, 3, 2, 0, 2, 1};
    world.createCollider({}, road);
}

// A body that moves further in a step than it is thick must not pass through thin ground: a bike frame
// (0.5 m tall, its centre of mass below the frame as the bike sets it) landing at 35 m/s on a road mesh
// moves 0.7 m a step.
TEST(PhysicsFastBodies, ALandingFasterThanItsThicknessStopsOnAMeshAndKeepsItsRun) {
    struct Case {
        const char* name;
        Vec3 centre;   // centre of mass, body-local
        Vec3 velocity; // at the start, 1.2 m above the road
    } cases[] = {{"centred", {0, 0, 0}, {0, -35, 0}},
                 {"low centre of mass", {0, -0.6f, 0}, {0, -35, 0}},
                 {"slanting", {0, -0.6f, 0}, {0, -35, 20}}};
    for (const Case& k : cases) {
        log::setStderr(false);
        World world;
        meshRoad(world);
        BodyHandle b = world.createBody(bodyAt({0, 1.2f, 0}, 300));
        world.createCollider(b, box({0.36f, 0.5f, 1.2f}));
        world.setCentreOfMass(b, k.centre);
        world.setVelocity(b, k.velocity);
        // Starts above any height the body can reach, so the first step sets it.
        float lowest = 10;
        for (int i = 0; i < 50; ++i) {
            // From 1.2 m the first step brings the centre to about 0.5, with the box still clear
            // of the road. A second full step would put it near −0.2, past the surface, without
            // the box ever having rested on it.
            world.step(kDt);
            lowest = std::min(lowest, world.pose(b).position.y);
        }
        // At rest the centre is at 0.25, so this lets the box sink up to 0.1 m for a moment.
        // Checking the lowest point catches a dip that the final pose would hide.
        EXPECT_GT(lowest, 0.15f) << k.name << ": the 0.5 m box never sank half-way into the road";
        EXPECT_NEAR(world.pose(b).position.y, 0.25f, 0.05f) << k.name << ": it rests on the road";
        EXPECT_LT(std::fabs(world.velocity(b).y), 1.0f) << k.name;
        // Just the slanting case has speed along z. Stopping the fall must not also stop the
        // slide, and at 20 m/s for 1 s the body stays well within the 50 m of road ahead.
        if (k.velocity.z > 0) {
            EXPECT_GT(world.pose(b).position.z, 1.0f) << k.name << ": it slid on along the road";
        }
    }
}

// Turned upright about its origin, an upside-down bike's frame swings down into the road: its middle ends
// under the road's surface, where the mesh would push it on through.
TEST(PhysicsFastBodies, AMoveRotationThatSinksTheFrameIntoAMeshRoadLeavesItOnTheRoad) {
    log::setStderr(false);
    World world;
    meshRoad(world);
    BodyHandle b = world.createBody(bodyAt({0, 0.1f, 0}, 300));
    // The frame hangs 0.15 m below the body's origin. Upside down it is above it, with its middle
    // at 0.1 + 0.15 = 0.25 and its lower face on the road at 0.
    world.createCollider(b, box({0.36f, 0.5f, 1.2f}, {0, -0.15f, 0.15f}));
    world.setPose(b, Pose{{0, 0.1f, 0}, angleAxis(180, Vec3(0, 0, 1))}); // frame up: resting on the road
    world.step(kDt);
    // The origin stays at 0.1, so the frame's middle comes to 0.1 − 0.15 = −0.05. Most of the
    // turn's effect is in place before the next step, which must find the body a way back up.
    world.moveRotation(b, Quat(1, 0, 0, 0)); // frame down: its middle 5 cm under the road
    float lowest = 10;
    for (int i = 0; i < 100; ++i) {
        world.step(kDt);
        lowest = std::min(lowest, world.pose(b).position.y);
    }
    EXPECT_GT(lowest, 0.0f) << "never through the road";
    // The frame rests with its middle at 0.25, and the origin is 0.15 above that: 0.4.
    EXPECT_NEAR(world.pose(b).position.y, 0.4f, 0.05f) << "resting on its frame";
}

} // namespace
