// The road: its centre-line queries, and the mesh and collider it builds (width, banking, closed loops,
// rails), checked by casting rays at it as a wheel would.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_service.h"
#include "engine/render/render_components.h"
#include "game/track/road_classes.h"
#include "game/track/road_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tg;
using namespace tg::game;

namespace {

std::vector<RoadPoint> straight(float length, float bank = 0) {
    return {{{0, 0, 0}, bank}, {{0, 0, length / 2}, bank}, {{0, 0, length}, bank}};
}

// Points on a circle of the given radius around the origin, running clockwise seen from above (a right-hand
// bend all the way round), starting at (0, 0, radius) heading +x.
std::vector<RoadPoint> circle(float radius, int count) {
    std::vector<RoadPoint> out;
    for (int i = 0; i < count; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(count);
        out.push_back({{radius * std::sin(a), 0, radius * std::cos(a)}, 0});
    }
    return out;
}

struct RoadScene : ::testing::Test {
    Runtime rt;
    PhysicsService& physics = rt.addService(std::make_unique<PhysicsService>());

    void SetUp() override {
        log::setStderr(false);
        registerRoadClasses();
    }
    void TearDown() override { log::setStderr(true); }

    // Made hidden and shown once set up, as a scene file's road wakes with its fields already read.
    RoadSpline& road(std::vector<RoadPoint> points, bool closed = false, bool rails = false) {
        GameObject& o = rt.createObject("Road");
        o.setActive(false);
        auto& r = o.addComponent<RoadSpline>();
        r.points = std::move(points);
        r.closed = closed;
        r.shape.rails = rails;
        o.setActive(true);
        return r;
    }
    // Height of whatever solid is below (x, z), or NaN.
    float groundAt(float x, float z, Vec3* normal = nullptr) {
        auto hit = physics.raycast({x, 50, z}, {0, -1, 0}, 100, physics::kAllLayers, false);
        if (!hit) return std::nanf("");
        if (normal) *normal = hit->normal;
        return hit->point.y;
    }
};

TEST(RoadCurveQueries, StraightRoadMeasuresAndPointsAlongItself) {
    RoadCurve c(straight(100), false);
    EXPECT_NEAR(c.length(), 100, 0.01f);
    EXPECT_NEAR(glm::length(c.positionAt(40) - Vec3(0, 0, 40)), 0, 0.01f);
    EXPECT_NEAR(glm::length(c.tangentAt(40) - Vec3(0, 0, 1)), 0, 1e-3f);
    EXPECT_NEAR(c.curvatureAt(40), 0, 1e-4f);
    RoadNearest n = c.nearest({-3, 1, 62});
    EXPECT_NEAR(n.distance, 62, 0.01f);
    EXPECT_NEAR(n.lateral, -3, 0.01f); // left of the centre line
    EXPECT_NEAR(n.gap, std::sqrt(10.0f), 0.01f);
    // Past the end of an open road the nearest place is its end.
    EXPECT_NEAR(c.nearest({0, 0, 130}).distance, 100, 0.01f);
}

TEST(RoadCurveQueries, NearestFindsTheCloserLegOfAHairpinFromAnywhere) {
    // Two long legs 12 m apart joined by a tight turn, and a loop back: from any point, some other part of
    // the road may lie far along the curve but close in space.
    RoadCurve c({{{0, 0, 0}, 0},
                 {{0, 0, 150}, 0},
                 {{6, 0, 160}, 0},
                 {{12, 0, 150}, 0},
                 {{12, 0, 0}, 0},
                 {{40, 3, -20}, 0},
                 {{60, 0, 80}, 0}},
                false);
    std::vector<Vec3> along;
    for (float d = 0; d <= c.length(); d += 0.05f)
        along.push_back(c.positionAt(d));
    for (float x = -10; x <= 70; x += 1.5f)
        for (float z = -30; z <= 170; z += 2.5f) {
            const Vec3 p{x, 1, z};
            float closest = std::numeric_limits<float>::max();
            for (const Vec3& q : along)
                closest = std::min(closest, glm::length(q - p));
            // Far off the road, or inside the tip of the turn, the answer is rougher; nobody rides there.
            if (closest > 6 || z > 145) continue;
            EXPECT_NEAR(c.nearest(p).gap, closest, 0.02f) << "from " << x << ", " << z;
        }
}

TEST(RoadCurveQueries, CircleHasTheCurvatureOfItsRadiusAndSignedSides) {
    const float radius = 50;
    // A spline through points on a circle bends a little more at its points than between them; with 32
    // points that stays within a few percent.
    RoadCurve c(circle(radius, 32), true);
    EXPECT_NEAR(c.length(), 2 * kPi * radius, 2 * kPi * radius * 0.01f);
    for (float d : {0.0f, 40.0f, 150.0f, 300.0f})
        EXPECT_NEAR(c.curvatureAt(d), 1 / radius, 0.05f / radius) << "at " << d; // bends right: positive

    // A point outside a right-hand bend lies to the left; inside, to the right.
    float a = kPi / 3;
    RoadNearest outside = c.nearest({(radius + 5) * std::sin(a), 0, (radius + 5) * std::cos(a)});
    EXPECT_NEAR(outside.lateral, -5, 0.1f);
    EXPECT_NEAR(outside.gap, 5, 0.1f);
    EXPECT_NEAR(outside.distance, c.length() / 6, 1.0f);
    RoadNearest inside = c.nearest({(radius - 4) * std::sin(a), 0, (radius - 4) * std::cos(a)});
    EXPECT_NEAR(inside.lateral, 4, 0.1f);

    // Just before the start of a closed road the nearest place is near its end, not its start.
    RoadNearest seam = c.nearest({-1.0f, 0, radius});
    EXPECT_NEAR(seam.distance, c.length() - 1.0f, 0.1f);
}

TEST(RoadCurveQueries, BendTableFollowsTheCurvatureAndWrapsOrClampsLikeIt) {
    struct Case {
        const char* name;
        RoadCurve curve;
    };
    const Case cases[] = {
        {"open S-bend", RoadCurve({{{0, 0, 0}, 0},
                                   {{0, 0, 50}, 0},
                                   {{-30, 0, 90}, 0},
                                   {{-80, 0, 100}, 0},
                                   {{-90, 0, 140}, 0},
                                   {{-60, 0, 170}, 0}},
                                  false)},
        // Starts in a bend, so wrapping past its ends reads a different curvature than clamping would.
        {"closed loop", RoadCurve({{{20, 0, 80}, 0},
                                   {{40, 0, 60}, 0},
                                   {{40, 0, 0}, 0},
                                   {{20, 0, -20}, 0},
                                   {{0, 0, 0}, 0},
                                   {{0, 0, 60}, 0}},
                                  true)},
    };
    for (const Case& c : cases) {
        const RoadBends bends(c.curve);
        const float length = c.curve.length();
        float worst = 0;
        for (float d = 0; d <= length; d += 0.37f)
            worst = std::max(worst, std::abs(bends.at(d) - c.curve.curvatureAt(d)));
        EXPECT_LT(worst, 2e-3f) << c.name;
        // Past the ends: a closed road wraps round, an open one holds its end's value.
        const float past = c.curve.closed() ? c.curve.curvatureAt(25) : c.curve.curvatureAt(length);
        EXPECT_NEAR(bends.at(length + 25), past, 2e-3f) << c.name;
        const float before = c.curve.closed() ? c.curve.curvatureAt(length - 25) : c.curve.curvatureAt(0);
        EXPECT_NEAR(bends.at(-25), before, 2e-3f) << c.name;
        EXPECT_EQ(bends.at(std::numeric_limits<float>::quiet_NaN()), 0) << c.name;
    }
    EXPECT_EQ(RoadBends(RoadCurve({}, false)).at(3), 0) << "a road without length is straight";
}

TEST(RoadCurveQueries, LeftBendCurvesNegativeAndBankEasesBetweenPoints) {
    RoadCurve c({{{0, 0, 0}, 0}, {{0, 0, 50}, 0}, {{-30, 0, 90}, -10}, {{-80, 0, 100}, 10}}, false);
    EXPECT_LT(c.curvatureAt(c.pointDistance(2)), -1e-3f);
    EXPECT_FLOAT_EQ(c.bankAt(c.pointDistance(2)), -10);
    float mid = (c.pointDistance(2) + c.pointDistance(3)) / 2;
    EXPECT_NEAR(c.bankAt(mid), 0, 1e-3f);
    EXPECT_FLOAT_EQ(c.bankAt(0), 0);
}

TEST_F(RoadScene, SurfaceIsAsWideAsTheRoadAndFacesUp) {
    RoadSpline& r = road(straight(60));
    r.shape.width = 8;
    r.rebuild();
    auto* renderer = r.gameObject().getComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->hasRuntimeMesh());
    EXPECT_EQ(validateMesh(renderer->meshData()), "");
    EXPECT_TRUE(renderer->vertexColors);

