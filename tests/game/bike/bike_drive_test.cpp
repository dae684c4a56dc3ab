// The drive step's rules, one physics step of the bike at a time (the world standing still where it can):
// engine speed and the rev limiter, the efficiency band, the motor-torque rules, steering against speed,
// the boost reserve, the airborne push-down and the crash set-up; and the per-frame lean, wheelie and
// upright-keeping.
#include "bike_rig.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

// Checks the rules of the bike's drive step and of its per-frame update with worked numbers. Most
// tests write the bike's fields directly, call drive() for one or more drive steps or update() for
// a frame, and compare the wheels, the body or the bike's own fields with values worked out by
// hand. World steps are used only where wheels must take up speed, a body must move or a contact
// must happen. Much of the state is smoothed and carried from one step to the next, so tests first
// set the previous value that the rule builds on. Tables of cases place values on both sides of
// the limits.
struct LimiterCase {
    float before, after;
};

class RevLimiter : public BikeUnit, public ::testing::WithParamInterface<LimiterCase> {};

// In neutral the engine is fed 2 × idle × throttle, times the reverse ratio 10: 1400 × 10 × 0.05 = 700 a
// step.
TEST_P(RevLimiter, EngineSpeed) {
    // Manual gears keep the neutral flag and the gear given here; an automatic gearbox could
    // choose others during the step.
    b->bikeSetting.automaticGear = false;
    b->NeutralGear = true;
    b->currentGear = 0;
    b->accel = 1;
    b->Backward = false;
    setSpeed(20); // keeps the reverse handling out of it
    b->motorRPM = GetParam().before;
    drive();
    EXPECT_NEAR(b->motorRPM, GetParam().after, 0.01f);
}

// A step keeps 95 % of the old engine speed and adds the 700: 5000 gives 4750 + 700 = 5450. 5052
// gives 5499.4 and is kept, while 5300 gives 5735 and falls back to 5200. From 5200 the next step
// reaches 5640 and falls again, so full throttle in neutral holds the value at 5200.
INSTANTIATE_TEST_SUITE_P(Bike, RevLimiter,
                         ::testing::Values(LimiterCase{0, 700}, LimiterCase{5000, 5450},
                                           LimiterCase{5052, 5499.4f},   // just under: kept
                                           LimiterCase{5300, 5200},      // 5735: dropped, not clamped
                                           LimiterCase{5200, 5200.0f})); // 5640 → 5200 again

struct BandCase {
    float motorRPM; // after the step's smoothing (the wheel stands still)
    float efficiency;
};

class EfficiencyBand : public BikeUnit, public ::testing::WithParamInterface<BandCase> {};

TEST_P(EfficiencyBand, FirstGearTorque) {
    b->currentGear = 1;
    b->accel = 1;
    // Part of the last torque is carried into the new one, so it is cleared to see the torque of
    // this step alone.
    rear().motorTorque = 0;
    // The step smooths the engine speed before it looks up the efficiency, so the speed is set to
    // whatever the smoothing turns into the one wanted.
    b->motorRPM = revsBefore(*b, GetParam().motorRPM);
    drive();
    ASSERT_NEAR(b->motorRPM, GetParam().motorRPM, 3.0f); // the parked wheel creeps a little
    // With a power of 120 and a first-gear ratio of 9 the full torque is 1080. At 1900 rpm all of
    // it arrives, at 100 rpm 0.6 of it, 648, and at 5300 rpm only 54.
    EXPECT_NEAR(rear().motorTorque, 120 * 9 * GetParam().efficiency, 0.01f)
        << "bikePower × ratio × efficiency";
    EXPECT_EQ(front().motorTorque, 0) << "the front wheel is never driven";
}

INSTANTIATE_TEST_SUITE_P(Bike, EfficiencyBand,
                         ::testing::Values(BandCase{100, 0.6f}, BandCase{1900, 1.0f}, BandCase{2300, 0.95f},
                                           BandCase{4100, 0.36f}, BandCase{5300, 0.05f},
                                           BandCase{5499, 0.05f}));

