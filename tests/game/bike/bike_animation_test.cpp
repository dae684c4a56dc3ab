// The rider: the crash probe (speed threshold, what it crashes into and what it rides through, the airborne
// direction), the rest time and the upright reset, repeated crashes, the hit counter and the "level4"
// failure, the IK pass, and the ragdoll.
#include "bike_rig.h"

#include "engine/physics/joint.h"
#include "game/bike/bike_animation.h"

#include <cmath>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

// Counts "LevelFailedDueToCrash" on the bike it sits on.
struct CrashListener : Component {
    int heard = 0;
    void LevelFailedDueToCrash() { ++heard; }
    // Ties the message's name to the method, so a message sent by name to the object reaches this
    // component.
    static const ClassDesc& describe() {
        static const ClassDesc d =
            ClassBuilder<CrashListener>("CrashListener")
                .message("LevelFailedDueToCrash", &CrashListener::LevelFailedDueToCrash)
                .build();
        return d;
    }
};

// Collects the bodies of the object and everything below it, parents before children. It appends
// to `out` without clearing it, so callers pass an empty vector.
void limbsOf(GameObject& o, std::vector<RigidBody*>& out) {
    for (RigidBody* body : o.getComponents<RigidBody>())
        out.push_back(body);
    for (auto& child : o.children())
        limbsOf(*child, out);
}

} // namespace

// The bike rig on a flat road, brought up through the scene loader so that the current scene has a
// name; the rule about hits depends on it. After SetUp the bike stands settled with the rider on
// it, and `b` and `anim` point into that scene.
struct RiderRig : BikeRig {
    BikeControl* b = nullptr;
    BikeAnimation* anim = nullptr;
    // A derived fixture that needs another scene sets this before calling RiderRig::SetUp, which
    // registers and loads it.
    std::string scene = "level1";

    void SetUp() override {
        BikeRig::SetUp();
        ClassRegistry::global().add(CrashListener::describe());
        rt->buildList().add(scene, "");
        // Builds the scene in code and stores the bike in `b`. It runs inside loadSceneNow, so `b`
        // is set by the time the rider is looked up below.
        rt->setSceneLoader([this](Runtime& r, const SceneEntry&) {
            (void)r;
            flatRoad();
            b = &bike();
            return true;
        });
        ASSERT_TRUE(rt->loadSceneNow(*rt->buildList().byIndex(0)));
        anim = b->gameObject().getComponent<BikeAnimation>();
        ASSERT_NE(anim, nullptr);
        // Half a second at 0.02 s a step, for the bike to settle on its wheels before a test
        // measures or places anything.
        steps(25);
    }
    GameObject& rider() { return *anim->player; }
    // A crash takes the rider off the bike's main body and the reset puts it back, so the parent
    // tells which state it is in.
    bool riderOn() { return rider().parent() == b->bikeSetting.MainBody.get(); }
    // A static box whose near face is `ahead` metres in front of the probe's origin.
    GameObject& obstacle(float ahead, const std::string& tag = "Untagged", bool trigger = false,
                         float below = 0) {
        GameObject& o = rt->createObject("Obstacle");
        o.setTag(tag);
        const GameObject& from = *anim->eventPoint;
        // The box is 1 m deep, so its centre lies half a metre beyond the near face: with `ahead`
        // 0.5 it is 1 m from the probe. `below` lowers it along the world's vertical.
        o.setPosition(from.position() + from.forward() * (ahead + 0.5f) - Vec3(0, below, 0));
        // Turned like the probe, so the near face meets the ray squarely.
        o.setRotation(from.rotation());
        auto& box = o.addComponent<BoxCollider>();
        box.setSize({0.6f, 0.3f, 1});
        box.setTrigger(trigger);
        return o;
    }
    // One frame of the rider alone, with the bike's speed as the drive step last left it.
    void riderFrame(float shownSpeed, bool grounded = true) {
        // Speed and grounding are written just before the update and no physics step comes
        // between, so the probe sees exactly these values.
        b->speed = shownSpeed;
        b->grounded = grounded;
        anim->update();
    }
};

TEST_F(RiderRig, RidesInTheSaddleWithTheAnimator) {
    EXPECT_TRUE(riderOn());
    EXPECT_TRUE(anim->animator->enabled());
    EXPECT_EQ(anim->timer, 0);
    EXPECT_FALSE(b->crash);
    std::vector<RigidBody*> limbs;
    limbsOf(rider(), limbs);
    // The same eleven bodies become the ragdoll; while the animator poses the rider they must be
    // kinematic, or physics would pull them out of the pose.
    EXPECT_EQ(limbs.size(), 11u);
    for (RigidBody* limb : limbs)
        EXPECT_TRUE(limb->isKinematic()) << limb->gameObject().name();
}