    Vec3 normal(0.0f);
    EXPECT_NEAR(groundAt(0, 30, &normal), 0, 1e-3f);
    EXPECT_GT(normal.y, 0.999f);
    EXPECT_NEAR(groundAt(3.9f, 30), 0, 1e-3f);
    EXPECT_NEAR(groundAt(-3.9f, 30), 0, 1e-3f);
    EXPECT_TRUE(std::isnan(groundAt(4.1f, 30)));
    EXPECT_TRUE(std::isnan(groundAt(-4.1f, 30)));

    // Painted stripes: the edges are the edge colour, the middle (a lane line's gap or asphalt) is not.
    const MeshData& m = renderer->meshData();
    int edgeVertices = 0;
    for (size_t i = 0; i < m.vertices.size(); ++i)
        if (std::abs(std::abs(m.vertices[i].x) - 4) < 1e-3f && m.vertices[i].y > -0.01f)
            edgeVertices += m.colors[i] == r.shape.edgeColor ? 1 : 0;
    EXPECT_GT(edgeVertices, 0);
}

TEST_F(RoadScene, PositiveBankLowersTheLeftEdge) {
    const float bank = 10;
    road(straight(60, bank));
    Vec3 normal(0.0f);
    float left = groundAt(-3, 30), right = groundAt(3, 30, &normal);
    EXPECT_NEAR(right - left, 6 * std::tan(bank * kDeg2Rad), 0.02f);
    EXPECT_NEAR(groundAt(0, 30), 0, 1e-3f); // it turns about the centre line
    EXPECT_NEAR(normal.x, -std::sin(bank * kDeg2Rad), 1e-3f);
}

