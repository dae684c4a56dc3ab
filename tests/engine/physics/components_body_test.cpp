// RigidBody and collider components in small scenes: bodies move their objects, objects moved by code move
// their bodies, children make a compound, hiding takes things out of the world.
#include "components_support.h"

#include "engine/core/log.h"

using namespace tg;
using namespace tg::testing;

namespace {

using BodyScene = PhysicsScene;

TEST_F(BodyScene, BoxFallsOntoStaticBoxRestsAndHearsOneCollision) {
    BoxCollider& floor = ground();
    GameObject& crate = object("Crate", {0.3f, 3, 0});
    box(crate, Vec3(1));
    RigidBody& rb = body(crate, 2);
    Ears& ears = crate.addComponent<Ears>();

    // 150 steps of 0.02 s are 3 s, while the fall of 2.5 m takes about 0.7 s, which leaves time to
    // come to rest.
    steps(150);

    EXPECT_NEAR(crate.position().y, 0.5f, 0.03f); // half its edge above the floor's top
    EXPECT_NEAR(crate.position().x, 0.3f, 1e-3f);
    EXPECT_LT(rb.speed(), 0.05f);
    EXPECT_NEAR(glm::length(crate.position() - rb.position()), 0.0f, 1e-5f);
    // The whole list is compared, so a second hit while the crate settles would fail here. It also
    // has to hold before lastCollision is read, as that keeps just the latest hit.
    ASSERT_EQ(ears.heard, std::vector<std::string>{"hit Ground"});
    EXPECT_EQ(ears.lastCollision.collider, &floor);
    // The ground has a collider but no RigidBody, so there is no body to name.
    EXPECT_EQ(ears.lastCollision.rigidbody, nullptr);
    EXPECT_GT(ears.lastCollision.normal.y, 0.99f);        // the push the crate got: up
    EXPECT_LT(ears.lastCollision.relativeVelocity.y, -5); // it came down at about 7 m/s
}

TEST_F(BodyScene, FrozenRotationZKeepsRollWhileHeadingTurns) {
    GameObject& bike = object("Bike", {0, 5, 0});
    box(bike, Vec3(0.4f, 1, 2));
    RigidBody& rb = body(bike, 250, false);
    rb.setConstraints(physics::kFreezeRotationZ);
    // Over the 0.8 s below, 1 rad/s about y gives about 46° of heading. The 2 rad/s about z would
    // give about 92° of roll if the constraint did not hold it.
    rb.setAngularVelocity(Vec3(0, 1, 2));

    steps(40);

    const Vec3 e = bike.eulerAngles();
    EXPECT_GT(deltaAngle(0, e.y), 20.0f); // heading turned (about 45°)
    EXPECT_NEAR(deltaAngle(0, e.z), 0.0f, 0.5f);
}

TEST_F(BodyScene, ObjectMovedByCodeTeleportsItsDynamicBody) {
    ground();
    GameObject& crate = object("Crate", {0, 0.5f, 0});
    box(crate, Vec3(1));
    RigidBody& rb = body(crate);
    steps(5);

    crate.setPosition({10, 0.5f, 4}); // a revival puts the bike at its checkpoint
    crate.setRotation(quatFromEuler({0, 90, 0}));
    // The new transform is handed to the body by a step, so the body's position is read only after
    // one.
    steps(1);

    EXPECT_NEAR(glm::length(rb.position() - Vec3(10, 0.5f, 4)), 0.0f, 0.02f);
    EXPECT_NEAR(deltaAngle(90, crate.eulerAngles().y), 0.0f, 0.5f);
    // Further steps show that the body itself moved: had it stayed behind, it would pull the crate
    // back to the old place.
    steps(25);
    EXPECT_NEAR(glm::length(crate.position() - Vec3(10, 0.5f, 4)), 0.0f, 0.03f); // and it stays there
}

TEST_F(BodyScene, ChildColliderIsPartOfTheBodyAtItsScaledOffset) {
    GameObject& cart = object("Cart", {0, 10, 0});
    body(cart, 1, false);
    GameObject& wing = object("Wing", {2, 0, 0}, &cart);
    wing.setLocalScale({2, 1, 1});
    box(wing, Vec3(1));                          // 2 m wide after the scale: x 1 … 3
    cart.setRotation(quatFromEuler({0, 90, 0})); // the wing now points along −z
    steps(1);

    auto hit = physics.raycast({0, 10, -10}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 7.0f, 1e-3f); // the wing's far end at z = −3
    // The hit names the child that owns the collider, while the body is the one on the parent.
    EXPECT_EQ(hit->gameObject, &wing);
    EXPECT_EQ(hit->rigidbody, cart.getComponent<RigidBody>());
}

TEST_F(BodyScene, HidingTakesBodyAndCollidersOutAndShowingBringsThemBackWhereTheObjectIs) {
    GameObject& crate = object("Crate", {0, 0, 5});
    box(object("Lid", {0, 1, 0}, &crate), Vec3(1));
    box(crate, Vec3(1));
    RigidBody& rb = body(crate, 1, false);
    rb.setVelocity({0, 0, 1});
    steps(1);
    // Counted before hiding, so that showing the crate again can be seen to neither lose nor
    // double a collider.
    const int colliders = physics.world().colliderCount();

    crate.setActive(false);
    // No step runs between hiding and these checks: the colliders and the body must leave the
    // world at once.
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(physics.world().bodyCount(), 0);
    crate.setPosition({0, 0, 8});
    crate.setActive(true);
    steps(1);

    auto hit = physics.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    // The crate's centre is now at z = 8 and its half edge is 0.5, so the ray meets it at 7.5. The
    // old place would give 4.5.
    EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);
    EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 1e-4f); // made anew, at rest
    EXPECT_EQ(physics.world().colliderCount(), colliders);
    // The lid hangs 1 m above the crate, so this ray passes over the crate and can meet only the
    // lid, which must have joined the new body.
    auto lid = physics.raycast({0, 1, 0}, {0, 0, 1});
    ASSERT_TRUE(lid);
    EXPECT_EQ(lid->rigidbody, &rb);
}