struct SpeedCase {
    float speed;
    bool crash;
};
class CrashThreshold : public RiderRig, public ::testing::WithParamInterface<SpeedCase> {};

// The limit is exclusive: at 50.0 the bike runs into the box without a crash, at 50.1 the rider
// comes off and the rest timer starts at 5 s.
TEST_P(CrashThreshold, OnlyAboveFiftyThrowsTheRider) {
    obstacle(0.5f);
    steps(1);
    riderFrame(GetParam().speed);
    EXPECT_EQ(b->crash, GetParam().crash);
    EXPECT_EQ(!riderOn(), GetParam().crash);
    EXPECT_EQ(anim->timer, GetParam().crash ? 5.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Rider, CrashThreshold,
                         ::testing::Values(SpeedCase{0, false}, SpeedCase{50.0f, false},
                                           SpeedCase{50.1f, true}, SpeedCase{120, true}));

struct TagCase {
    std::string tag;
    bool trigger;
    bool onBody; // moves on a rigid body (traffic, trains)
    bool crash;
};
class CrashTags : public RiderRig, public ::testing::WithParamInterface<TagCase> {};

TEST_P(CrashTags, CrashesIntoWhatStandsInTheWay) {
    const TagCase& c = GetParam();
    GameObject& o = obstacle(0.5f, c.tag, c.trigger);
    // Kinematic, so the obstacle stays where it was placed instead of falling.
    if (c.onBody) o.addComponent<RigidBody>().setKinematic(true);
    steps(1);
    riderFrame(90);
    EXPECT_EQ(b->crash, c.crash) << c.tag;
}

// Being a trigger does not decide the outcome. "Traffic" and "Train" are triggers that crash,
// "enemy" is set up the same way and does not, and the ramps and "ground" are solid yet ridden
// over.
INSTANTIATE_TEST_SUITE_P(
    Rider, CrashTags,
    ::testing::Values(TagCase{"Untagged", false, false, true}, TagCase{"Traffic", true, true, true},
                      TagCase{"Train", true, true, true}, TagCase{"enemy", true, true, false},
                      TagCase{"2ndLap", true, false, false}, TagCase{"1stLap", true, false, false},
                      TagCase{"3rdLap", true, false, false}, TagCase{"6th_Lvl_Lap1", true, false, false},
                      TagCase{"6th_Lvl_Lap2", true, false, false}, TagCase{"new Ramp", false, false, false},
                      TagCase{"RampCollider", false, false, false},
                      TagCase{"RampCollider1", false, false, false},
                      TagCase{"tunnleCamera", true, false, false}, TagCase{"Finish", true, false, false},
                      TagCase{"signal", true, true, false}, TagCase{"SlowerSpeed", true, false, false},
                      TagCase{"ground", false, false, false}, TagCase{"street", false, false, true},
                      TagCase{"Coin", true, false, false}, TagCase{"checkpoint", true, false, false}));

TEST_F(RiderRig, ARoadRisingAheadIsRiddenOnItsRailIsNot) {
    // The road's tag ("street" above is a rail: it faces the bike), here facing up at 30°: a hill.
    GameObject& hill = obstacle(0.5f, "street");
    // The ray now enters through the top face: with the box 0.3 m high and its centre 1 m ahead,
    // it meets that face 0.15 / sin 30° = 0.3 m before the centre, about 0.7 m from the probe.
    hill.setRotation(hill.rotation() * quatFromEuler({-30, 0, 0}));
    steps(1);
    const GameObject& from = *anim->eventPoint;
    // The test casts the ray itself first, so that "no crash" cannot come from missing the hill.
    // The normal's y should be about cos 30° ≈ 0.87, hence the bound of 0.8.
    const auto hit = physics->raycast(from.position(), from.forward(), 1.0f);
    ASSERT_TRUE(hit && hit->gameObject == &hill);
    EXPECT_GT(hit->normal.y, 0.8f);
    riderFrame(90);
    EXPECT_FALSE(b->crash);
}

TEST_F(RiderRig, NeverCrashesIntoItsOwnBike) {
    // A child of the bike right in front of the probe, at a speed well over the limit: only its
    // belonging to the bike can prevent the crash.
    GameObject& part = rt->createObject("Bumper", &b->gameObject());
    part.setPosition(anim->eventPoint->position() + anim->eventPoint->forward() * 0.6f);
    part.addComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.2f});
    steps(1);
    riderFrame(120);
    EXPECT_FALSE(b->crash);
}

