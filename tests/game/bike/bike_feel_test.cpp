// How each of the three shipped bikes rides on the rig, from the keyboard with automatic gears: launch and
// top speed with a gripping rear tyre, throttle that never costs acceleration, a boost that pushes, brakes,
// the 90° bend, and grass against tarmac. The dearer bikes are measurably better. TG_VERBOSE=1 prints the
// figures (docs/physics.md keeps them).
#include "ride_course.h"

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

struct BikeSpec {
    const char* prefab;
    float max0to100; // s
    float top;       // shown speed on the flat, its LimitForwardSpeed
};
const BikeSpec kBikes[] = {{"bike_1", 6.0f, 180}, {"bike_2", 5.4f, 200}, {"bike_3", 4.9f, 220}};

} // namespace

struct BikeFeel : BikeRig, ::testing::WithParamInterface<BikeSpec> {
    void SetUp() override {
        BikeRig::SetUp();
        flatRoad();
    }
    // A bike of this test's kind standing at x (the grass field starts at x = 250), settled on its
    // springs, its inputs written by the test.
    BikeControl& place(float x) {
        BikeControl& b = bike(GetParam().prefab, {x, 0.8f, 0});
        b.controlMode = ControlMode::none;
        b.activeControl = true;
        return b;
    }
    static RigidBody& body(BikeControl& b) { return *b.myRigidbody; }
    // Forward slip of the rear tyre from its spin and the ground speed: > 0 spinning.
    static float rearSlip(BikeControl& b) {
        const WheelCollider& rear = *b.wheels[1].collider;
        const float surface = rear.rpm() * 2 * kPi / 60 * rear.radius;
        const float ground = glm::dot(body(b).velocity(), b.gameObject().forward());
        return (surface - ground) / std::max(ground, 1.0f);
    }
    // Steps for `seconds` with these throttles held (one per bike; 1 is full).
    void hold(std::initializer_list<std::pair<BikeControl*, float>> throttles, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Runtime::kPhysicsStep); ++i) {
            for (auto [b, throttle] : throttles)
                b->accel = throttle;
            steps(1);
        }
    }
};

TEST_P(BikeFeel, FullThrottleGripsClimbsEveryGearAndReachesItsTopSpeed) {
    BikeControl& b = place(0);
    steps(25);
    float worstSlip = 0, t100 = -1;
    float lowest[6] = {1e9f, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f}, highest[6] = {};
    bool limiter = false;
    for (int i = 0; i < 35 * 50; ++i) {
        b.accel = 1;
        steps(1);
        if (glm::length(body(b).velocity()) > 5) worstSlip = std::max(worstSlip, rearSlip(b));
        if (t100 < 0 && b.speed >= 100) t100 = float(i + 1) * Runtime::kPhysicsStep;
        const int g = std::clamp(b.currentGear, 0, 5);
        if (b.speed > 15) {
            lowest[g] = std::min(lowest[g], b.motorRPM);
            highest[g] = std::max(highest[g], b.motorRPM);
        }
        limiter = limiter || b.motorRPM >= 5200;
    }
    figure("seconds from 0 to 100", t100);
    figure("top speed", b.speed);
    figure("largest rear slip above 5 m/s", worstSlip);
    EXPECT_GT(t100, 0);
    EXPECT_LT(t100, GetParam().max0to100);
    EXPECT_NEAR(b.speed, GetParam().top, 3.0f);
    EXPECT_LT(worstSlip, b.wheels[1].collider->forwardFriction.extremumSlip) << "the rear tyre grips";
    EXPECT_FALSE(limiter) << "the engine never sits on the limiter";
    for (int g = 2; g <= 4; ++g) {
        EXPECT_GT(highest[g] - lowest[g], 250) << "gear " << g << ": the engine climbs through it";
        EXPECT_GT(highest[g], b.bikeSetting.shiftUpRPM) << "gear " << g << " is ridden to its shift point";
    }
}

