// Keeping the bike on the level's road, with the game's own hooks and a real road: the reset that stands a
// turned-round bike on the road with no launch, slides and U-turns that stay on the ground, and a bike
// ridden off the map put back on the road. Each shipped bike, ridden from the keyboard.
#include "bike_rig.h"

#include "engine/render/render_classes.h"
#include "game/register.h"
#include "game/track/road_classes.h"
#include "game/track/road_spline.h"

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

struct BikeOnRoad : BikeRig, ::testing::WithParamInterface<const char*> {
    RoadSpline* spline = nullptr;
    BikeCamera* cam = nullptr;
    BikeControl* b = nullptr;
    void SetUp() override {
        BikeRig::SetUp();
        registerRenderClasses();
        registerRoadClasses();
        wireGameHooks();
        flatRoad(); // the ground under and around the road
        rt->beginBatch();
        GameObject& road = rt->createObject("Road");
        road.setTag("street");
        spline = &road.addComponent<RoadSpline>();
        spline->points = {{{0, 0.02f, -20}}, {{0, 0.02f, 500}}, {{0, 0.02f, 1000}}};
        rt->endBatch();
        b = &bike(GetParam());
        GameObject& o = rt->createObject("Main Camera");
        cam = &o.addComponent<BikeCamera>();
        cam->target = &b->gameObject();
        cam->TargetRef = &rt->createObject("Start");
        steps(25);
    }
    void TearDown() override {
        BikeRig::TearDown();
        gameHooks() = {};
    }
    float height() const { return b->gameObject().position().y - 0.8f; } // above its standing height
    // Steps while tracking the highest the bike rose above its standing height.
    float stepsTracking(int n) {
        float highest = -1e9f;
        for (int i = 0; i < n; ++i) {
            steps(1);
            highest = std::max(highest, height());
        }
        return highest;
    }
};

TEST_P(BikeOnRoad, TheRealRoadHookGivesThePlaceOnTheRoadFacingAlongIt) {
    const std::optional<RoadPose> pose = gameHooks().roadPoseNear(*rt, {9, 3, 250});
    ASSERT_TRUE(pose);
    const float lanes = spline->shape.width / 2 - 1;
    EXPECT_NEAR(pose->position.x, lanes, 0.05f) << "kept within the lanes";
    EXPECT_NEAR(pose->position.z, 250, 0.5f);
    EXPECT_NEAR(pose->position.y, 0.02f, 0.05f) << "on the surface";
    EXPECT_NEAR(glm::dot(pose->rotation * Vec3(0, 0, 1), Vec3(0, 0, 1)), 1, 1e-3f) << "facing along it";
}

TEST_P(BikeOnRoad, AHandBrakeSlideStaysOnTheGround) {
    key("up", true);
    stepUntil(10, [&] { return b->speed >= 60; });
    axis(AxisName::Horizontal, 0.6f);
    key("space", true);
    const float highest = stepsTracking(150);
    EXPECT_LT(highest, 1.0f);
}

TEST_P(BikeOnRoad, AUTurnAndItsResetStayOnTheGround) {
    key("up", true);
    stepUntil(10, [&] { return b->speed >= 30; });
    key("up", false);
    axis(AxisName::Vertical, 0.3f);
    axis(AxisName::Horizontal, 1);
    const float highest = stepsTracking(400); // round and round: faced away for more than 2 s
    EXPECT_LT(highest, 1.0f) << "the reset launches nothing";
    EXPECT_GT(cam->restTime, 0) << "it was reset";
}

TEST_P(BikeOnRoad, RiddenOffTheMapItIsBackOnTheRoadWithinTwoSeconds) {
    b->gameObject().setPosition({300, 5, 120}); // past the edge of the level's ground
    int n = 0;
    const auto onRoad = [&] {
        const Vec3 p = b->gameObject().position();
        return std::fabs(p.x) < spline->shape.width / 2 && p.y > 0 && p.y < 2;
    };
    while (n < 150 && !onRoad()) {
        steps(1);
        ++n;
    }
    EXPECT_LT(n * Runtime::kPhysicsStep, 2.0f);
    EXPECT_NEAR(b->gameObject().position().z, 120, 1) << "at the nearest road point";
    EXPECT_LT(stepsTracking(50), 0.2f) << "and settles on it";
}

// Down from a jump on its back or on its tail against a rail, the wheels turn in the air and no input helps.
TEST_P(BikeOnRoad, ABikeStoppedOnItsBackOrItsEndIsStoodUpAgain) {
    const std::pair<const char*, Vec3> poses[] = {{"on its back", {0, 0, 180}}, {"on its tail", {-80, 0, 0}}};
    for (const auto& [what, euler] : poses) {
        SCOPED_TRACE(what);
        steps(150); // past the last reset's lock-out
        GameObject& o = b->gameObject();
        o.setPosition({0, 1.2f, 100});
        o.setRotation(quatFromEuler(euler));
        RigidBody& body = *o.getComponent<RigidBody>();
        body.setVelocity(Vec3(0));
        body.setAngularVelocity(Vec3(0));
        const uint32_t free = body.constraints();
        // held where it came down, as a rail would hold it
        body.setConstraints(physics::kFreezeRotation | physics::kFreezePositionX | physics::kFreezePositionZ);
        int n = 0;
        while (n < 300 && glm::dot(o.up(), Vec3(0, 1, 0)) < 0.9f) {
            steps(1);
            ++n;
        }
        body.setConstraints(free);
        EXPECT_LT(n * Runtime::kPhysicsStep, 3.0f) << "stood up";
        EXPECT_LT(stepsTracking(50), 0.5f) << "without a launch";
    }
}

INSTANTIATE_TEST_SUITE_P(Bikes, BikeOnRoad, ::testing::Values("bike_1", "bike_2", "bike_3"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });
