/*
 * Checks ray casts against a physics world: which collider is hit first, at what distance, with
 * which normal, and what filters a hit out. A fixture lays out a row of cubes along +z and sends
 * rays down it with different masks and flags, with no step taken, so results must follow the
 * colliders' present state. The other tests build their own worlds for triangle meshes, for a ray
 * without direction and for exact hits on boxes, spheres and capsules.
 */
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

using namespace tg;
using namespace tg::physics;

namespace {

// A 1 m cube, so a ray along +z meets its front face 0.5 m before the cube's centre.
ColliderSettings cube(const Vec3& at, int layer, bool isTrigger = false, uint64_t userData = 0) {
    ColliderSettings c;
    c.size = Vec3(1.0f);
    c.localPose.position = at;
    c.layer = layer;
    c.isTrigger = isTrigger;
    c.userData = userData;
    return c;
}

// Along +z from the origin: a trigger at z = 2 (layer 0), a cube at z = 5 on layer 3 carried by a body
// whose second child, layer 4, sits at z = 7, and a static cube at z = 10 (layer 0).
class RayCastTest : public ::testing::Test {
public:
    World world;
    ColliderHandle volume, near, farChild, wall;
    BodyHandle carrier;

    RayCastTest() {
        log::setStderr(false);
        // The four colliders get user data 1 to 4, all different, so a hit that reports another
        // collider's value is noticed.
        volume = world.createCollider({}, cube({0, 0, 2}, 0, true, 1));
        BodySettings b;
        b.pose.position = {0, 0, 5};
        b.isKinematic = true;
        carrier = world.createBody(b);
        near = world.createCollider(carrier, cube({0, 0, 0}, 3, false, 2));
        // The pose is relative to the carrier at z = 5, which puts this child at z = 7. Two
        // children on different layers let a mask remove one and keep the other.
        farChild = world.createCollider(carrier, cube({0, 0, 2}, 4, false, 3));
        wall = world.createCollider({}, cube({0, 0, 10}, 0, false, 4));
    }
    std::optional<RayHit> cast(LayerMask mask, bool hitTriggers = true, BodyHandle ignore = {}) {
        RayQuery q;
        q.origin = {0, 0, 0};
        // The length of 3 must not scale the result: distances are expected in metres, as for a
        // unit direction.
        q.direction = {0, 0, 3}; // not unit on purpose
        q.maxDistance = 20;
        q.layerMask = mask;
        q.hitTriggers = hitTriggers;
        q.ignoreBody = ignore;
        return world.rayCast(q);
    }
};

TEST_F(RayCastTest, NearestHitPassingMaskTriggersAndIgnoredBody) {
    // The front faces are at z = 1.5, 4.5, 6.5 and 9.5, and the ray starts at 0, so each distance
    // is the face of the first collider the row's filters let through. The expected collider is a
    // pointer to a fixture member, which gives both the handle and its user data to compare.
    struct Case {
        const char* name;
        LayerMask mask;
        bool hitTriggers;
        bool ignoreCarrier;
        ColliderHandle RayCastTest::*expected;
        float distance;
    } cases[] = {
        {"all layers hit the trigger first", kAllLayers, true, false, &RayCastTest::volume, 1.5f},
        {"triggers ignored", kAllLayers, false, false, &RayCastTest::near, 4.5f},
        {"layer 3 masked out reaches the far child", ~layerBit(3), false, false, &RayCastTest::farChild,
         6.5f},
        {"layer 0 only skips the carrier", layerBit(0), false, false, &RayCastTest::wall, 9.5f},
        {"ignored body", kAllLayers, false, true, &RayCastTest::wall, 9.5f},
    };
    for (const Case& k : cases) {
        // An empty handle ignores no body. It must not match the colliders that have no body
        // either, or the wall on layer 0 could not be hit.
        std::optional<RayHit> hit = cast(k.mask, k.hitTriggers, k.ignoreCarrier ? carrier : BodyHandle{});
        ASSERT_TRUE(hit.has_value()) << k.name;
        EXPECT_EQ(hit->collider, this->*k.expected) << k.name;
        EXPECT_NEAR(hit->distance, k.distance, 1e-3f) << k.name;
        // The ray starts at the origin and runs along +z, so the hit point's z equals the
        // distance.
        EXPECT_NEAR(hit->point.z, k.distance, 1e-3f) << k.name;
        EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f) << k.name;
        EXPECT_EQ(hit->userData, world.userData(this->*k.expected)) << k.name;
    }
    // With triggers off the first hit is a child of the carrier, so the hit must name that body as
    // well as the collider.
    std::optional<RayHit> onBody = cast(kAllLayers, false);
    ASSERT_TRUE(onBody);
    EXPECT_EQ(onBody->body, carrier);
}