// The engine is geared to the road: at each up-shift at full throttle it falls to what the road speed and
// the new ratio give once the clutch has bitten, so the pitch drops audibly, and it climbs again from there.
TEST_P(BikeFeel, EachUpShiftDropsTheEngineToTheRoadSpeedOfTheNextGear) {
    BikeControl& b = place(0);
    steps(25);
    const WheelCollider& rear = *b.wheels[1].collider;
    // The engine speed the road turns through this ratio.
    auto geared = [&](float ratio) {
        const float ground = glm::dot(body(b).velocity(), b.gameObject().forward());
        return std::fabs(ground / rear.radius * 60 / (2 * kPi) * ratio);
    };
    struct Shift {
        int to;
        float before, roadBefore, after, roadAfter;
    };
    std::vector<Shift> shifts;
    const int bite = static_cast<int>(0.2f / Runtime::kPhysicsStep);
    Shift pending{};
    int wait = 0;
    for (int i = 0; i < 20 * 50 && shifts.size() < 4; ++i) {
        const int gear = b.currentGear;
        const float rpm = b.motorRPM, road = geared(b.gearRatio());
        b.accel = 1;
        steps(1);
        if (gear >= 1 && b.currentGear == gear + 1) {
            pending = {b.currentGear, rpm, road, 0, 0};
            wait = bite;
        } else if (wait > 0 && --wait == 0) {
            pending.after = b.motorRPM;
            pending.roadAfter = geared(b.gearRatio());
            shifts.push_back(pending);
        }
    }
    ASSERT_EQ(shifts.size(), 4u) << "up through every gear";
    for (const Shift& s : shifts) {
        const std::string into = "into gear " + std::to_string(s.to);
        SCOPED_TRACE(into);
        figure((into + ": rpm before").c_str(), s.before);
        figure((into + ": rpm 0.2 s after").c_str(), s.after);
        EXPECT_NEAR(s.before, s.roadBefore, 0.1f * s.roadBefore) << "the engine turns with the road";
        EXPECT_NEAR(s.after, s.roadAfter, 0.1f * s.roadAfter) << "through the new ratio after the shift";
        EXPECT_LT(s.after, 0.85f * s.before) << "a drop that is heard";
    }
}

TEST_P(BikeFeel, MoreThrottleNeverMeansLessAcceleration) {
    BikeControl& quarter = place(0);
    BikeControl& half = place(8);
    BikeControl& full = place(16);
    steps(25);
    for (int second = 1; second <= 12; ++second) {
        hold({{&quarter, 0.25f}, {&half, 0.5f}, {&full, 1}}, 1);
        EXPECT_GE(half.speed, quarter.speed - 0.5f) << second << " s";
        EXPECT_GE(full.speed, half.speed - 0.5f) << second << " s";
    }
    figure("speed after 12 s at a quarter throttle", quarter.speed);
    figure("speed after 12 s at full throttle", full.speed);
    EXPECT_GT(full.speed, quarter.speed + 5) << "full throttle is ahead";
}

// From 60 on the same road, one holds the boost key for 3 s and the other does not.
TEST_P(BikeFeel, BoostFromSixtyPullsClearlyAhead) {
    BikeControl& plain = place(0);
    BikeControl& boosted = place(8);
    steps(25);
    for (int i = 0; i < 1500 && (plain.speed < 60 || boosted.speed < 60); ++i) {
        plain.accel = plain.speed < 60 ? 1.0f : 0.2f;
        boosted.accel = boosted.speed < 60 ? 1.0f : 0.2f;
        steps(1);
    }
    // Both at 60: line them up again side by side.
    const float startZ = body(plain).position().z;
    boosted.gameObject().setPosition({8, body(boosted).position().y, startZ});
    body(boosted).setVelocity(body(plain).velocity());
    const float v0 = plain.speed;
    float worstSlip = 0;
    for (int i = 0; i < 150; ++i) {
        boosted.shift = true;
        hold({{&plain, 1}, {&boosted, 1}}, Runtime::kPhysicsStep);
        worstSlip = std::max(worstSlip, rearSlip(boosted));
    }
    const float ahead = body(boosted).position().z - body(plain).position().z;
    figure("speed after 3 s from 60 without boost", plain.speed);
    figure("speed after 3 s from 60 with boost", boosted.speed);
    figure("boosted bike ahead after 3 s, m", ahead);
    EXPECT_GT(plain.speed, v0) << "both accelerate";
    EXPECT_GT(boosted.speed, plain.speed + 8) << "the boost pushes";
    EXPECT_GT(ahead, 4.0f);
    EXPECT_LT(worstSlip, boosted.wheels[1].collider->forwardFriction.extremumSlip) << "and still grips";
    EXPECT_LT(boosted.powerShift, 100) << "and it used the reserve";
}