TEST_F(RiderRig, InTheAirTheProbeLooksFourteenDegreesDown) {
    // 0.8 m ahead and 0.2 m down: below the straight line, on the tilted one (tan 14° × 0.8 ≈ 0.2).
    obstacle(0.7f, "Untagged", false, 0.32f);
    steps(1);
    // The box is 0.3 m high, so its top is 0.32 − 0.15 = 0.17 m below the probe. The level ray
    // passes over it; the tilted one is 0.7 × tan 14° ≈ 0.175 m down at the near face and just
    // meets it. Only the grounded flag differs between the two frames.
    riderFrame(90, true);
    EXPECT_FALSE(b->crash);
    riderFrame(90, false);
    EXPECT_TRUE(b->crash);
}

TEST_F(RiderRig, BackInTheSaddleAfterTheRestUprightWithItsHeadingAndNoJump) {
    // A heading other than zero, so that a reset which dropped the heading would show.
    b->gameObject().setEulerAngles({0, 30, 0});
    steps(10);
    const float standing = b->gameObject().position().y;
    GameObject& wall = obstacle(0.5f);
    steps(1);
    riderFrame(90);
    ASSERT_TRUE(b->crash);
    // Removed so that it can neither restart the rest nor get in the way of the bike as it is
    // stood up.
    rt->destroy(wall);
    // The bike falls over while the rider lies there.
    b->myRigidbody->setAngularVelocity(b->gameObject().forward() * 3.0f);
    float heading = 0; // where it heads as it lies, the frame before it is stood up
    float seconds = 0;
    // The bound of 6 s ends the loop if the rest never does; the expected time is 5 s.
    while (b->crash && seconds < 6) {
        heading = b->gameObject().eulerAngles().y;
        steps(1);
        seconds += Runtime::kPhysicsStep;
    }
    EXPECT_NEAR(seconds, 5.0f, 0.05f);
    EXPECT_TRUE(riderOn());
    EXPECT_EQ(rider().localPosition(), anim->myPosition);
    float highest = b->gameObject().position().y;
    // Watches another two seconds, since a bike set down inside the road would be pushed up only
    // in the steps after the reset.
    for (int i = 0; i < 100; ++i) {
        steps(1);
        highest = std::max(highest, b->gameObject().position().y);
    }
    // Stood up to its riding height, not launched above it.
    EXPECT_LT(highest - standing, 0.5f);
    EXPECT_NEAR(b->gameObject().position().y, standing, 0.1f);
    // deltaAngle compares around the full circle, so 359° and 1° count as 2° apart.
    EXPECT_NEAR(deltaAngle(b->gameObject().eulerAngles().y, heading), 0, 3);
    EXPECT_LT(std::abs(deltaAngle(b->gameObject().eulerAngles().z, 0)), 10);
    EXPECT_FALSE(b->crash);
}

TEST_F(RiderRig, ACrashWhileDownRestartsTheRestWithoutASecondHit) {
    obstacle(0.5f);
    steps(1);
    riderFrame(90);
    ASSERT_TRUE(b->crash);
    // A hundred steps of 0.02 s take 2 s off the 5 s rest, which leaves 3.
    for (int i = 0; i < 100; ++i)
        steps(1);
    EXPECT_NEAR(anim->timer, 3.0f, 0.05f);
    // Placed anew because the box is positioned from where the probe is now. The second crash sets
    // the timer back to 5 but adds no hit, as the rider is already down.
    obstacle(0.5f);
    steps(1);
    riderFrame(90);
    EXPECT_EQ(anim->timer, 5.0f);
    EXPECT_EQ(anim->hit_count, 1);
}

TEST_F(RiderRig, EachCrashCountsOneHitShownOnTheHealthBar) {
    GameObject& hud = rt->createObject("HUD");
    auto& bar = rt->createObject("Health", &hud).addComponent<UiImage>();
    auto& text = rt->createObject("Value", &hud).addComponent<Text>();
    anim->Health_bar = &bar;
    anim->health_value = &text;
    // Each hit takes a fifth off the bar: one leaves 0.8, two leave 0.6.
    const std::pair<float, const char*> shown[] = {{0.8f, "80%"}, {0.6f, "60%"}};
    for (auto [fill, label] : shown) {
        GameObject& wall = obstacle(0.5f);
        steps(1);
        riderFrame(90);
        rt->destroy(wall);
        // Less than one step of 0.02 s, so the rest is over with the next step and the rider is up
        // again for the second wall.
        anim->timer = 0.001f; // skip the rest
        steps(2);
        EXPECT_FLOAT_EQ(bar.fillAmount(), fill);
        EXPECT_EQ(text.text, label);
    }
    EXPECT_EQ(anim->hit_count, 2);
    EXPECT_FALSE(anim->hit_1);
    // hit_1 is still false just after the second crash and must be true again once these 3.2 s
    // have passed.
    for (int i = 0; i < 160; ++i)
        steps(1);
    EXPECT_TRUE(anim->hit_1);
}

class HitCountScene : public RiderRig, public ::testing::WithParamInterface<std::pair<const char*, bool>> {
    void SetUp() override {
        // Set before the base SetUp, which loads the scene under this name.
        scene = GetParam().first;
        RiderRig::SetUp();
    }
};