TEST_F(RoadScene, ClosedLoopJoinsItsEndToItsStart) {
    RoadSpline& r = road(circle(40, 12), true);
    auto* collider = r.gameObject().getComponent<MeshCollider>();
    ASSERT_NE(collider, nullptr);
    ASSERT_TRUE(collider->inWorld());
    // The surface strip of a closed road has as many quads as cross-sections: the last joins the first.
    RoadMeshes meshes = buildRoadMeshes(r.curve(), r.shape);
    EXPECT_EQ(meshes.colliderIndices.size(), static_cast<size_t>(meshes.crossSections) * 6);
    RoadMeshes open = buildRoadMeshes(RoadCurve(circle(40, 12), false), r.shape);
    EXPECT_EQ(open.colliderIndices.size(), static_cast<size_t>(open.crossSections - 1) * 6);

    // On the seam, just before and just after the start, the road is there.
    for (float x : {-0.6f, 0.0f, 0.6f})
        EXPECT_NEAR(groundAt(x, 40), 0, 0.02f) << "x " << x;
    EXPECT_NEAR(r.totalLength(), 2 * kPi * 40, 2 * kPi * 40 * 0.01f);
}

TEST_F(RoadScene, RailsStopWhatRunsAcrossTheRoad) {
    road(straight(60), false, true);
    auto wall = physics.raycast({0, 0.3f, 30}, {1, 0, 0}, 20, physics::kAllLayers, false);
    ASSERT_TRUE(wall);
    EXPECT_NEAR(wall->point.x, 4, 0.01f);
    EXPECT_TRUE(groundAt(4.1f, 30) > 0.6f); // the rail's top, outside the surface
}

TEST_F(RoadScene, NoRailsLetTheSameRayThrough) {
    road(straight(60));
    EXPECT_FALSE(physics.raycast({0, 0.3f, 30}, {1, 0, 0}, 20, physics::kAllLayers, false));
}

TEST_F(RoadScene, QueriesFollowTheObjectsPlace) {
    RoadSpline& r = road(straight(60));
    r.gameObject().setPosition({10, 2, 0});
    r.gameObject().setEulerAngles({0, 90, 0}); // now runs along +x
    EXPECT_NEAR(glm::length(r.positionAt(20) - Vec3(30, 2, 0)), 0, 0.01f);
    EXPECT_NEAR(glm::length(r.tangentAt(20) - Vec3(1, 0, 0)), 0, 1e-3f);
    RoadNearest n = r.nearestPoint({25, 2, 3}); // left of a road heading +x is +z
    EXPECT_NEAR(n.distance, 15, 0.01f);
    EXPECT_NEAR(n.lateral, -3, 0.01f);
    EXPECT_NEAR(glm::length(n.position - Vec3(25, 2, 0)), 0, 0.01f);
}

TEST_F(RoadScene, TooFewPointsBuildNothingAndSaySo) {
    log::Capture capture;
    RoadSpline& r = road({{{0, 0, 0}, 0}});
    EXPECT_EQ(capture.countContaining("component RoadSpline, field points"), 1);
    EXPECT_EQ(r.gameObject().getComponent<MeshCollider>(), nullptr);
    EXPECT_FLOAT_EQ(r.totalLength(), 0);
}

} // namespace
