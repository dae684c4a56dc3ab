/*
 * Checks the trigger and collision events a physics world reports: which pairs they name, in which
 * step they come, and how a pair ends. The scenes are built from small boxes, stepped at a fixed
 * 0.02 s, and the world's event lists are read after a step, before the next one replaces them.
 * Tally gathers those lists into counts for one watched collider, so a test can compare totals
 * over many steps. The later tests cover pairs ended by disabling or destroying a side, solid
 * contacts, a spinning trigger and a triangle-mesh ground.
 */
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tg;
using namespace tg::physics;

namespace {

// Step indexes in the tests rest on this value: at 5 m/s a body moves 5 × 0.02 = 0.1 m a step.
// Changing it shifts the expected enter steps.
constexpr float kDt = 0.02f;

// The collider's place is its local pose. With an empty body handle that is its place in the
// world; on a body it is an offset that moves with the body.
ColliderSettings box(const Vec3& size, const Vec3& at = Vec3(0.0f), bool isTrigger = false) {
    ColliderSettings c;
    c.size = size;
    c.localPose.position = at;
    c.isTrigger = isTrigger;
    return c;
}

// Gravity is off, so a body keeps the height and velocity the test gives it. The test with a box
// resting on a floor turns gravity back on itself.
BodySettings bodyAt(const Vec3& position, bool kinematic = false) {
    BodySettings b;
    b.pose.position = position;
    b.isKinematic = kinematic;
    b.useGravity = false;
    return b;
}

// Counts the events that name one collider, and the steps they came in.
struct Tally {
    // A step of −1 means no such event was seen. After several events the step fields and exitLost
    // describe the latest one, while the counts cover them all.
    int enters = 0, exits = 0, enterStep = -1, exitStep = -1;
    bool exitLost = false;
    ColliderHandle lastOther;
    // Call once after each step: a second call for the same step would count the same events
    // twice, and a skipped step loses its events. The watched collider may be on either side of
    // the event, so one Tally serves for a trigger and for a solid.
    void read(const World& w, ColliderHandle watched, int step) {
        for (const TriggerEvent& e : w.triggerEnters())
            if (e.trigger == watched || e.other == watched) {
                ++enters, enterStep = step;
                // Keeps the side that is not the watched one, whichever role the watched collider
                // plays in the pair.
                lastOther = e.trigger == watched ? e.other : e.trigger;
            }
        for (const TriggerEvent& e : w.triggerExits())
            if (e.trigger == watched || e.other == watched) ++exits, exitStep = step, exitLost = e.lost;
    }
};

// A body passes a 1 m trigger cube at the origin along x, from x = −3 to x = +3 in 60 steps.
struct PassCase {
    const char* name;
    std::function<ColliderHandle(World&, BodyHandle&)> build; // returns the collider to watch
    bool moveByVelocity;                                      // dynamic: velocity; kinematic: movePosition
    int enterStep; // the passer's leading face (x + half size) first passes −0.5 after this step
};

// Every row moves the passer 0.1 m a step, so after step i it is at x = −3 + 0.1(i + 1). A 0.5 m
// box has its leading face at x + 0.25, which passes −0.5 once x is above −0.75: i = 22. The 0.3 m
// child box needs x above −0.65, one step later: i = 23.
TEST(PhysicsTriggers, EnterAndExitArriveOnceEachForEveryKindOfPasser) {
    log::setStderr(false);
    const PassCase cases[] = {
        {"dynamic body through a static trigger",
         [](World& w, BodyHandle& b) {
             // The empty body handle makes the collider static, so its local pose is its place in
             // the world.
             w.createCollider({}, box({1, 1, 1}, {0, 0, 0}, true));
             b = w.createBody(bodyAt({-3, 0, 0}));
             return w.createCollider(b, box({0.5f, 0.5f, 0.5f}));
         },
         true, 22},
        {"collider on a compound child",
         [](World& w, BodyHandle& b) {
             // The trigger sits 2 m to the side: only the child collider, 2 m off the body's origin, meets
             // it.
             w.createCollider({}, box({1, 1, 1}, {0, 0, 2}, true));
             b = w.createBody(bodyAt({-3, 0, 0}));
             // This box spans z −0.25 to 0.25 while the trigger starts at z = 1.5, so it can add
             // no events. It is there to show that the child's pair is reported under the child's
             // own handle.
             w.createCollider(b, box({0.5f, 0.5f, 0.5f}));
             return w.createCollider(b, box({0.3f, 0.3f, 0.3f}, {0, 0, 2}));
         },
         true, 23},
        {"kinematic body moved through a static trigger",
         [](World& w, BodyHandle& b) {
             w.createCollider({}, box({1, 1, 1}, {0, 0, 0}, true));
             b = w.createBody(bodyAt({-3, 0, 0}, true));
             return w.createCollider(b, box({0.5f, 0.5f, 0.5f}));
         },
         false, 22},
        {"trigger on a kinematic body passing a static solid",
         [](World& w, BodyHandle& b) {
             w.createCollider({}, box({1, 1, 1}));
             b = w.createBody(bodyAt({-3, 0, 0}, true));
             // Here the watched collider is the trigger itself and the static box is the solid,
             // the reverse of the rows above. Tally matches either side, so the same checks hold.
             return w.createCollider(b, box({0.5f, 0.5f, 0.5f}, {0, 0, 0}, true));
         },
         false, 22},
        {"kinematic body through a trigger carried by another kinematic body",
         [](World& w, BodyHandle& b) {
             BodyHandle carrier = w.createBody(bodyAt({0, 0, 0}, true));
             w.createCollider(carrier, box({1, 1, 1}, {0, 0, 0}, true));
             b = w.createBody(bodyAt({-3, 0, 0}, true));
             return w.createCollider(b, box({0.5f, 0.5f, 0.5f}));
         },
         false, 22},
    };
    for (const PassCase& k : cases) {
        // A new world for each row, so no collider or pair is carried over from the row before.
        World world;
        BodyHandle passer;
        ColliderHandle watched = k.build(world, passer);
        if (k.moveByVelocity) world.setVelocity(passer, {5, 0, 0});
        Tally t;
        for (int i = 0; i < 60; ++i) {
            // The target is for the step that follows, so it must be set again before each one.
            // Targets are computed from the index and not added up, which keeps rounding from
            // building up over 60 steps.
            if (!k.moveByVelocity) world.movePosition(passer, {-3 + 0.1f * float(i + 1), 0, 0});
            world.step(kDt);
            t.read(world, watched, i);
        }
        EXPECT_EQ(t.enters, 1) << k.name;
        EXPECT_EQ(t.exits, 1) << k.name;
        // This also fails when the exit never came, since exitStep would still be −1.
        EXPECT_LT(t.enterStep, t.exitStep) << k.name;
        // The passer left by moving, with both colliders alive and enabled, so the exit must not
        // be marked lost.
        EXPECT_FALSE(t.exitLost) << k.name;
        EXPECT_EQ(t.enterStep, k.enterStep) << k.name;
    }
}

// A 0.5 m box resting inside a static trigger.
class TriggerRemovalTest : public ::testing::Test {
protected:
    World world;
    ColliderHandle volume;
    BodyHandle body;
    ColliderHandle inside;

