// WheelColliders made by game code at run time, as the bike's set-up makes its two wheels.
#include "components_support.h"

using namespace tg;
using namespace tg::testing;

namespace {

struct WheelScene : PhysicsScene {
    BoxCollider& floor = ground();
    GameObject& bike = object("Bike", {0, 1.2f, 0});
    RigidBody* rb = nullptr;
    WheelCollider* wheels[2] = {};

    void SetUp() override {
        box(bike, Vec3(0.4f, 0.4f, 1.6f));
        rb = &body(bike, 250);
        rb->setConstraints(physics::kFreezeRotationZ);
        const float z[2] = {0.7f, -0.7f};
        for (int i = 0; i < 2; ++i) {
            // An object under the body at the wheel's place, then the collider, then its settings.
            GameObject& w = rt.createObject(i == 0 ? "FrontWheelCollider" : "BackWheelCollider", &bike);
            w.setPosition(bike.transformPoint({0.4f, -0.3f, z[i]}));
            w.setRotation(bike.rotation());
            WheelCollider& wc = w.addComponent<WheelCollider>();
            w.setLocalPosition({0, w.localPosition().y, w.localPosition().z}); // into the centre plane
            wc.radius = 0.3f;
            wc.mass = 1000;
            wc.suspensionDistance = 0.2f;
            wc.damper = 4000;
            wheels[i] = &wc;
        }
    }
};

TEST_F(WheelScene, WheelsAddedUnderTheBodySettleOnTheGround) {
    steps(150);

    for (WheelCollider* wc : wheels) {
        SCOPED_TRACE(wc->gameObject().name());
        EXPECT_TRUE(wc->isGrounded());
        WheelHit hit;
        ASSERT_TRUE(wc->getGroundHit(hit));
        EXPECT_EQ(hit.collider, &floor);
        EXPECT_NEAR(hit.force, 250 * 9.81f / 2, 60.0f);
        EXPECT_NEAR(wc->wheelCentre().y, 0.3f, 0.02f); // the radius given after creation
        EXPECT_NEAR(wc->wheelCentre().x, 0.0f, 1e-3f); // the attach point moved after creation
        EXPECT_EQ(wc->attachedRigidbody(), rb);
    }
    EXPECT_LT(rb->speed(), 0.05f);
    EXPECT_GT(bike.position().y - 0.2f, 0.1f); // on its wheels, the frame clear of the ground
}

TEST_F(WheelScene, MotorTorqueDrivesAndADisabledWheelLiftsOut) {
    steps(50);
    wheels[1]->motorTorque = 2000;
    steps(50);
    EXPECT_GT(rb->velocity().z, 0.2f);
    EXPECT_GT(wheels[1]->rpm(), 5.0f);

    wheels[0]->setEnabled(false);
    steps(1);
    EXPECT_FALSE(wheels[0]->isGrounded());
    WheelHit hit;
    EXPECT_FALSE(wheels[0]->getGroundHit(hit));
    wheels[0]->setEnabled(true);
    steps(1);
    EXPECT_TRUE(wheels[0]->isGrounded());
}

TEST_F(WheelScene, HidingTheBikeTakesItsWheelsAlongAndShowingBringsThemBack) {
    steps(50);
    bike.setActive(false);
    EXPECT_FALSE(wheels[0]->isGrounded());
    bike.setActive(true);
    steps(100);
    for (WheelCollider* wc : wheels)
        EXPECT_TRUE(wc->isGrounded());
    EXPECT_GT(bike.position().y - 0.2f, 0.1f);
}

} // namespace