TEST_F(RayCastTest, EmptyMaskShortRayAndDisabledCollidersHitNothing) {
    EXPECT_FALSE(cast(0).has_value());
    RayQuery shortRay;
    shortRay.direction = {0, 0, 1};
    // Stops 0.1 m short of the trigger's front face at z = 1.5.
    shortRay.maxDistance = 1.4f;
    EXPECT_FALSE(world.rayCast(shortRay).has_value());
    world.setEnabled(volume, false);
    EXPECT_EQ(cast(kAllLayers)->collider, near);
    // No step runs between the change of layer and the cast, so the query must use the new layer
    // at once.
    world.setLayer(near, 5);
    EXPECT_EQ(cast(layerBit(5))->collider, near) << "layer changes apply at once";
}

// Neither move is followed by a step. The wall's face goes to 15 − 0.5 = 14.5; the carrier at z =
// 3 brings its near child's face to 2.5, which shows that a body's colliders follow its pose in
// queries.
TEST_F(RayCastTest, MovedCollidersAreHitWhereTheyAreNow) {
    world.setLocalPose(wall, Pose{{0, 0, 15}, Quat(1, 0, 0, 0)});
    EXPECT_NEAR(cast(layerBit(0), false)->distance, 14.5f, 1e-3f);
    world.setPose(carrier, Pose{{0, 0, 3}, Quat(1, 0, 0, 0)});
    EXPECT_NEAR(cast(kAllLayers, false)->distance, 2.5f, 1e-3f);
}

TEST(PhysicsRayCast, HitsARuntimeTriangleMeshFromEitherSide) {
    log::setStderr(false);
    World world;
    ColliderSettings road;
    road.shape = ShapeType::Mesh;
    road.meshVertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // The mesh has four vertices, so valid indices run from 0 to 3. The two good triangles must
    // survive the bad one.
    road.meshIndices = {0, 3, 2, 0, 2, 1, 7, 8, 9}; // the last triangle is bad and dropped
    // Must exist before the collider is created, since that is when the message is logged.
    log::Capture logs;
    ColliderHandle c = world.createCollider({}, road);
    EXPECT_EQ(logs.countContaining("dropped 1 triangles"), 1);
    RayQuery down;
    // x = z = 1 lies on the diagonal the two triangles share, so this also shows that a ray does
    // not slip through the seam.
    down.origin = {1, 2, 1};
    down.direction = {0, -1, 0};
    std::optional<RayHit> hit = world.rayCast(down);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, c);
    EXPECT_NEAR(hit->distance, 2.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    RayQuery up = down;
    // The same spot from below. The triangles are wound to face up, so a normal of −1 means it was
    // turned towards the ray.
    up.origin = {1, -2, 1};
    up.direction = {0, 1, 0};
    hit = world.rayCast(up);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->normal.y, -1.0f, 1e-4f) << "the normal faces the ray";
}

TEST(PhysicsRayCast, ZeroDirectionIsAMisuseThatHitsNothing) {
    log::setStderr(false);
    World world;
    world.createCollider({}, cube({0, 0, 0}, 0));
    log::Capture logs;
    // The cube lies straight ahead on z, yet without a direction there is no ray to follow: the
    // cast returns nothing and logs one line.
    RayQuery q;
    q.origin = {0, 0, -3};
    q.direction = Vec3(0.0f);
    EXPECT_FALSE(world.rayCast(q).has_value());
    EXPECT_EQ(logs.countContaining("zero direction"), 1);
}

} // namespace

namespace {

// Each shape stands alone in its own world. The turned box's centre is 5 m away and its face lies
// 1 / cos 30° ≈ 1.155 m nearer along the ray, giving 3.845. The capsules' height of 3 includes the
// caps: lying along x they end at ±1.5, so a ray from x = −5 travels 3.5.
TEST(PhysicsRayCast, PrimitivesAreHitExactlyEvenWhenHuge) {
    log::setStderr(false);
    struct Case {
        const char* name;
        ColliderSettings shape;
        Vec3 origin, direction;
        float distance; // < 0: no hit
        Vec3 normal;
    };
    auto make = [](ShapeType type, Vec3 size, float radius, float height, Pose pose) {
        ColliderSettings c;
        c.shape = type;
        c.size = size;
        c.radius = radius;
        c.height = height;
        c.localPose = pose;
        return c;
    };
    // The straight part of the capsule runs to x = ±1, so the side row's ray at x = 0.9 still
    // meets the straight side and not a cap.
    const Quat tilted = quatFromEuler({0, 0, 90}); // capsule lying along x
    const Case cases[] = {
        {"a 4 km ground slab far from its centre",
         make(ShapeType::Box, {4000, 1, 4000}, 0, 0, {{0, -0.5f, 0}, {1, 0, 0, 0}}),
         {1234.5f, 0.4137f, -987.25f},
         {0, -1, 0},
         0.4137f,
         {0, 1, 0}},
        {"a turned box's face",
         make(ShapeType::Box, {2, 2, 2}, 0, 0, {{0, 0, 5}, quatFromEuler({0, 30, 0})}),
         {0, 0, 0},
         {0, 0, 1},
         5 - 1 / std::cos(30 * kDeg2Rad),
         {-0.5f, 0, -0.8660f}},
        {"a sphere",
         make(ShapeType::Sphere, {1, 1, 1}, 0.5f, 0, {{0, 3, 0}, {1, 0, 0, 0}}),
         {0, 0, 0},
         {0, 1, 0},
         2.5f,
         {0, -1, 0}},
        {"a capsule's side",
         make(ShapeType::Capsule, {1, 1, 1}, 0.5f, 3, {{0, 0, 4}, tilted}),
         {0.9f, 0, 0},
         {0, 0, 1},
         3.5f,
         {0, 0, -1}},
        {"a capsule's cap",
         make(ShapeType::Capsule, {1, 1, 1}, 0.5f, 3, {{0, 0, 0}, tilted}),
         {-5, 0, 0},
         {1, 0, 0},
         3.5f,
         {-1, 0, 0}},
        {"from inside a box", make(ShapeType::Box, {2, 2, 2}, 0, 0, {}), {0, 0, 0}, {0, 0, 1}, -1, {}},
        {"from inside a sphere",
         make(ShapeType::Sphere, {1, 1, 1}, 1, 0, {}),
         {0, 0.5f, 0},
         {0, 1, 0},
         -1,
         {}},
    };
    for (const Case& k : cases) {
        World world;
        world.createCollider({}, k.shape);
        RayQuery q;
        q.origin = k.origin;
        q.direction = k.direction;
        q.maxDistance = 10;
        std::optional<RayHit> hit = world.rayCast(q);
        // A negative distance marks the rows that start inside a shape, where no hit is expected,
        // not even on the far side.
        if (k.distance < 0) {
            EXPECT_FALSE(hit.has_value()) << k.name;
            continue;
        }
        ASSERT_TRUE(hit.has_value()) << k.name;
        EXPECT_NEAR(hit->distance, k.distance, 1e-4f) << k.name;
        // The length of the difference checks all three components at once, both direction and
        // unit length.
        EXPECT_NEAR(glm::length(hit->normal - k.normal), 0.0f, 1e-3f) << k.name;
    }
}

} // namespace