    // The first step is taken here, so the enter event is already used up and each test starts
    // with a settled pair. The check is an EXPECT because gtest's ASSERT macros return from the
    // function, which a constructor does not allow.
    TriggerRemovalTest() {
        log::setStderr(false);
        volume = world.createCollider({}, box({2, 2, 2}, {0, 0, 0}, true));
        world.setUserData(volume, 11);
        body = world.createBody(bodyAt({0, 0, 0}));
        inside = world.createCollider(body, box({0.5f, 0.5f, 0.5f}));
        world.setUserData(inside, 22);
        world.step(kDt);
        EXPECT_EQ(world.triggerEnters().size(), 1u);
    }
    // Starts a new Tally on each call, so the result covers just these steps and none before them.
    Tally stepAndRead(int steps = 1) {
        Tally t;
        for (int i = 0; i < steps; ++i) {
            world.step(kDt);
            t.read(world, volume, i);
        }
        return t;
    }
};

TEST_F(TriggerRemovalTest, DisablingASideEndsThePairWithALostExitAtTheNextStep) {
    world.setEnabled(inside, false);
    // The list still holds the result of the constructor's step; disabling a collider does not add
    // to it.
    EXPECT_TRUE(world.triggerExits().empty()) << "nothing until the step";
    Tally t = stepAndRead();
    EXPECT_EQ(t.exits, 1);
    EXPECT_TRUE(t.exitLost);
    // Five more steps with the side still disabled must not report the ended pair again.
    EXPECT_EQ(stepAndRead(5).exits, 0) << "once";
    world.setEnabled(inside, true);
    Tally back = stepAndRead();
    EXPECT_EQ(back.enters, 1) << "showing the object again enters again";
    EXPECT_EQ(back.lastOther, inside);
}

// The collider is gone by the time the exit is read, so looking up its user data through the
// handle would be too late. The event must bring the handles, the body and both user data values
// itself.
TEST_F(TriggerRemovalTest, DestroyedColliderExitCarriesItsHandleAndUserData) {
    world.destroyCollider(inside);
    world.step(kDt);
    ASSERT_EQ(world.triggerExits().size(), 1u);
    const TriggerEvent& e = world.triggerExits()[0];
    EXPECT_EQ(e.trigger, volume);
    EXPECT_EQ(e.other, inside);
    EXPECT_FALSE(world.alive(e.other));
    EXPECT_EQ(e.otherUserData, 22u);
    EXPECT_EQ(e.triggerUserData, 11u);
    EXPECT_EQ(e.otherBody, body);
    EXPECT_TRUE(e.lost);
}

TEST_F(TriggerRemovalTest, DestroyingTheBodyOrTheVolumeEndsThePairToo) {
    // Destroying the body takes its collider along, which ends the pair just as destroying the
    // collider does.
    world.destroyBody(body);
    world.step(kDt);
    ASSERT_EQ(world.triggerExits().size(), 1u);
    EXPECT_TRUE(world.triggerExits()[0].lost);

    // The volume outlived the first body, so a second one can enter it. This gives a new pair for
    // the other half of the test, where the volume is what goes.
    BodyHandle b2 = world.createBody(bodyAt({0, 0, 0}));
    world.createCollider(b2, box({0.5f, 0.5f, 0.5f}));
    world.step(kDt);
    ASSERT_EQ(world.triggerEnters().size(), 1u);
    world.destroyCollider(volume);
    world.step(kDt);
    ASSERT_EQ(world.triggerExits().size(), 1u);
    EXPECT_EQ(world.triggerExits()[0].trigger, volume);
    EXPECT_TRUE(world.triggerExits()[0].lost);
}

// Pairs are compared from step to step: a side that is disabled and back before the step looks
// unchanged.
TEST_F(TriggerRemovalTest, DisableAndEnableBetweenTwoStepsIsNoEvent) {
    world.setEnabled(inside, false);
    world.setEnabled(inside, true);
    Tally t = stepAndRead();
    EXPECT_EQ(t.enters, 0);
    EXPECT_EQ(t.exits, 0);
}

TEST(PhysicsCollisions, CollisionEnterAndExitPerPairOfSolidColliders) {
    log::setStderr(false);
    World world;
    // The wall's near face is at x = 1.5 and the box reaches 0.5 m ahead of its centre, so they
    // touch when the body is at x = 1. At 0.08 m a step that takes about 13 steps.
    ColliderHandle wall = world.createCollider({}, box({1, 4, 4}, {2, 0, 0}));
    BodyHandle b = world.createBody(bodyAt({0, 0, 0}));
    ColliderHandle c = world.createCollider(b, box({1, 1, 1}));
    world.setVelocity(b, {4, 0, 0});
    int enters = 0, exits = 0;
    CollisionEvent hit;
    for (int i = 0; i < 60; ++i) {
        world.step(kDt);
        for (const CollisionEvent& e : world.collisionEnters())
            ++enters, hit = e;
        exits += int(world.collisionExits().size());
        // By now the box has long met the wall. Sending it back leaves 29 steps to part from it
        // and give the one exit.
        if (i == 30) world.setVelocity(b, {-4, 0, 0});
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(hit.a, wall);
    EXPECT_EQ(hit.b, c);
    EXPECT_NEAR(hit.normal.x, 1.0f, 0.05f) << "from the box towards the wall";
    EXPECT_NEAR(hit.relativeVelocity.x, -4.0f, 0.2f) << "the wall meets the box at 4 m/s";
    EXPECT_TRUE(world.triggerEnters().empty());
}

} // namespace

namespace {

TEST(PhysicsCollisions, ACompoundChildIsNamedInItsOwnEvents) {
    log::setStderr(false);
    World world;
    // The wall spans z 1.5 to 2.5. The arm, at z 1.75 to 2.25, runs into it, while the centre box,
    // at z −0.25 to 0.25, passes beside it.
    ColliderHandle wall = world.createCollider({}, box({1, 4, 1}, {2, 0, 2}));
    BodyHandle b = world.createBody(bodyAt({0, 0, 0}));
    ColliderHandle centre = world.createCollider(b, box({0.5f, 0.5f, 0.5f}));
    ColliderHandle arm = world.createCollider(b, box({0.5f, 0.5f, 0.5f}, {0, 0, 2}));
    world.setVelocity(b, {4, 0, 0});
    std::vector<CollisionEvent> enters;
    for (int i = 0; i < 30; ++i) {
        world.step(kDt);
        // The world's list holds one step's events, so they are copied out before the next step.
        enters.insert(enters.end(), world.collisionEnters().begin(), world.collisionEnters().end());
    }
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0].a, wall);
    EXPECT_EQ(enters[0].b, arm);
    EXPECT_NE(enters[0].b, centre);
    EXPECT_EQ(enters[0].bodyB, b);
}