TEST_F(BodyScene, DestroyingTheRigidBodyLeavesItsCollidersStatic) {
    GameObject& crate = object("Crate", {0, 5, 0});
    BoxCollider& b = box(crate, Vec3(1));
    RigidBody& rb = body(crate);
    EXPECT_EQ(b.attachedRigidbody(), &rb);
    rt.destroy(rb);
    // destroy only marks the component, and a frame of zero length carries it out without a
    // physics step, so the crate has not begun to fall.
    rt.frame(0); // destroys at the end of the frame, before any step
    steps(30);
    EXPECT_EQ(b.attachedRigidbody(), nullptr);
    // With its body gone the crate must hang where it was, and the ray below shows that its
    // collider is still in the world.
    EXPECT_NEAR(crate.position().y, 5.0f, 1e-6f);
    EXPECT_TRUE(physics.raycast({0, 0, 0}, {0, 1, 0}));
}

struct ShapeCase {
    const char* name;
    void (*build)(GameObject& at); // the object sits at z = 10
    float rayX;                    // a ray along +z from (rayX, 0, 0)
    float distance;                // < 0: misses
};

// GoogleTest calls this to show the case by name in a failure message instead of dumping its
// bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

const ShapeCase kShapes[] = {
    {"sphere: center and radius scaled by the largest axis",
     [](GameObject& o) {
         // The largest axis scale is 2, so the radius becomes 1. The centre moves to z = 11
         // because the z scale is 1, and the near side is at 10.
         o.setLocalScale({1, 2, 1});
         auto& s = o.addComponent<SphereCollider>();
         s.setCenter({0, 0, 1}); // in the object's space: the scale does not stretch z
         s.setRadius(0.5f);
     },
     0, 10.0f},
    {"capsule along z reaches its tip",
     [](GameObject& o) {
         auto& c = o.addComponent<CapsuleCollider>();
         c.setDirection(CapsuleDirection::z);
         // The height includes the round ends, so the tip lies half of 4 in front of z = 10, at 8.
         c.setHeight(4);
     },
     0, 8.0f},
    {"capsule along x is wide",
     [](GameObject& o) { o.addComponent<CapsuleCollider>().setDirection(CapsuleDirection::x); }, 0.4f, 9.5f},
    {"capsule along y is narrow", [](GameObject& o) { o.addComponent<CapsuleCollider>(); }, 0.8f, -1},
    {"mesh given after the component, scaled",
     [](GameObject& o) {
         // The square reaches x = 1 unscaled and x = 2 scaled, so the ray at x = 1.5 hits only if
         // the scale is applied to the mesh.
         o.setLocalScale({2, 2, 2});
         auto& m = o.addComponent<MeshCollider>();
         m.setMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3});
     },
     1.5f, 10.0f},
};

class Shapes : public PhysicsScene, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(Shapes, RaysMeetTheShapeWhereItsObjectPutsIt) {
    GetParam().build(object("Thing", {0, 0, 10}));
    steps(1);
    auto hit = physics.raycast({GetParam().rayX, 0, 0}, {0, 0, 1});
    if (GetParam().distance < 0) {
        EXPECT_FALSE(hit);
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, GetParam().distance, 1e-3f);
}

// Test names may hold only letters, digits and underscores, so the index is used in place of the
// case's descriptive name.
INSTANTIATE_TEST_SUITE_P(Kinds, Shapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(BodyScene, StaticColliderFollowsItsTransform) {
    GameObject& door = object("Door", {0, 0, 5});
    box(door, Vec3(1));
    steps(1);
    door.setPosition({0, 0, 9});
    // The depth becomes 3, so the near face is at 9 - 1.5 = 7.5. Following the move alone would
    // give 8.5. The step before has already put the box in the world, so this changes an existing
    // collider.
    door.setLocalScale({1, 1, 3});
    steps(1);
    auto hit = physics.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);
}

TEST_F(BodyScene, WithoutAServiceComponentsSayHowToFixItAndDoNothing) {
    log::Capture capture;
    // The messages are expected here, so they are kept off the console while the capture still
    // counts them.
    log::setStderr(false);
    Runtime bare;
    GameObject& o = bare.createObject("Crate");
    o.addComponent<BoxCollider>();
    RigidBody& rb = o.addComponent<RigidBody>();
    rb.addForce({0, 10, 0});
    bare.frame(0.02f);
    log::setStderr(true);
    // One message comes from the collider and one from the body; the force and the frame must not
    // add more.
    EXPECT_EQ(capture.countContaining("has no PhysicsService"), 2);
    EXPECT_EQ(rb.velocity(), Vec3(0));
}

} // namespace
