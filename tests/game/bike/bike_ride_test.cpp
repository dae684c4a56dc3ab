// Ride quality on the rig: the shipped bike on a flat road, ridden from the keyboard with automatic gears.
// TG_VERBOSE=1 prints the measured figures.
#include "ride_course.h"

#include <cmath>
#include <cstdio>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

// Rides the shipped bike along the flat road by queueing keys and axes, steps the world until a
// speed or a time is reached, then checks speed, gears, heading and slip on the rigid body. SetUp
// lays the road before it adds the bike and lets it settle before a test reads anything. An input
// stays in force until another event changes it, so a test releases one key before it measures the
// next phase. The last test takes the plain BikeRig because it places its own bikes.
struct BikeRide : BikeRig {
    BikeControl* b = nullptr;
    RigidBody* body = nullptr;
    void SetUp() override {
        BikeRig::SetUp();
        flatRoad();
        b = &bike();
        body = b->myRigidbody.get();
        steps(25); // settle on the springs
    }
    // The road runs along z and the bike starts at x = 0, so x alone is the sideways drift.
    float lateral() const { return body->position().x; }
};

TEST_F(BikeRide, FullThrottleShiftsUpThroughTheGearsAndReaches100Within12Seconds) {
    key("up", true);
    int highest = b->currentGear;
    // The condition runs before each step, so it also samples the gear on the way. On a timeout t
    // comes out near 14, which fails the 12 s bound.
    const float t = stepUntil(14, [&] {
        highest = std::max(highest, b->currentGear);
        return b->speed >= 100;
    });
    figure("seconds to 100", t);
    EXPECT_LT(t, 12.0f);
    EXPECT_GE(highest, 3) << "up through the gears (the tuned bikes reach 100 in third)";
    EXPECT_NEAR(lateral(), 0, 0.05f) << "straight while accelerating";
    EXPECT_NEAR(headingDegrees(b->gameObject()), 0, 0.2f);
}

TEST_F(BikeRide, HandsOffItHoldsAStraightLineAfterAYawKick) {
    key("up", true);
    stepUntil(10, [&] { return b->speed >= 60; });
    key("up", false);
    axis(AxisName::Vertical, 0.14f); // about the throttle that holds 60
    // This replaces the whole angular velocity: about 17° a second of yaw, and pitch and roll
    // rates set to zero.
    body->setAngularVelocity({0, 0.3f, 0});
    steps(50);
    // The kick itself turns the bike, so the reference heading is taken a second later and only
    // drift after that counts.
    const float heading = headingDegrees(b->gameObject());
    EXPECT_LT(std::fabs(body->angularVelocity().y), 0.01f) << "the kick dies out within a second";
    steps(400);
    figure("heading drift over 8 s, degrees", headingDegrees(b->gameObject()) - heading);
    EXPECT_NEAR(headingDegrees(b->gameObject()), heading, 0.1f) << "no weave, no spiral";
    EXPECT_LT(std::fabs(body->angularVelocity().y), 0.01f);
}

// The anti-lock brakes hold both tyres at their peak slip (grip 1.0, about 9.8 m/s²); locked wheels would
// slide at the asymptote grip 0.5 and need 7.6 s.
TEST_F(BikeRide, BrakePedalStopsItFrom100WithinFiveSeconds) {
    key("up", true);
    stepUntil(14, [&] { return b->speed >= 100; });
    key("up", false);
    key("down", true);
    // Taken from the body in m/s, not from the shown speed, which is 2.7 times larger: 100 shown
    // is about 37 m/s, so a 5 s stop means about 7.4 m/s².
    const float v0 = glm::length(body->velocity());
    // Below 1 counts as stopped, because the down key held at a standstill goes on to select
    // reverse.
    const float t = stepUntil(12, [&] { return b->speed < 1; });
    figure("seconds from 100 to a stop", t);
    figure("mean deceleration m/s2", v0 / t);
    EXPECT_LT(t, 5.0f);
    EXPECT_NEAR(lateral(), 0, 0.05f) << "straight under braking";
}

TEST_F(BikeRide, ReleasedThrottleCoastsToAStopAndStays) {
    key("up", true);
    stepUntil(10, [&] { return b->speed >= 60; });
    key("up", false);
    const float t = stepUntil(10, [&] { return b->speed < 0.5f; });
    figure("seconds from 60 to a stop, coasting", t);
    EXPECT_LT(t, 6.0f);
    steps(50);
    // Noted one second after the bike slows below 0.5, so the last of the roll is not taken for
    // creep over the next two seconds.
    const Vec3 stoppedAt = body->position();
    steps(100);
    EXPECT_LT(glm::length(body->position() - stoppedAt), 0.05f) << "no creep";
}