TEST_F(BikeUnit, MotorTorqueBuildsUpToTenTimesTheNewTorque) {
    b->currentGear = 1;
    b->accel = 1;
    b->motorRPM = revsBefore(*b, 1900);
    drive();
    const float first = rear().motorTorque;
    b->motorRPM = revsBefore(*b, 1900);
    drive();
    // The second step adds 0.9 of the first: with 1080 that is 1080 + 972 = 2052.
    EXPECT_NEAR(rear().motorTorque, first * 1.9f, 5.0f) << "new + 0.9 × last";
    for (int i = 0; i < 200; ++i) {
        b->motorRPM = revsBefore(*b, 1900); // hold the band
        drive();
    }
    // Adding 0.9 of the last torque each time is a geometric series with the limit 1 / (1 - 0.9) =
    // 10 times the new torque. After 200 steps what is left of the difference is too small to
    // matter.
    EXPECT_NEAR(rear().motorTorque, 10 * first, 0.02f * first);
}

// The brake torque tells the cases apart where no drive comes out: 3000 for a released throttle,
// 8000 for a brake, 2000 above a speed limit and 0 in neutral. Gear 0 is reverse unless neutral is
// set, and it drives with a positive throttle too.
struct TorqueCase {
    const char* name;
    int gear;
    float accel;
    bool brake;
    bool neutral;
    float speed;
    bool driven;       // a motor torque comes out (its sign follows the gear ratio)
    float brakeTorque; // on the driven wheel after the step
};

class TorqueRules : public BikeUnit, public ::testing::WithParamInterface<TorqueCase> {};

TEST_P(TorqueRules, DrivenWheel) {
    const TorqueCase& c = GetParam();
    b->bikeSetting.automaticGear = false;
    // The wheels take up the road speed first: a parked wheel held by its brake reads exactly 0 rpm, which
    // no wanted rpm is below.
    setSpeed(c.speed);
    steps(3);
    // The three steps have changed the road speed, so it is set again. The limit cases leave
    // little room: 218 must still drive and 221 must not.
    setSpeed(c.speed);
    b->currentGear = c.gear;
    b->NeutralGear = c.neutral;
    b->accel = c.accel;
    b->brake = c.brake;
    b->Backward = false;
    rear().motorTorque = 0;
    drive();
    if (c.driven) {
        EXPECT_NE(rear().motorTorque, 0);
        // Reverse has a negative ratio, so the torque must be negative in gear 0 and positive in
        // the forward gears.
        EXPECT_EQ(rear().motorTorque > 0, c.gear > 0);
    } else {
        EXPECT_EQ(rear().motorTorque, 0);
    }
    EXPECT_EQ(rear().brakeTorque, c.brakeTorque);
}