TEST(PhysicsCollisions, TurningAContactIntoATriggerSwapsItsEvents) {
    log::setStderr(false);
    World world;
    ColliderHandle floor = world.createCollider({}, box({10, 1, 10}, {0, -0.5f, 0}));
    BodySettings s = bodyAt({0, 0.25f, 0});
    s.useGravity = true;
    BodyHandle b = world.createBody(s);
    ColliderHandle c = world.createCollider(b, box({0.5f, 0.5f, 0.5f}));
    // Gives the box time to form a contact with the floor, so there is a pair to end when the
    // floor becomes a trigger.
    for (int i = 0; i < 5; ++i)
        world.step(kDt);
    world.setTrigger(floor, true);
    // One step must report both halves of the change: the solid contact ends and the trigger pair
    // begins.
    world.step(kDt);
    ASSERT_EQ(world.collisionExits().size(), 1u);
    EXPECT_EQ(world.collisionExits()[0].b, c);
    ASSERT_EQ(world.triggerEnters().size(), 1u);
    EXPECT_EQ(world.triggerEnters()[0].trigger, floor);
    EXPECT_EQ(world.triggerEnters()[0].other, c);
}

} // namespace

namespace {

// A long static trigger bar spins in place about y (as pickups do) past a resting body it only reaches
// when it points at it: each end's sweep past the body is one enter and one exit.
TEST(PhysicsTriggers, SpinningStaticTriggerMeetsWhatItsTurnReaches) {
    log::setStderr(false);
    World world;
    ColliderHandle bar = world.createCollider({}, box({4, 0.5f, 0.5f}, {0, 0, 0}, true));
    // The near box spans z 1.4 to 1.6. That is outside the bar's 0.25 m half width when the bar
    // lies along x, but inside its 2 m half length when it points along z.
    BodyHandle near = world.createBody(bodyAt({0, 0, 1.5f}, true));
    ColliderHandle nearBox = world.createCollider(near, box(Vec3(0.2f)));
    // The far box starts at z = 2.5, and the bar's corners reach just √(2² + 0.25²) ≈ 2.02 m, so
    // no angle brings them together.
    BodyHandle far = world.createBody(bodyAt({0, 0, 2.6f}, true));
    ColliderHandle farBox = world.createCollider(far, box(Vec3(0.2f)));
    Tally nearTally, farTally;
    int enters = 0;
    for (int step = 0; step < 90; ++step) { // 4 degrees a step: one whole turn
        // The angle is set from the step index and ends at 90 × 4 = 360 degrees. The bar starts
        // and ends along x, clear of the near box, so both enters have their exits within the
        // loop.
        world.setLocalPose(bar, Pose{{0, 0, 0}, angleAxis(4.0f * float(step + 1), Vec3(0, 1, 0))});
        world.step(kDt);
        for (const TriggerEvent& e : world.triggerEnters())
            if (e.trigger == bar) ++enters;
        nearTally.read(world, nearBox, step);
        farTally.read(world, farBox, step);
    }
    EXPECT_EQ(nearTally.enters, 2);
    EXPECT_EQ(nearTally.exits, 2);
    EXPECT_EQ(farTally.enters, 0) << "beyond the bar's reach";
    EXPECT_EQ(enters, 2);
}

} // namespace

