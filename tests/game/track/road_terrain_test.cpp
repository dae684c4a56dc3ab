// The ground around a road: flat at road level under and beside it, its own hills further out, dips where
// asked; the scenery on it stays off the road, the same for the same seed.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_service.h"
#include "engine/render/render_components.h"
#include "game/track/road_classes.h"
#include "game/track/scenery.h"
#include "game/track/terrain.h"
#include "tests/game/track/ground_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tg;
using namespace tg::game;

namespace {

// A road that climbs, bends and banks: the ground has to follow all three.
RoadCurve hillyRoad() {
    return RoadCurve(
        {{{0, 0, -150}, 0}, {{0, 4, -60}, 0}, {{20, 10, 20}, -8}, {{60, 6, 90}, 6}, {{70, 0, 160}, 0}},
        false);
}

TerrainSettings hills() {
    TerrainSettings s;
    s.seed = 7;
    s.size = {400, 400};
    s.height = 15;
    s.featureSize = 80;
    return s;
}

TEST(TerrainField, GroundIsAtRoadLevelUnderAndBesideTheRoad) {
    RoadCurve road = hillyRoad();
    TerrainField field(hills(), {0, 0, 0});
    field.addRoad(road, Mat4(1.0f), 8);
    const float clearance = field.settings().roadClearance;
    for (float d = 0; d <= road.length(); d += 7.5f)
        for (float lateral : {-4.0f, -2.0f, 0.0f, 3.0f, 4.0f}) {
            RoadFrame f = road.frameAt(d);
            Vec3 p = f.position + f.right * lateral;
            EXPECT_NEAR(field.heightAt(p.x, p.z), p.y - clearance, 0.02f)
                << "d " << d << " lateral " << lateral;
        }
    // The verge beyond the edge carries on at the edge's height.
    RoadFrame f = road.frameAt(200);
    Vec3 edge = f.position + f.right * 4.0f;
    Vec3 verge = edge + glm::normalize(Vec3(f.right.x, 0, f.right.z)) * 2.5f;
    EXPECT_NEAR(field.heightAt(verge.x, verge.z), edge.y - clearance, 0.05f);
}

// Roads spread over a few kilometres are found through a grid of cells; roads tens of kilometres apart
// through a table of the cells in use. Both must find the same road the same way.
TEST(TerrainField, RoadsAreFoundAlikeHoweverFarApartTheyLie) {
    const RoadCurve near = hillyRoad();
    const RoadCurve faraway({{{40000, 0, 40000}, 0}, {{40000, 0, 40100}, 0}}, false);
    TerrainField gridded(hills(), {0, 0, 0});
    gridded.addRoad(near, Mat4(1.0f), 8);
    TerrainField spread(hills(), {0, 0, 0});
    spread.addRoad(near, Mat4(1.0f), 8);
    spread.addRoad(faraway, Mat4(1.0f), 8);
    int onRoad = 0;
    for (float x = -60; x <= 120; x += 3.7f)
        for (float z = -170; z <= 180; z += 4.3f) {
            ASSERT_EQ(gridded.heightAt(x, z), spread.heightAt(x, z)) << x << ", " << z;
            const float edge = gridded.roadEdgeDistance(x, z);
            ASSERT_EQ(edge, spread.roadEdgeDistance(x, z)) << x << ", " << z;
            onRoad += edge < 0;
        }
    EXPECT_GT(onRoad, 100) << "the walk crosses the road";
    EXPECT_LT(spread.roadEdgeDistance(40000, 40050), 0) << "the far road is found too";
    EXPECT_GT(gridded.roadEdgeDistance(40000, 40050), 1e6f);
}

TEST(TerrainField, FarFromTheRoadTheHillsAreTheirOwn) {
    TerrainField field(hills(), {0, 0, 0});
    field.addRoad(hillyRoad(), Mat4(1.0f), 8);
    float lowest = 1e9f, highest = -1e9f;
    for (float x = -190; x <= -100; x += 10)
        for (float z = -190; z <= 190; z += 10) {
            EXPECT_FLOAT_EQ(field.heightAt(x, z), field.naturalHeight(x, z));
            lowest = std::min(lowest, field.heightAt(x, z));
            highest = std::max(highest, field.heightAt(x, z));
        }
    EXPECT_GT(highest - lowest, 5.0f);
    EXPECT_LE(highest, 15.0f);
    EXPECT_GE(lowest, -15.0f);
}

TEST(TerrainField, DipLowersTheGroundButNotUnderTheRoad) {
    TerrainSettings s = hills();
    s.dips = {{{50, 0}, 60, 12}}; // reaches under the road
    TerrainField flat(hills(), {0, 0, 0});
    TerrainField dipped(s, {0, 0, 0});
    RoadCurve road({{{0, 0, -100}, 0}, {{0, 0, 100}, 0}}, false);
    flat.addRoad(road, Mat4(1.0f), 8);
    dipped.addRoad(road, Mat4(1.0f), 8);
    EXPECT_NEAR(dipped.heightAt(50, 0), flat.heightAt(50, 0) - 12, 0.01f);
    EXPECT_TRUE(dipped.inDip(0, 0));
    EXPECT_NEAR(dipped.heightAt(0, 0), -s.roadClearance, 0.01f);
    EXPECT_NEAR(dipped.heightAt(6, 0), -s.roadClearance, 0.01f);
}

TEST(TerrainField, AtACrossingTheFirstRoadKeepsItsEdgesCovered) {
    // The course climbs 10% through a level crossing road laid at its height at the crossing point.
    RoadCurve course({{{0, -10, -100}, 0}, {{0, 0, 0}, 0}, {{0, 10, 100}, 0}}, false);
    RoadCurve crossing({{{-80, -0.04f, 0}, 0}, {{80, -0.04f, 0}, 0}}, false);
    TerrainField field(hills(), {0, 0, 0});
    field.addRoad(course, Mat4(1.0f), 8);
    field.addRoad(crossing, Mat4(1.0f), 5);
    const float clearance = field.settings().roadClearance;
    // Beside the course's edge, 2 m up the slope from the crossing's centre line: nearer the crossing's
    // centre line than the course's, yet the ground must stay under the course's edge there.
    EXPECT_NEAR(field.heightAt(5, 2), 0.2f - clearance, 0.02f);
    // Along the crossing beyond the course's strip the crossing has the ground.
    EXPECT_NEAR(field.heightAt(40, 1), -0.04f - clearance, 0.02f);
}

TEST(TerrainField, SameSeedSameHillsOtherSeedOthers) {
    TerrainSettings a = hills(), b = hills();
    b.seed = 8;
    TerrainField one(a, {0, 0, 0}), again(a, {0, 0, 0}), other(b, {0, 0, 0});
    float differ = 0;
    for (float x = -150; x <= 150; x += 30) {
        EXPECT_FLOAT_EQ(one.heightAt(x, 42), again.heightAt(x, 42));
        differ = std::max(differ, std::abs(one.heightAt(x, 42) - other.heightAt(x, 42)));
    }
    EXPECT_GT(differ, 1.0f);
}

struct GroundScene : ::testing::Test {
    Runtime rt;
    PhysicsService& physics = rt.addService(std::make_unique<PhysicsService>());
    RoadSpline* road = nullptr;
    Terrain* terrain = nullptr;

