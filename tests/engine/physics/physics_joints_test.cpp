// Joints: a hinge turns one way only and within its limits, a cone-twist joint keeps its limb inside the
// cone, joined bodies stay joined, and bodies told to ignore each other pass through.
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/world_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tg;
using namespace tg::physics;
using namespace tg::physics::testing;

namespace {

// A fixed anchor at (0, 2, 0) and a 0.5 m limb hanging from it, joined at the anchor's origin.
struct Pendulum : ::testing::Test {
    World world;
    BodyHandle anchor, limb;
    JointHandle joint;

    Pendulum() { log::setStderr(false); }
    ~Pendulum() override { log::setStderr(true); }

    void make(JointSettings s) {
        BodySettings a;
        a.pose.position = {0, 2, 0};
        a.isKinematic = true;
        anchor = world.createBody(a);
        world.createCollider(anchor, box({0.2f, 0.2f, 0.2f}));
        BodySettings b;
        b.pose.position = {0, 2, 0};
        b.mass = 2;
        limb = world.createBody(b);
        world.createCollider(limb, box({0.1f, 0.5f, 0.1f}, {0, -0.25f, 0}));
        s.a = anchor;
        s.b = limb;
        joint = world.createJoint(s);
        ASSERT_TRUE(world.alive(joint));
    }
    // Degrees the limb turned about x from rest (positive clockwise seen from +x).
    float pitch() const {
        const Quat q = glm::inverse(world.pose(anchor).rotation) * world.pose(limb).rotation;
        return 2.0f * std::atan2(q.x, q.w) * kRad2Deg;
    }
    // Degrees between the limb and straight down.
    float swing() const {
        const Vec3 along = world.pose(limb).rotation * Vec3(0, -1, 0);
        return std::acos(std::clamp(-along.y, -1.0f, 1.0f)) * kRad2Deg;
    }
    // Pushes the limb's tip (0.5 m down the limb) with this world force for 2 s.
    void pushTip(const Vec3& force, const std::function<void()>& each) {
        for (int i = 0; i < 100; ++i) {
            const Pose p = world.pose(limb);
            world.addForceAtPosition(limb, force, p.position + p.rotation * Vec3(0, -0.5f, 0));
            world.step(kDt);
            each();
        }
    }
};

// The hinge's frames: x across the limb, so it swings forward and back.
JointSettings hinge(float low, float high) {
    JointSettings s;
    s.type = JointType::Hinge;
    s.lowAngle = low;
    s.highAngle = high;
    return s;
}

} // namespace

struct HingeCase {
    Vec3 push;             // at the tip
    float lowest, highest; // degrees the limb should reach, within 5
};
class HingeLimits : public Pendulum, public ::testing::WithParamInterface<HingeCase> {};

TEST_P(HingeLimits, TurnsOnlyAboutItsAxisBetweenItsAngles) {
    make(hinge(0, 90));
    float lowest = 0, highest = 0;
    pushTip(GetParam().push, [&] {
        lowest = std::min(lowest, pitch());
        highest = std::max(highest, pitch());
        EXPECT_LT(glm::length(world.pose(limb).position - Vec3(0, 2, 0)),
                  0.05f); // a few cm give at the limits
        const Vec3 across = world.pose(limb).rotation * Vec3(1, 0, 0);
        EXPECT_GT(across.x, 0.99f); // never about another axis
    });
    EXPECT_NEAR(lowest, GetParam().lowest, 5);
    EXPECT_NEAR(highest, GetParam().highest, 5);
}

// Pushed back, the tip turns the limb clockwise seen from +x (a positive angle) up to the limit; pushed
// forward it stays at 0; pushed sideways it does not turn at all.
INSTANTIATE_TEST_SUITE_P(Joints, HingeLimits,
                         ::testing::Values(HingeCase{{0, 0, -60}, 0, 90}, HingeCase{{0, 0, 60}, 0, 0},
                                           HingeCase{{60, 0, 0}, 0, 0}));

TEST_F(Pendulum, AConeKeepsTheLimbInside) {
    JointSettings s;
    s.type = JointType::ConeTwist;
    s.frameA.rotation = s.frameB.rotation =
        fromToRotation(Vec3(1, 0, 0), Vec3(0, -1, 0)); // twist along the limb
    s.swingSpan1 = s.swingSpan2 = 30;
    s.twistSpan = 10;
    make(s);
    for (const Vec3& push : {Vec3(60, 0, 0), Vec3(0, 0, -60), Vec3(-45, 0, 45)}) {
        float most = 0;
        pushTip(push, [&] {
            most = std::max(most, swing());
            EXPECT_LT(glm::length(world.pose(limb).position - Vec3(0, 2, 0)),
                      0.05f); // a few cm give at the limits
        });
        EXPECT_NEAR(most, 30, 5) << push.x << " " << push.z;
    }
}

TEST_F(Pendulum, TheJointGoesWithEitherBody) {
    make(hinge(-45, 45));
    EXPECT_EQ(world.jointCount(), 1);
    world.destroyBody(anchor);
    EXPECT_FALSE(world.alive(joint));
    EXPECT_EQ(world.jointCount(), 0);
    world.step(kDt); // the limb falls free
    EXPECT_LT(world.velocity(limb).y, 0);
}

TEST(PhysicsIgnore, BodiesThatIgnoreEachOtherPassThrough) {
    for (bool ignore : {false, true}) {
        World world;
        BodySettings floorBody;
        floorBody.isKinematic = true;
        BodyHandle floor = world.createBody(floorBody);
        world.createCollider(floor, box({4, 0.2f, 4}));
        BodySettings fall;
        fall.pose.position = {0, 1, 0};
        BodyHandle faller = world.createBody(fall);
        world.createCollider(faller, box({0.5f, 0.5f, 0.5f}));
        world.setIgnoreCollision(floor, faller, ignore);
        for (int i = 0; i < 60; ++i)
            world.step(kDt);
        EXPECT_EQ(world.pose(faller).position.y < -0.5f, ignore) << ignore;
    }
}