INSTANTIATE_TEST_SUITE_P(
    Bike, TorqueRules,
    ::testing::Values(TorqueCase{"throttle_drives", 2, 1, false, false, 50, true, 0},
                      TorqueCase{"released_throttle_coasts_on_3000", 2, 0, false, false, 50, false, 3000},
                      TorqueCase{"brake_pedal_brakes_8000", 2, -1, false, false, 50, false, 8000},
                      TorqueCase{"hand_brake_cuts_the_drive", 2, 1, true, false, 50, false, 8000},
                      TorqueCase{"neutral_cuts_the_drive", 0, 1, false, true, 50, false, 0},
                      TorqueCase{"forward_limit_220", 5, 1, false, false, 221, false, 2000},
                      TorqueCase{"below_the_forward_limit", 5, 1, false, false, 218, true, 0},
                      TorqueCase{"reverse_drives_backwards", 0, 1, false, false, 30, true, 0},
                      TorqueCase{"reverse_limit_60", 0, 1, false, false, 61, false, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BikeUnit, AWheelTurningFasterThanTheThrottleAsksGetsNoTorque) {
    b->currentGear = 2;
    b->accel = 1;
    setSpeed(60);
    steps(3); // the wheels take up the road speed: about 700 rpm
    // Makes sure that the wheel really turns faster than the wanted 55 rpm; on a slower wheel the
    // check at the end would prove nothing.
    ASSERT_GT(rear().rpm(), 500);
    b->controlMode = ControlMode::none;
    // The wanted speed is the throttle's share of 5500: 0.01 × 5500 = 55 rpm, far below what the
    // wheel already turns.
    b->accel = 0.01f; // wantedRPM heads for 55
    b->wantedRPM = 0;
    // A leftover torque is set on purpose. If it were only carried on, 0.9 × 500 = 450 would
    // remain, so a result of 0 shows that the drive was cut.
    rear().motorTorque = 500;
    drive();
    EXPECT_EQ(rear().motorTorque, 0);
}

// The angle is 900 / speed, held between 1 and 30 degrees: 60 gives 15, 90 gives 10 and 450 gives
// 2. Up to a speed of 30 the full 30 degrees apply, and at 2000 the result of 0.45 is raised to 1.
struct SteerCase {
    float speed, angle; // front wheel, full lean
};

class SteerAgainstSpeed : public BikeUnit, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(SteerAgainstSpeed, FrontWheel) {
    b->steer = 1;
    setSpeed(GetParam().speed);
    drive();
    EXPECT_NEAR(front().steerAngle, GetParam().angle, 1e-3f);
    EXPECT_EQ(rear().steerAngle, 0);
}

INSTANTIATE_TEST_SUITE_P(Bike, SteerAgainstSpeed,
                         ::testing::Values(SteerCase{0, 30}, SteerCase{30, 30}, SteerCase{60, 15},
                                           SteerCase{90, 10}, SteerCase{450, 2}, SteerCase{2000, 1}));

TEST_F(BikeUnit, TheBoostLastsAboutFiveSecondsThenLocksUntilTheReserveIsAbove20) {
    b->currentGear = 3;
    b->accel = 1;
    b->shift = true;
    setSpeed(80);
    drive(); // the first step makes the boost available
    ASSERT_TRUE(b->shifmotor);
    int boosted = 0;
    // Counts the steps with boost. The second condition lets the loop start even if the first
    // drive step has only made the boost available.
    while (b->shifting || boosted == 0) {
        // The torque is raised from 120 to 150 only while there is something in the reserve; on
        // the step that empties it the plain torque is already back.
        EXPECT_EQ(b->curTorque, b->powerShift > 0 ? 150.0f : 120.0f);
        drive();
        if (b->shifting) ++boosted;
        // 400 steps are 8 s, well over the 5 expected, so a boost that never ends fails the check
        // below instead of hanging the test.
        if (boosted > 400) break;
    }
    EXPECT_NEAR(boosted * Runtime::kPhysicsStep, 5.0f, 0.1f);
    EXPECT_FALSE(b->shifmotor);
    int locked = 0;
    // The shift input is still held throughout, so only the lock keeps the boost off. Refilling
    // 0.2 a step from empty to above 20 takes about 100 steps, which is the 2 s checked below.
    while (!b->shifting && locked < 400) {
        // The bound is one refill of 0.2 above 20, because the reserve may pass 20 in the step
        // just before the boost comes back.
        EXPECT_LE(b->powerShift, 20.2f);
        EXPECT_EQ(b->curTorque, 120);
        drive();
        ++locked;
    }
    EXPECT_NEAR(locked * Runtime::kPhysicsStep, 2.0f, 0.1f) << "refills at 10 a second";
}

TEST_F(BikeUnit, NoBoostInFirstGearOrAtFiftyOrBelow) {
    b->accel = 1;
    b->shift = true;
    b->powerShift = 40;
    // Each pair breaks one condition only: first gear at a speed that would be enough, then a gear
    // that would do at exactly 50, which shows that the speed must be above 50.
    for (auto [gear, speed] : {std::pair{1, 80.0f}, std::pair{3, 50.0f}}) {
        b->currentGear = gear;
        setSpeed(speed);
        const float reserve = b->powerShift;
        drive();
        EXPECT_FALSE(b->shifting) << gear << " at " << speed;
        // Refilling at 10 a second gives 10 × 0.02 = 0.2 in a step, even though the shift input is
        // held.
        EXPECT_NEAR(b->powerShift, reserve + 0.2f, 1e-4f) << "it keeps refilling";
    }
}

TEST_F(BikeRig, InTheAirTheBikeIsPushedDownAndItsCentreOfMassRises) {
    BikeControl& b = bike("bike_1", {0, 20, 0});
    RigidBody& body = *b.myRigidbody;
    steps(2);
    ASSERT_FALSE(b.wheels[0].collider->isGrounded());
    const float vy = body.velocity().y;
    steps(1);
    // Each of the two wheel passes pushes with 10000 N, 20000 together. Divided by the mass and
    // added to gravity this is an acceleration, and times 0.02 s it is the change of speed in one
    // step; gravity alone would give only -0.196.
    const float expected = (-20000.0f / body.mass() - 9.81f) * Runtime::kPhysicsStep;
    EXPECT_NEAR(body.velocity().y - vy, expected, 0.02f) << "10000 N per airborne wheel pass";
    EXPECT_NEAR(glm::length(body.centerOfMass() - Vec3(0, 0.2f, 0)), 0, 1e-5f);
    EXPECT_EQ(body.angularDrag(), 1);
    EXPECT_FALSE(b.grounded);
}

TEST_F(BikeUnit, AWheelieIsNoFlightWhileTheWheelsTouch) {
    b->Wheelie = 10; // the front counts as lifted, but its collider still touches
    drive();
    EXPECT_TRUE(b->grounded) << "the rear pass decides";
    // An angular drag of 10 and the set-up centre of mass belong to the bike on the ground. In the
    // air they are 1 and a centre 0.2 above the origin.
    EXPECT_EQ(body->angularDrag(), 10);
    EXPECT_NEAR(glm::length(body->centerOfMass() - b->bikeSetting.shiftCentre), 0, 1e-5f);
}

TEST_F(BikeUnit, ACrashFreesTheBodyAndTumblesOnThePlainWheelColliders) {
    // A wheel's object carries an ordinary collider beside the separate wheel collider. Exactly
    // one of the two kinds is on at a time: wheel colliders while riding, plain ones while the
    // crashed bike tumbles.
    Collider* plainFront = b->wheels[0].wheel->getComponent<Collider>();
    Collider* plainRear = b->wheels[1].wheel->getComponent<Collider>();
    ASSERT_TRUE(plainFront && plainRear);
    // While riding, rotation about z is frozen, so the physics cannot tip the bike over. The crash
    // must lift this or the body could not fall on its side.
    EXPECT_EQ(body->constraints(), physics::kFreezeRotationZ);
    EXPECT_TRUE(front().enabled() && rear().enabled());
    EXPECT_FALSE(plainFront->enabled() || plainRear->enabled());

    b->crash = true;
    drive();
    EXPECT_EQ(body->constraints(), physics::kConstraintNone);
    EXPECT_FALSE(front().enabled() || rear().enabled());
    EXPECT_TRUE(plainFront->enabled() && plainRear->enabled());
    // The disabled wheels have no ground: the step ends as in the air.
    EXPECT_NEAR(glm::length(body->centerOfMass() - Vec3(0, 0.2f, 0)), 0, 1e-5f);
    EXPECT_EQ(body->angularDrag(), 1);

    // Clearing the flag alone must undo all of it, constraint, both kinds of collider and drag, so
    // that the bike can be ridden again after a crash.
    b->crash = false;
    steps(2);
    EXPECT_EQ(body->constraints(), physics::kFreezeRotationZ);
    EXPECT_TRUE(front().enabled() && rear().enabled());
    EXPECT_FALSE(plainFront->enabled() || plainRear->enabled());
    EXPECT_EQ(body->angularDrag(), 10);
}

TEST_F(BikeUnit, RearGripFollowsTheSlipDivisor) {
    b->slip = 0;
    drive();
    // The slip goes 2 % of the way to 1 twice in a step, once for each wheel: 0 becomes 0.02 and
    // then 0.0396. The rear stiffness is its inverse, about 25.3.
    EXPECT_NEAR(b->slip, 1 - 0.98f * 0.98f, 1e-4f) << "2 % of the way in each wheel pass";
    EXPECT_NEAR(rear().forwardFriction.stiffness, 1 / b->slip, 1e-3f);
    EXPECT_NEAR(rear().sidewaysFriction.stiffness, 1 / b->slip, 1e-3f);
    EXPECT_EQ(front().forwardFriction.stiffness, 1) << "the front keeps its set-up grip";
    b->slip = 1;
    b->currentGear = 3;
    b->brake = true;
    b->accel = 1;
    setSpeed(40);
    drive(50);
    // The distance to 3 starts at 2 and shrinks by 1 % a step, so after 50 steps the slip is 3 - 2
    // × 0.605 = 1.79, and the rear grip falls to about 0.56.
    EXPECT_NEAR(b->slip, 3 - 2 * std::pow(0.99f, 50), 1e-3f)
        << "hand brake with throttle: the rear lets go towards slipBrake 3 by 1 % a step";
}

// --- The per-frame step: the update hook run on its own, with the last frame's 0.02 s.

TEST_F(BikeUnit, TheLeanGrowsWithSpeedUpTo100) {
    // The lean settles at 1.5 times steer2 times speed / 100, with the speed counted up to 100 at
    // most: -30 × 1.5 × 0.5 = -22.5 at 50, and -45 at both 100 and 150. The cases run on the same
    // bike, so the lean also has to come back up and go down again.
    for (auto [shown, lean] :
         {std::pair{100.0f, -45.0f}, std::pair{50.0f, -22.5f}, std::pair{150.0f, -45.0f}}) {
        b->steer = 1;
        b->speed = shown;
        for (int i = 0; i < 300; ++i)
            b->update();
        EXPECT_NEAR(b->steer2, -30, 0.01f);
        EXPECT_NEAR(b->MotorRotation, lean, 0.05f) << "at " << shown;
        EXPECT_NEAR(deltaAngle(0, b->bikeSetting.MainBody->localEulerAngles().z), lean, 0.1f);
    }
}

TEST_F(BikeUnit, TheHandlebarTurnsWithTheFrontWheel) {
    front().steerAngle = 12;
    b->update();
    // The turn is applied on top of the handlebar's rest rotation, about its own y axis, so a
    // tilted steering head keeps its tilt.
    const Quat expected = b->SteerRotation * angleAxis(12, Vec3(0, 1, 0));
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(glm::abs(glm::dot(b->bikeSetting.bikeSteer->localRotation(), expected)), 1, 1e-5f);
}

TEST_F(BikeUnit, TheWheelieRisesOnlyUnderBoostAndIsClampedOnTheNextFrame) {
    b->speed = 60;
    b->shifting = true;
    b->update();
    // The rise in a frame is 30 × 0.02 = 0.6 divided by speed / 50: at 60 that is 0.6 / 1.2 = 0.5
    // degrees, so a faster bike lifts its nose more slowly.
    EXPECT_NEAR(b->Wheelie, 30 * 0.02f / (60.0f / 50), 1e-5f);
    for (int i = 0; i < 200; ++i)
        b->update();
    // The clamp to 40 comes before the rise within a frame, so the value may stand above 40 by one
    // frame's rise until the next update.
    EXPECT_LE(b->Wheelie, 40 + 30 * 0.02f);
    b->update();
    EXPECT_NEAR(deltaAngle(0, b->bikeSetting.MainBody->localEulerAngles().x), -40, 0.6f) << "the nose up";
    b->shifting = false;
    b->update();
    // Without boost the frame first clamps to 40 and then lowers by 2 × 30 × 0.02 × 1.3 = 1.56,
    // which leaves 38.44.
    EXPECT_NEAR(b->Wheelie, 40 - 2 * 30 * 0.02f * 1.3f, 1e-4f);
    b->crash = true;
    b->update();
    EXPECT_EQ(b->Wheelie, 0);
    EXPECT_EQ(b->bikeSetting.MainBody->localRotation(), Quat(1, 0, 0, 0)) << "a crashed bike shows straight";
}

// A roll within 90 degrees of upright is taken back to 0, and one nearer to upside down goes to
// 180. So 89 gives 0 and 91 gives 180, while 340 is 20 degrees the other way and gives 0.
struct RollCase {
    float roll, after, flip;
};

class Upright : public BikeUnit, public ::testing::WithParamInterface<RollCase> {};

TEST_P(Upright, RollIsRemoved) {
    // The heading of 40 is there to show that the correction removes the roll alone and does not
    // reset the whole rotation.
    body->moveRotation(quatFromEuler({0, 40, GetParam().roll}));
    b->update();
    EXPECT_EQ(b->flipRotate, GetParam().flip);
    EXPECT_NEAR(std::fabs(deltaAngle(eulerFromQuat(body->rotation()).z, GetParam().after)), 0, 0.01f);
    EXPECT_NEAR(eulerFromQuat(body->rotation()).y, 40, 0.01f) << "the heading is kept";
    b->update(); // a frame without a physics step corrects nothing twice
    EXPECT_NEAR(std::fabs(deltaAngle(eulerFromQuat(body->rotation()).z, GetParam().after)), 0, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Bike, Upright,
                         ::testing::Values(RollCase{20, 0, 0}, RollCase{340, 0, 0}, RollCase{89, 0, 0},
                                           RollCase{91, 180, 180}, RollCase{150, 180, 180},
                                           RollCase{269, 180, 180}));

TEST_F(BikeUnit, ACollisionPlaysTheCrashSound) {
    AudioSource& crash = *b->bikeSounds.lowCrash;
    EXPECT_FALSE(crash.isPlaying());
    GameObject& box = rt->createObject("Crate");
    // The crate starts a metre above the bike's origin. In the 30 steps, 0.6 s, free fall covers
    // about 1.77 m, so it has time to hit.
    box.setLocalPosition(b->gameObject().position() + Vec3(0, 1.0f, 0.15f));
    box.addComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    box.addComponent<RigidBody>().setMass(5);
    steps(30);
    EXPECT_TRUE(crash.isPlaying());
}

// A NaN or an infinity from the settings or the input never reaches the wheels or the body.
struct NotFiniteCase {
    const char* name;
    std::function<void(BikeControl&)> spoil;
    const char* field; // named by the log line
};

class NotFinite : public BikeUnit, public ::testing::WithParamInterface<NotFiniteCase> {};

TEST_P(NotFinite, StaysOutOfTheWheelsAndTheBody) {
    log::Capture logs;
    b->currentGear = 2;
    b->accel = 1;
    setSpeed(60);
    GetParam().spoil(*b);
    for (int i = 0; i < 5; ++i) {
        // Restores full throttle on each pass but leaves a NaN as it is, so the throttle case
        // reaches the drive step with its bad value instead of having it overwritten here.
        b->accel = std::isfinite(b->accel) ? 1.0f : b->accel;
        drive();
        for (WheelCollider* c : {&front(), &rear()}) {
            EXPECT_TRUE(std::isfinite(c->motorTorque) && std::isfinite(c->brakeTorque) &&
                        std::isfinite(c->steerAngle) && std::isfinite(c->forwardFriction.stiffness) &&
                        std::isfinite(c->sidewaysFriction.stiffness))
                << GetParam().name;
        }
        EXPECT_TRUE(std::isfinite(b->motorRPM) && std::isfinite(b->wantedRPM) && std::isfinite(b->slip))
            << GetParam().name;
    }
    steps(20);
    const Vec3 p = body->position(), c = body->worldCenterOfMass();
    // A NaN or an infinity in one term makes the whole sum not finite, so one test covers all six
    // coordinates.
    EXPECT_TRUE(std::isfinite(p.x + p.y + p.z + c.x + c.y + c.z)) << GetParam().name;
    // The bad setting may be met again in each of the steps above, yet the log must name the field
    // exactly once and not fill up with repeats.
    EXPECT_EQ(
        logs.countContaining(std::string("BikeControl ") + GetParam().field + " was not a finite number"), 1)
        << GetParam().name << ": one line";
}

INSTANTIATE_TEST_SUITE_P(
    Bike, NotFinite,
    ::testing::Values(
        NotFiniteCase{"throttle", [](BikeControl& b) { b.accel = std::numeric_limits<float>::quiet_NaN(); },
                      "accel"},
        NotFiniteCase{"efficiency_table",
                      [](BikeControl& b) {
                          // Filling the whole table makes the case independent of which band the
                          // engine speed happens to pick.
                          std::fill(b.efficiencyTable.begin(), b.efficiencyTable.end(),
                                    std::numeric_limits<float>::quiet_NaN());
                      },
                      "motor torque"},
        NotFiniteCase{"brake_power",
                      [](BikeControl& b) {
                          b.bikeSetting.brakePower = std::numeric_limits<float>::infinity();
                          // The brake must be held, because the infinite brake power reaches the
                          // wheels only when a brake is applied.
                          b.brake = true;
                      },
                      "brake torque"},
        NotFiniteCase{"zero_slip",
                      [](BikeControl& b) {
                          // With the slip and its target both 0 the slip stays at 0, and the rear
                          // stiffness, 1 / slip, would become infinite.
                          b.slip = 0;
                          b.bikeSetting.slipBrake = 0;
                          b.brake = true; // hand brake with throttle: the rear heads for slipBrake
                      },
                      "tyre stiffness"},
        NotFiniteCase{
            "centre_of_mass",
            [](BikeControl& b) { b.bikeSetting.shiftCentre.y = std::numeric_limits<float>::quiet_NaN(); },
            "bikeSetting.shiftCentre"},
        NotFiniteCase{"engine_speed",
                      [](BikeControl& b) { b.motorRPM = std::numeric_limits<float>::quiet_NaN(); },
                      "motorRPM"}),
    [](const auto& info) { return std::string(info.param.name); });
