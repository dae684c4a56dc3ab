// The autopilot on the bike rig: the shipped bike_1 on a short road with one bend, ridden only through the
// input axes it queues. TG_VERBOSE=1 prints the figures.
#include "../bike/bike_rig.h"
#include "engine/render/render_classes.h"
#include "game/autopilot/autopilot.h"
#include "game/track/road_classes.h"
#include "game/track/road_spline.h"

#include <cmath>
#include <cstdio>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

// A 50 m straight along +z, a 90° bend of radius 40 m to one side (+1 right, −1 left), then 60 m straight.
std::vector<RoadPoint> bendPoints(float side) {
    std::vector<RoadPoint> points{{{0, 0, -10}}, {{0, 0, 40}}};
    const float r = 40;
    for (float deg : {22.5f, 45.0f, 67.5f, 90.0f}) {
        const float a = deg * kDeg2Rad;
        points.push_back({{side * (r - r * std::cos(a)), 0, 40 + r * std::sin(a)}});
    }
    points.push_back({{side * 80, 0, 80}});
    points.push_back({{side * 120, 0, 80}});
    return points;
}

} // namespace

struct AutopilotRide : BikeRig, ::testing::WithParamInterface<float> {
    RoadSpline* spline = nullptr;
    Autopilot* pilot = nullptr;
    void SetUp() override {
        BikeRig::SetUp();
        registerRenderClasses();
        registerRoadClasses();
        rt->beginBatch(); // the road wakes (and builds) with its points set
        GameObject& roadObject = rt->createObject("Road");
        roadObject.setTag("street");
        spline = &roadObject.addComponent<RoadSpline>();
        spline->points = bendPoints(GetParam());
        rt->endBatch();
        pilot = &rt->addService(std::make_unique<Autopilot>());
    }
};

TEST_P(AutopilotRide, KeepsTheBikeOnTheRoadThroughTheBend) {
    BikeControl& b = bike();
    b.gameObject().setTag("Mypalyer");
    steps(25);
    b.activeControl = true;
    const float halfWidth = spline->shape.width / 2;
    const float end = spline->totalLength() - 15;
    float worst = 0, top = 0;
    float along = 0;
    const float took = stepUntil(40, [&] {
        const RoadNearest n = spline->nearestPoint(b.gameObject().position());
        along = n.distance;
        worst = std::max(worst, std::abs(n.lateral));
        top = std::max(top, b.speed);
        return along >= end || std::abs(n.lateral) > halfWidth;
    });
    if (getenv("TG_VERBOSE"))
        std::printf("    side %+.0f: %.1f s, worst off-centre %.2f m, top speed %.0f\n", GetParam(), took,
                    worst, top);
    EXPECT_TRUE(pilot->last().riding);
    EXPECT_LT(worst, halfWidth) << "left the road at " << along << " m of " << spline->totalLength();
    EXPECT_GE(along, end) << "did not get through the bend in " << took << " s";
    EXPECT_GT(top, 30) << "the autopilot should have used the throttle";
}

INSTANTIATE_TEST_SUITE_P(BothWays, AutopilotRide, ::testing::Values(1.0f, -1.0f),
                         [](const auto& info) { return info.param > 0 ? "RightBend" : "LeftBend"; });

// Without a bike or a road it sends nothing and says so.
TEST(AutopilotScene, IdlesWithoutBikeOrRoad) {
    Runtime rt;
    auto& input = rt.addService(std::make_unique<InputService>());
    auto& pilot = rt.addService(std::make_unique<Autopilot>());
    rt.frame(1.0f / 60);
    rt.frame(1.0f / 60);
    EXPECT_FALSE(pilot.last().riding);
    EXPECT_EQ(input.state().getAxis("Vertical"), 0.0f);
}