    void SetUp() override {
        log::setStderr(false);
        registerRoadClasses();
        GameObject& r = rt.createObject("Road");
        r.setActive(false);
        road = &r.addComponent<RoadSpline>();
        road->points = hillyRoad().points();
        GameObject& t = rt.createObject("Ground");
        t.setActive(false);
        terrain = &t.addComponent<Terrain>();
        terrain->seed = 7;
        terrain->height = 15;
        terrain->featureSize = 80;
        terrain->roads = {Ref<RoadSpline>(road)};
        r.setActive(true);
        t.setActive(true);
    }
    void TearDown() override { log::setStderr(true); }
};

TEST_F(GroundScene, MeshVerticesOnTheRoadLieJustBelowIt) {
    auto* renderer = terrain->gameObject().getComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    const MeshData& mesh = renderer->meshData();
    EXPECT_EQ(validateMesh(mesh), "");
    int onRoad = 0;
    for (const Vec3& v : mesh.vertices) {
        RoadNearest n = road->nearestPoint(v);
        if (std::abs(n.lateral) > 3.5f || n.distance <= 0 || n.distance >= road->totalLength()) continue;
        float surface = road->curve().surfaceHeightAt(n.distance, n.lateral);
        // Just below; a little lower where the road sags between grid points.
        EXPECT_LE(v.y, surface - terrain->roadClearance + 0.01f);
        EXPECT_GE(v.y, surface - terrain->roadClearance - 0.5f);
        ++onRoad;
    }
    EXPECT_GT(onRoad, 20);
}

// The ground's own triangles, not only its corners, stay under the road: between grid points the road may sag
// below the straight line joining them.
TEST_F(GroundScene, NoGroundRisesThroughTheRoadBetweenItsGridPoints) {
    EXPECT_LT(game::testing::groundAboveRoad(*terrain, *road), 0)
        << "m the ground rises above the road somewhere";
}

TEST_F(GroundScene, GroundSteepnessIsAtLeastThatOfEveryEdgeOfItsMesh) {
    // The renderer leaves the ground out of the shadow map under a sun steeper than this.
    auto* renderer = terrain->gameObject().getComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    const MeshData& mesh = renderer->meshData();
    float steepestEdge = 0;
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
        const Vec3& a = mesh.vertices[mesh.triangles[t]];
        const Vec3& b = mesh.vertices[mesh.triangles[t % 3 == 2 ? t - 2 : t + 1]];
        steepestEdge = std::max(steepestEdge, std::abs(b.y - a.y) / glm::length(Vec2(b.x - a.x, b.z - a.z)));
    }
    EXPECT_GT(steepestEdge, 0.05f) << "hills";
    EXPECT_GE(renderer->groundSlope, steepestEdge * 0.999f);
    EXPECT_LT(renderer->groundSlope, steepestEdge * 2) << "no steeper than the mesh makes it";
}