namespace {

// A kinematic body's trigger box (a racer's, a train's) over a triangle-mesh ground: it touches the
// ground while some part of the box reaches a triangle, and only then.
TEST(PhysicsTriggers, TriggerOverTriangleMeshTouchesOnlyWhereItReachesIt) {
    log::setStderr(false);
    World world;
    ColliderSettings ground;
    ground.shape = ShapeType::Mesh;
    // The first four vertices are the square at y = 0; the last three are the fin, standing in the
    // plane z = 0 up to y = 3. The fin makes the mesh's bounding box 3 m high, so a box in the air
    // over the square is within those bounds without touching a triangle.
    ground.meshVertices = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20},
                           {-0.1f, 0, 0}, {0.1f, 0, 0}, {0, 3, 0}};
    // A flat square, and a thin upright fin in the middle.
    ground.meshIndices = {0, 3, 2, 0, 2, 1, 4, 6, 5};
    ColliderHandle mesh = world.createCollider({}, ground);
    BodyHandle rider = world.createBody(bodyAt({10, 2, 10}, true));
    world.createCollider(rider, box({1, 1, 1}, {0, 0, 0}, true));
    // Box centre heights (half height 0.5) and whether the box reaches the ground there.
    const struct {
        Vec3 at;
        bool touching;
    } path[] = {{{10, 2, 10}, false},    {{10, 0.45f, 10}, true}, {{10, 0.2f, 10}, true},
                {{10, 0.6f, 10}, false}, {{0, 2.5f, -5}, false},  {{0, 2.5f, -0.4f}, true}};
    // Kept from one point of the path to the next: between the heights 0.45 and 0.2 the box stays
    // in touch, so no event comes and the state must hold.
    bool touching = false;
    for (const auto& p : path) {
        // Sets the pose outright, so the box does not sweep through the space between two points
        // of the path.
        world.setPose(rider, Pose{p.at, Quat(1, 0, 0, 0)});
        world.step(kDt);
        for (const TriggerEvent& e : world.triggerEnters())
            if (e.other == mesh || e.trigger == mesh) touching = true;
        for (const TriggerEvent& e : world.triggerExits())
            if (e.other == mesh || e.trigger == mesh) touching = false;
        EXPECT_EQ(touching, p.touching) << p.at.x << "," << p.at.y << "," << p.at.z;
    }
}

} // namespace