TEST_P(BikeFeel, BrakesStopItFrom100WithinFiveSeconds) {
    BikeControl& b = place(0);
    steps(25);
    for (int i = 0; i < 1000 && b.speed < 100; ++i)
        hold({{&b, 1}}, Runtime::kPhysicsStep);
    ASSERT_GE(b.speed, 100);
    int n = 0;
    for (; n < 600 && b.speed >= 1; ++n)
        hold({{&b, -1}}, Runtime::kPhysicsStep);
    figure("seconds from 100 to a stop", float(n) * Runtime::kPhysicsStep);
    EXPECT_LT(float(n) * Runtime::kPhysicsStep, 5.0f);
    EXPECT_NEAR(body(b).position().x, 0, 0.1f) << "straight under braking";
}

TEST_P(BikeFeel, TakesTheNinetyDegreeBendAtSixty) {
    // Ridden from the keyboard: the plain rider steers and holds 60 with the axes.
    BikeControl& b = place(0);
    b.controlMode = ControlMode::simple;
    steps(25);
    const BendRun run = rideTheBend(*this, b);
    figure("largest distance from the centre line in the bend, m", run.worst);
    ASSERT_TRUE(run.done) << "came out of the bend";
    EXPECT_LT(run.worst, 5.0f);
    EXPECT_GT(run.slowest, 55.0f);
}

TEST_P(BikeFeel, GrassIsClearlySlowerThanTarmac) {
    float grip = 1, rolling = 0;
    shippedGrass(grip, rolling);
    field("grass", grip, rolling);
    BikeControl& tarmac = place(0);
    BikeControl& grass = place(300);
    steps(25);
    hold({{&tarmac, 1}, {&grass, 1}}, 30);
    figure("top speed on tarmac", tarmac.speed);
    figure("top speed on grass", grass.speed);
    EXPECT_LT(grass.speed, 0.7f * tarmac.speed);
    EXPECT_GT(grass.speed, 30) << "slower, not stuck";
}

INSTANTIATE_TEST_SUITE_P(Bikes, BikeFeel, ::testing::ValuesIn(kBikes),
                         [](const ::testing::TestParamInfo<BikeSpec>& p) {
                             return std::string(p.param.prefab);
                         });

// Each dearer bike is quicker off the line and faster at the top than the one before.
TEST_F(BikeRig, EachDearerBikeIsFasterThanTheOneBefore) {
    flatRoad();
    std::vector<BikeControl*> bikes;
    for (int i = 0; i < 3; ++i) {
        bikes.push_back(&bike(kBikes[i].prefab, {8.0f * float(i), 0.8f, 0}));
        bikes.back()->controlMode = ControlMode::none;
        bikes.back()->activeControl = true;
    }
    steps(25);
    std::vector<float> at6(3), at30(3);
    for (int i = 0; i < 30 * 50; ++i) {
        for (BikeControl* b : bikes)
            b->accel = 1;
        steps(1);
        if (i == 6 * 50 - 1)
            for (int k = 0; k < 3; ++k)
                at6[size_t(k)] = bikes[size_t(k)]->speed;
    }
    for (int k = 0; k < 3; ++k)
        at30[size_t(k)] = bikes[size_t(k)]->speed;
    for (size_t k = 1; k < 3; ++k) {
        EXPECT_GT(at6[k], at6[k - 1] + 4) << kBikes[k].prefab << " after 6 s";
        EXPECT_GT(at30[k], at30[k - 1] + 10) << kBikes[k].prefab << " at the top";
    }
}