// The count is set directly, without crashes. In "level4" the message comes once per step for as
// long as the count stands, so three steps give three; in "level3" there is none.
TEST_P(HitCountScene, ThreeHitsFailOnlyLevelFourEveryFrame) {
    auto& listener = b->gameObject().addComponent<CrashListener>();
    anim->hit_count = 3;
    steps(3);
    EXPECT_EQ(listener.heard, GetParam().second ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rider, HitCountScene,
                         ::testing::Values(std::pair{"level4", true}, std::pair{"level3", false}));

TEST_F(RiderRig, WithIKOffOnlyTheRightHandLetsGo) {
    Animator& a = *anim->animator;
    // The starting state, full weight and the hand within 2 cm of the grip, without which the hand
    // being away from it later would prove nothing.
    EXPECT_FLOAT_EQ(a.ikPositionWeight(IKGoal::RightHand), 1);
    const Vec3 grip = anim->IKPoints.rightHand->position();
    EXPECT_LT(glm::distance(a.bone("Pelvis/Spine/UpperArmR/ForearmR/HandR")->position(), grip), 0.02f);
    anim->ikActive = false;
    steps(2);
    EXPECT_FLOAT_EQ(a.ikPositionWeight(IKGoal::RightHand), 0);
    EXPECT_FLOAT_EQ(a.ikRotationWeight(IKGoal::RightHand), 0);
    for (IKGoal g : {IKGoal::LeftHand, IKGoal::LeftFoot, IKGoal::RightFoot})
        EXPECT_FLOAT_EQ(a.ikPositionWeight(g), 1);
    // The weight alone could be 0 without effect; the distance shows that the hand really left the
    // grip.
    EXPECT_GT(glm::distance(a.bone("Pelvis/Spine/UpperArmR/ForearmR/HandR")->position(), grip), 0.02f);
}

TEST_F(RiderRig, TheRagdollFallsStaysJoinedLiesOnTheGroundAndComesBack) {
    // The bike is moving when the crash comes, so the rider has speed to be thrown clear with.
    b->myRigidbody->setVelocity(b->gameObject().forward() * 25.0f);
    steps(1);
    obstacle(0.5f);
    steps(1);
    riderFrame(90);
    ASSERT_TRUE(b->crash);
    std::vector<RigidBody*> limbs;
    limbsOf(rider(), limbs);
    std::vector<Joint*> joints;
    for (RigidBody* limb : limbs) {
        EXPECT_FALSE(limb->isKinematic());
        if (Joint* j = limb->gameObject().getComponent<Joint>()) joints.push_back(j);
    }
    // Ten joints for eleven limbs: each limb but one hangs from another, so the body holds
    // together as a single tree.
    ASSERT_EQ(joints.size(), 10u);
    GameObject& pelvis = *anim->animator->bone("Pelvis");
    const float startY = pelvis.position().y;
    // 150 steps are 3 s, which stays within the 5 s rest, so the limbs are loose throughout the
    // loop.
    for (int i = 0; i < 150; ++i) {
        steps(1);
        for (Joint* j : joints) {
            // Held at the joint: no farther from the limb it hangs from than the bones are long.
            const GameObject& limb = j->gameObject();
            const float length = glm::length(limb.localPosition());
            EXPECT_LT(glm::distance(limb.position(), j->connectedBody->gameObject().position()),
                      length + 0.06f)
                << limb.name() << " at step " << i;
        }
    }
    EXPECT_LT(pelvis.position().y, startY - 0.2f); // it fell
    for (RigidBody* limb :
         limbs) // on the road, not through it: a joint sits inside its limb, a few cm of give
        EXPECT_GT(limb->gameObject().position().y, -0.1f) << limb->gameObject().name();
    EXPECT_GT(glm::distance(pelvis.position(), b->gameObject().position()), 1.0f); // thrown clear
    // Back in the saddle pose after the rest.
    stepUntil(4, [&] { return !b->crash; });
    ASSERT_FALSE(b->crash);
    steps(1);
    EXPECT_TRUE(riderOn());
    for (RigidBody* limb : limbs)
        EXPECT_TRUE(limb->isKinematic());
    // The pelvis has to return to its exact place in the pose; an offset left over from the fall
    // would shift the whole rider.
    EXPECT_LT(glm::distance(pelvis.localPosition(), Vec3(0, 0.06f, 0)), 1e-4f);
    // The hand back on the grip shows that the IK pass works again after the ragdoll.
    EXPECT_LT(glm::distance(anim->animator->bone("Pelvis/Spine/UpperArmR/ForearmR/HandR")->position(),
                            anim->IKPoints.rightHand->position()),
              0.02f);
}