TEST_F(GroundScene, WheelRayOnTheRoadMeetsTheRoadNotTheGround) {
    RoadFrame f = road->frameAt(120);
    auto hit = physics.raycast(f.position + Vec3(0, 3, 0), {0, -1, 0}, 10, physics::kAllLayers, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, &road->gameObject());
    auto beside = physics.raycast(f.position + f.right * 20.0f + Vec3(0, 40, 0), {0, -1, 0}, 100,
                                  physics::kAllLayers, false);
    ASSERT_TRUE(beside);
    EXPECT_EQ(beside->gameObject, &terrain->gameObject());
}

TEST_F(GroundScene, SceneryStaysOffTheRoadAndRepeatsForItsSeed) {
    SceneryRecipe recipe;
    recipe.seed = 3;
    recipe.trees = 80;
    recipe.rocks = 30;
    recipe.buildings = 10;
    SceneryMeshes first = buildSceneryMeshes(terrain->field(), recipe, Vec3(0.0f));
    SceneryMeshes again = buildSceneryMeshes(terrain->field(), recipe, Vec3(0.0f));
    EXPECT_GT(first.placed, 100);
    EXPECT_EQ(first.visual.vertices, again.visual.vertices);
    EXPECT_EQ(validateMesh(first.visual), "");
    // Solid parts keep their distance; crowns may lean out over the verge, never onto the road.
    for (const Vec3& v : first.solidVertices)
        ASSERT_GT(terrain->field().roadEdgeDistance(v.x, v.z), recipe.keepOff - 0.5f);
    for (const Vec3& v : first.visual.vertices)
        ASSERT_GT(terrain->field().roadEdgeDistance(v.x, v.z), 0.0f);

    recipe.seed = 4;
    EXPECT_NE(buildSceneryMeshes(terrain->field(), recipe, Vec3(0.0f)).visual.vertices,
              first.visual.vertices);
}

} // namespace
