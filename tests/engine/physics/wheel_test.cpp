/*
 * Checks the tyre curve by itself, then drives a two-wheeled rig on a flat floor and compares its
 * motion with figures worked out by hand. A fresh world and rig are built for each rig test, and
 * whatever a test changes, such as torque, steering or pose, stays set until that test changes it
 * again. Time moves only through world.step, mostly by way of run and driveUpTo. Contacts, forces
 * and speeds are therefore read back after stepping, and several tests let the rig settle for a
 * second before they measure.
 */
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tg;
using namespace tg::physics;

namespace {

constexpr float kDt = 0.02f;

TEST(FrictionCurve, RisesToTheExtremumFallsToTheAsymptoteAndStaysFlat) {
    // Slip 0.2 gives the peak grip of 1.0, and from slip 0.5 on the grip is 0.75.
    FrictionCurve c{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    EXPECT_FLOAT_EQ(c.evaluate(0), 0);
    EXPECT_FLOAT_EQ(c.evaluate(0.2f), 1.0f);
    EXPECT_FLOAT_EQ(c.evaluate(-0.2f), 1.0f) << "symmetric in the sign of the slip";
    EXPECT_FLOAT_EQ(c.evaluate(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(c.evaluate(3.0f), 0.75f);
    float last = 0;
    // Rounding adds up in s, so the last pass may fall just short of 0.2; the peak has its own
    // exact check above.
    for (float s = 0.01f; s <= 0.2f; s += 0.01f) {
        EXPECT_GT(c.evaluate(s), last) << s;
        last = c.evaluate(s);
    }
    // Slip 0.3 lies between the peak and the flat part, so its grip must lie strictly between 1.0
    // and 0.75.
    EXPECT_GT(c.evaluate(0.3f), 0.75f);
    EXPECT_LT(c.evaluate(0.3f), 1.0f);
}

// The bike's set-up: a 250 kg body, wheels 1.2 m apart in its centre plane with the bike's wheel values,
// roll frozen and the centre of mass low, as the drive code sets them.
class TwoWheelRigTest : public ::testing::Test {
protected:
    World world;
    BodyHandle body;
    WheelHandle front, rear;

    TwoWheelRigTest() {
        log::setStderr(false);
        ColliderSettings ground;
        ground.size = {400, 1, 400};
        // The slab is 1 m thick, so centring it at -0.5 puts its top at y = 0, the level every
        // height below is measured from.
        ground.localPose.position = {0, -0.5f, 0};
        world.createCollider({}, ground);

        BodySettings b;
        b.mass = 250;
        b.pose.position = {0, 0.45f, 0};
        b.angularDrag = 10;
        b.constraints = kFreezeRotationZ;
        b.sleepingAllowed = false;
        body = world.createBody(b);
        ColliderSettings frame;
        frame.size = {0.3f, 0.4f, 1.6f};
        // The underside of the frame is 0.35 - 0.2 = 0.15 m above the body's origin, which leaves
        // the wheels room to take a landing alone.
        frame.localPose.position = {0, 0.35f, 0};
        world.createCollider(body, frame);
        world.setCentreOfMass(body, {0, -0.6f, 0});

        WheelSettings w;
        w.radius = 0.3f;
        w.mass = 1000;
        w.suspensionDistance = 0.2f;
        w.spring = 35000;
        w.damper = 4000;
        w.forwardFriction = {0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
        w.sidewaysFriction = {0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
        w.localPosition = {0, 0, 0.6f};
        front = world.createWheel(body, w);
        // The same settings serve both wheels; only the position changes, 0.6 m ahead of the
        // origin and 0.6 m behind it.
        w.localPosition = {0, 0, -0.6f};
        rear = world.createWheel(body, w);
    }

    // Adding 0.5 rounds to the nearest whole step: a quotient just under 10 would otherwise be cut
    // to 9 and the run would be a step short.
    void run(float seconds) {
        for (int i = 0; i < int(seconds / kDt + 0.5f); ++i)
            world.step(kDt);
    }
    // Projects the velocity on the body's own +z axis, so sideways drift does not count and
    // rolling backwards gives a negative speed.
    float forwardSpeed() { return glm::dot(world.velocity(body), world.pose(body).rotation * Vec3(0, 0, 1)); }
    // Gives up after 1000 steps, 20 s of simulated time, so a rig that cannot reach the speed
    // fails instead of hanging. The assertion leaves only this helper; the calling test carries on
    // after a failure.
    void driveUpTo(float speed) {
        world.setMotorTorque(rear, 1500);
        for (int i = 0; i < 1000 && forwardSpeed() < speed; ++i)
            world.step(kDt);
        world.setMotorTorque(rear, 0);
        ASSERT_GE(forwardSpeed(), speed);
    }
    // Degrees about the vertical axis. The turning test relies on a left turn reading as a value
    // above 180 and not as a negative one.
    float heading() { return eulerFromQuat(world.pose(body).rotation).y; }
};

TEST_F(TwoWheelRigTest, SettlesOnItsSuspension) {
    run(2.0f);
    ASSERT_TRUE(world.isGrounded(front));
    ASSERT_TRUE(world.isGrounded(rear));
    WheelHit f, r;
    ASSERT_TRUE(world.groundHit(front, f));
    ASSERT_TRUE(world.groundHit(rear, r));
    // The weight is 250 · 9.81 = 2452.5 N, and the sum may be off by 3 %, about 74 N.
    EXPECT_NEAR(f.force + r.force, 250 * 9.81f, 0.03f * 250 * 9.81f) << "the wheels carry the weight";
    EXPECT_NEAR(f.normal.y, 1.0f, 1e-4f);
    EXPECT_LT(world.speed(body), 0.02f);
    // Rest: spring 35000 holds 1226 N per wheel at 0.035 m past its rest point (half the 0.2 m travel).
    Vec3 centre = world.wheelCentre(rear);
    EXPECT_NEAR(centre.y, 0.3f, 0.01f) << "the wheel stands on the ground";
    // The origin stands half the travel above the wheel centre, less the sag: 0.3 + 0.1 - 0.035 =
    // 0.365 m. The landing and braking tests use this height too.
    EXPECT_NEAR(world.pose(body).position.y, 0.3f + 0.1f - 0.035f, 0.01f);
    EXPECT_NEAR(eulerFromQuat(world.pose(body).rotation).x, 0.0f, 0.5f);
}

TEST_F(TwoWheelRigTest, LandsFromThreeMetresOnItsBumpStopsAndSettles) {
    world.setPose(body, Pose{{0, 3, 0}, Quat(1, 0, 0, 0)});
    float lowest = 10;
    int frameHits = 0;
    for (int i = 0; i < 150; ++i) {
        world.step(kDt);
        // The lowest point lasts only a moment, so the height is sampled after each step; contacts
        // are added up the same way.
        lowest = std::min(lowest, world.pose(body).position.y);
        frameHits += int(world.collisionEnters().size());
    }
    // With the wheels on the ground their centres are at 0.3 m, and the origin comes level with
    // them when the travel is used up. A lower origin means the landing went past the travel.
    EXPECT_LT(lowest, 0.3f) << "the suspension bottomed out";
    EXPECT_GT(lowest, 0.2f) << "the bump stop held";
    EXPECT_EQ(frameHits, 0) << "the frame never touched the ground";
    EXPECT_NEAR(world.pose(body).position.y, 0.365f, 0.005f);
}

TEST_F(TwoWheelRigTest, AcceleratesUnderMotorTorqueThenStopsUnderBrakeTorque) {
    run(1.0f);
    world.setMotorTorque(rear, 1500);
    run(3.0f);
    // The heavy wheels (45 kg·m² each) take most of the push: the front one is spun up through its tyre.
    EXPECT_GT(forwardSpeed(), 2.0f);
    EXPECT_LT(std::fabs(world.pose(body).position.x), 0.1f) << "straight ahead";
    // The unpowered front wheel rolls with the road: rpm = v / (2π r) · 60.
    float rolling = forwardSpeed() / (2 * kPi * 0.3f) * 60;
    EXPECT_NEAR(world.rpm(front), rolling, 0.12f * rolling);
    // A driven wheel may turn faster than the road passes under it, so it gets a lower bound only.
    EXPECT_GE(world.rpm(rear), 0.95f * rolling);

    world.setMotorTorque(rear, 0);
    world.setBrakeTorque(front, 8000);
    world.setBrakeTorque(rear, 8000);
    run(4.0f);
    EXPECT_LT(world.speed(body), 0.05f);
    EXPECT_NEAR(world.rpm(rear), 0.0f, 1.0f);
}

// Hard braking on the bike's light wheels (0.6 kg·m²): 8000 N·m locks a plain wheel at once, so the stop
// takes the sliding grip (asymptote 0.5) all the way down; anti-lock holds the peak slip (grip 1.0).
TEST_F(TwoWheelRigTest, HardBrakingStopsAtTheSlidingGripOrWithAntiLockAtThePeakGrip) {
    struct Case {
        bool antiLock;
        float grip; // deceleration / g
        float slip; // forward slip the tyres run at on the way down
    } cases[] = {{false, 0.5f, -1.0f}, {true, 1.0f, -0.4f}};
    // Both cases share one world, so each pass clears the brakes and puts pose, spin and speed
    // back before it measures.
    for (const Case& k : cases) {
        for (WheelHandle w : {front, rear}) {
            // Reads the current settings and writes them back, so radius, spring and friction stay
            // as the rig set them.
            WheelSettings s = world.wheelSettings(w);
            s.spinInertia = 0.6f;
            s.antiLock = k.antiLock;
            world.setWheelSettings(w, s);
            world.setBrakeTorque(w, 0);
        }
        // Starting at the settled height keeps a drop or a bounce from changing the load on the
        // tyres during the stop.
        world.setPose(body, Pose{{0, 0.365f, 0}, Quat(1, 0, 0, 0)});
        world.setAngularVelocity(body, Vec3(0.0f));
        world.setVelocity(body, {0, 0, 15});
        run(0.2f); // the light wheels take up the road speed
        const float v0 = forwardSpeed();
        ASSERT_GT(v0, 14.0f);
        world.setBrakeTorque(front, 8000);
        world.setBrakeTorque(rear, 8000);
        float slipSum = 0;
        int n = 0;
        // The cap of 500 steps is 10 s. From 15 m/s the stop should take about 3.1 s at grip 0.5
        // and 1.5 s at grip 1.0.
        while (n < 500 && world.speed(body) > 0.05f) {
            world.step(kDt);
            WheelHit hit;
            if (world.groundHit(rear, hit)) slipSum += hit.forwardSlip;
            ++n;
        }
        const float seconds = float(n) * kDt;
        EXPECT_NEAR(v0 / seconds, k.grip * 9.81f, 0.1f * k.grip * 9.81f) << "anti-lock " << k.antiLock;
        // A slip of -1 is a wheel standing still while the road passes, and -0.4 is the slip where
        // the forward curve peaks.
        EXPECT_NEAR(slipSum / float(n), k.slip, 0.05f) << "anti-lock " << k.antiLock;
        run(2.0f);
        EXPECT_LT(world.speed(body), 0.01f) << "held at rest, anti-lock " << k.antiLock;
        EXPECT_EQ(world.rpm(rear), 0) << "anti-lock " << k.antiLock;
    }
}

TEST_F(TwoWheelRigTest, TurnsRightWhenSteeredRight) {
    run(1.0f);
    driveUpTo(8.0f);
    world.setSteerAngle(front, 15);
    run(1.5f);
    float h = heading();
    EXPECT_GT(h, 15.0f);
    // The upper bound matters because a turn to the left would also read as more than 15, for
    // instance 340.
    EXPECT_LT(h, 180.0f);
    EXPECT_GT(world.velocity(body).x, 1.0f);
    world.setSteerAngle(front, -15);
    // Twice as long as the right turn, since the rig must first undo that heading before it can
    // pass zero and read above 180.
    run(3.0f);
    EXPECT_GT(heading(), 180.0f) << "and left when steered left";
}

TEST_F(TwoWheelRigTest, SidewaysSlipPassesPointFourOnlyInAHardTurnAtSpeed) {
    struct Case {
        float steer;
        bool slides;
    } cases[] = {{30.0f, true}, {2.0f, false}};
    run(1.0f);
    driveUpTo(15.0f);
    // Both turns start from the same state.
    Pose pose = world.pose(body);
    Vec3 v = world.velocity(body);
    for (const Case& k : cases) {
        world.setPose(body, pose);
        world.setVelocity(body, v);
        // Clears the yaw rate left by the hard turn, which would otherwise add slip to the gentle
        // one.
        world.setAngularVelocity(body, Vec3(0.0f));
        world.setSteerAngle(front, k.steer);
        float most = 0;
        for (int i = 0; i < 50; ++i) {
            world.step(kDt);
            for (WheelHandle w : {front, rear}) {
                WheelHit hit;
                // Keeps the largest slip of either wheel in either direction over 50 steps, one
                // second.
                if (world.groundHit(w, hit)) most = std::max(most, std::fabs(hit.sidewaysSlip));
            }
        }
        if (k.slides)
            EXPECT_GT(most, 0.4f) << k.steer;
        else
            EXPECT_LT(most, 0.4f) << k.steer;
    }
}

TEST_F(TwoWheelRigTest, ADisabledWheelCarriesNothingAndTheFreeWheelSpinsUnderTorque) {
    run(1.0f);
    world.setWheelEnabled(front, false);
    // Checked before any step: switching the wheel off must end its contact at once.
    EXPECT_FALSE(world.isGrounded(front));
    run(0.5f);
    WheelHit hit;
    EXPECT_FALSE(world.groundHit(front, hit));
    world.setWheelEnabled(front, true);
    // Lift the rig: the rear wheel spins up freely, I = ½·1000·0.3² = 45 kg·m², 450 N·m for 1 s → 10 rad/s.
    world.setPose(body, Pose{{0, 5, 0}, Quat(1, 0, 0, 0)});
    // Without gravity the rig stays at 5 m, so the rear wheel cannot touch down during the second
    // of torque.
    world.setUseGravity(body, false);
    world.setVelocity(body, Vec3(0.0f));
    // One step in the air comes before the baseline, and spin left from the ground is then
    // subtracted.
    world.step(kDt);
    float before = world.rpm(rear);
    world.setMotorTorque(rear, 450);
    run(1.0f);
    EXPECT_FALSE(world.isGrounded(rear));
    // 10 rad/s is 10 · 60 / 2π, about 95.5 rpm.
    EXPECT_NEAR(world.rpm(rear) - before, 10.0f * 60 / (2 * kPi), 0.1f);
}

} // namespace