// The hand brake with the throttle held is the slide: the rear's grip heads for 1/slipBrake, so in a steady
// turn the rear lets go and the bike swings round (the anti-lock brake keeps the rear turning, not the
// rear's grip).
TEST_F(BikeRide, HandBrakeWithThrottleInATurnSlidesTheRearOut) {
    key("up", true);
    stepUntil(10, [&] { return b->speed >= 60; });
    axis(AxisName::Horizontal, 0.3f);
    steps(100);
    WheelHit rear;
    ASSERT_TRUE(b->wheels[1].collider->getGroundHit(rear));
    // Both are copied now because the same hit is filled again under the hand brake. Steering
    // right gives a positive yaw rate, which the factor of two below relies on.
    const float turning = body->angularVelocity().y, gripping = std::fabs(rear.sidewaysSlip);
    figure("yaw rate in the turn, rad/s", turning);
    key("space", true);
    steps(25);
    ASSERT_TRUE(b->wheels[1].collider->getGroundHit(rear));
    figure("yaw rate half a second into the hand brake", body->angularVelocity().y);
    figure("rear sideways slip in the turn", gripping);
    figure("rear sideways slip half a second into the hand brake", std::fabs(rear.sidewaysSlip));
    EXPECT_GT(b->slip, 1.3f) << "the rear's grip is going";
    EXPECT_GT(body->angularVelocity().y, 2 * turning) << "the tail swings out";
    EXPECT_GT(std::fabs(rear.sidewaysSlip), 2 * gripping);
}

TEST_F(BikeRide, ReverseFromStandstill) {
    key("down", true);
    steps(150);
    EXPECT_EQ(b->currentGear, 0);
    EXPECT_TRUE(b->Backward);
    // The projection on the forward axis carries a sign, so a negative value means real backward
    // travel.
    const float along = glm::dot(body->velocity(), b->gameObject().forward());
    figure("reverse speed after 3 s", b->speed);
    EXPECT_LT(along, -2.0f) << "rolling backwards";
    // Another 20 s, long enough for the speed to level off, so the bound tests the limit and not
    // the acceleration.
    steps(1000);
    EXPECT_LT(b->speed, 62.0f) << "no drive at LimitBackwardSpeed";
    key("down", false);
    key("up", true);
    stepUntil(15, [&] { return glm::dot(body->velocity(), b->gameObject().forward()) > 2; });
    EXPECT_GE(b->currentGear, 1) << "the throttle takes it forward again";
}

TEST_F(BikeRide, AtSixtyASimpleControllerKeepsItOnATenMetreRoadThroughANinetyDegreeBend) {
    const BendRun run = rideTheBend(*this, *b);
    figure("largest distance from the centre line in the bend, m", run.worst);
    figure("slowest speed in the bend", run.slowest);
    // Had the run used up its steps before the end, the two figures would cover only part of the
    // bend.
    ASSERT_TRUE(run.done) << "came out of the bend";
    EXPECT_LT(run.worst, 5.0f);
    EXPECT_GT(run.slowest, 55.0f) << "taken at about 60";
}

TEST_F(BikeRig, EveryBikePrefabStandsOnItsWheelsAndRides) {
    flatRoad();
    const char* prefabs[] = {"bike_1", "bike_2", "bike_3"};
    for (int i = 0; i < 3; ++i) {
        // The bikes stand 6 m apart across the road, at x = 0, 6 and 12, so they do not touch.
        BikeControl& b = bike(prefabs[i], {6.0f * float(i), 0.8f, 0});
        // Must stop the test on failure, since the next lines index both wheels.
        ASSERT_EQ(b.wheels.size(), 2u) << prefabs[i];
        EXPECT_TRUE(b.wheels[0].collider && b.wheels[1].collider) << prefabs[i];
        EXPECT_TRUE(b.bikeSetting.MainBody && b.bikeSetting.bikeSteer && b.bikeSetting.bikerMan)
            << prefabs[i];
        EXPECT_TRUE(b.bikeSounds.IdleEngine && b.bikeSounds.LowEngine && b.bikeSounds.HighEngine)
            << prefabs[i];
        EXPECT_EQ(b.bikeSetting.cameraSwitchView.size(), 3u) << prefabs[i];
    }
    steps(50);
    for (auto& root : rt->roots()) {
        BikeControl* b = root->getComponent<BikeControl>();
        if (!b) continue;
        EXPECT_TRUE(b->grounded) << root->name();
        EXPECT_TRUE(b->wheels[0].collider->isGrounded()) << root->name();
        EXPECT_NEAR(root->position().y, 0.8f, 0.03f) << root->name() << " rides at its design height";
        // deltaAngle measures the short way round, so a pitch of 359° counts as 1° off level.
        EXPECT_LT(std::fabs(deltaAngle(0, root->eulerAngles().x)), 2.0f) << root->name() << " sits level";
    }
}
