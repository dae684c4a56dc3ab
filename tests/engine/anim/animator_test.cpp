// The animator: poses laid over each other by parameters, fades, the bind pose put back every frame, the
// IK handler and the chains it feeds; two-bone IK on its own.
#include "engine/anim/anim_classes.h"
#include "engine/anim/animator.h"
#include "engine/anim/two_bone_ik.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

#include <gtest/gtest.h>

using namespace tg;

namespace {

// A quaternion and its negative describe the same rotation, so the absolute value of the dot
// product is compared with 1. For unit quaternions that value is the cosine of half the angle
// between them: the default tolerance of 1e-3 lets about 5 degrees pass.
bool sameRotation(const Quat& a, const Quat& b, float tolerance = 1e-3f) {
    return std::abs(std::abs(glm::dot(a, b)) - 1.0f) < tolerance;
}

} // namespace

struct TwoBoneCase {
    Vec3 target;
    // With bones of 0.4 and 0.3 a target can be reached from 0.1 to 0.7 away from the root. The
    // first two cases lie about 0.51 and 0.45 away, the last two 2 and about 1.41.
    bool reachable;
};
class TwoBone : public ::testing::TestWithParam<TwoBoneCase> {};

TEST_P(TwoBone, MiddleKeepsBothLengthsAndBendsTowardsThePole) {
    const Vec3 root(0, 1, 0), pole(0, 1, 2);
    const float upper = 0.4f, lower = 0.3f;
    const Vec3 target = GetParam().target;
    const Vec3 middle = twoBoneMiddle(root, target, pole, upper, lower);
    EXPECT_NEAR(glm::distance(root, middle), upper, 1e-4f);
    const Vec3 toTarget = glm::normalize(target - root);
    if (GetParam().reachable) {
        EXPECT_NEAR(glm::distance(middle, target), lower, 1e-3f);
        // Taking away the part of the upper bone that runs along the line to the target leaves the
        // sideways bend. A positive dot product with the pole's direction means the joint bulges
        // to the pole's side.
        EXPECT_GT(glm::dot(middle - root - toTarget * glm::dot(middle - root, toTarget), pole - root), 0);
    } else {
        // The lower bone cannot end at a target this far off, so its length is not checked here;
        // the two unit vectors must coincide, which makes their dot product 1.
        EXPECT_NEAR(glm::dot(glm::normalize(middle - root), toTarget), 1, 1e-3f); // straight at it
    }
}

INSTANTIATE_TEST_SUITE_P(Anim, TwoBone,
                         ::testing::Values(TwoBoneCase{{0, 0.5f, 0.1f}, true},
                                           TwoBoneCase{{0.2f, 0.6f, 0}, true}, TwoBoneCase{{0, -1, 0}, false},
                                           TwoBoneCase{{1, 1, 1}, false}));

struct Figure : ::testing::Test {
    std::unique_ptr<Runtime> rt;
    GameObject* root = nullptr;
    GameObject *upper = nullptr, *lower = nullptr, *end = nullptr;
    Animator* animator = nullptr;

    void SetUp() override {
        registerAnimClasses();
        log::setStderr(false);
        rt = std::make_unique<Runtime>();
    }
    void TearDown() override {
        // The runtime goes first, while log output to stderr is still switched off.
        rt.reset();
        log::setStderr(true);
    }
    // An arm hanging from (0, 1, 0): shoulder, elbow 0.4 below it, hand 0.3 below that.
    Animator& arm(const std::function<void(Animator&)>& configure) {
        // The hierarchy, the animator's data and the test's own settings from configure are all in
        // place before endBatch closes the batch.
        rt->beginBatch();
        root = &rt->createObject("Figure");
        upper = &rt->createObject("Upper", root);
        upper->setLocalPosition({0, 1, 0});
        lower = &rt->createObject("Lower", upper);
        lower->setLocalPosition({0, -0.4f, 0});
        end = &rt->createObject("Hand", lower);
        end->setLocalPosition({0, -0.3f, 0});
        animator = &root->addComponent<Animator>();
        // Paths start below the object that holds the animator. Poses and IK chains name bones by
        // these same paths.
        animator->skeleton = {"Upper", "Upper/Lower", "Upper/Lower/Hand"};
        // Both parameters start at 0. "lift" is driven through setFloat and "up" through setBool.
        animator->parameters = {{"lift", false, 0}, {"up", true, 0}};
        // Both poses turn the shoulder about the same axis, so a weight w of "raised" over "ride"
        // gives a pitch of -30 - 60w degrees.
        animator->poses = {{"ride", {{"Upper", quatFromEuler({-30, 0, 0})}}},
                           {"raised", {{"Upper", quatFromEuler({-90, 0, 0})}}}};
        animator->basePose = "ride";
        configure(*animator);
        rt->endBatch();
        return *animator;
    }
};

TEST_F(Figure, APoseBlendsInByItsParameter) {
    // The range 0 to 2 of "lift" maps to weights 0 to 1, and a fade time of 0 lets the weight
    // arrive within a single evaluate.
    Animator& a = arm([](Animator& a) { a.blends = {{"raised", "lift", 0, 2, 0}}; });
    // A lift of 1 is weight 0.5, hence -60 degrees. Lifts of 5 and -3 fall outside the range and
    // must clamp to its ends, -90 and -30.
    const std::pair<float, float> cases[] = {{0, -30}, {1, -60}, {2, -90}, {5, -90}, {-3, -30}};
    for (auto [lift, pitch] : cases) {
        a.setFloat("lift", lift);
        a.evaluate(0.016f);
        EXPECT_TRUE(sameRotation(upper->localRotation(), quatFromEuler({pitch, 0, 0}))) << lift;
    }
}

TEST_F(Figure, BoolParametersAndFadesMoveTheWeightOverTime) {
    Animator& a = arm([](Animator& a) { a.blends = {{"raised", "up", 0, 1, 0.5f}}; });
    a.evaluate(0.1f);
    EXPECT_FLOAT_EQ(a.blendWeight(0), 0);
    a.setBool("up", true);
    a.evaluate(0.1f);
    // A fade of 0.5 s covers the whole way from 0 to 1, so a step of 0.1 s moves the weight by
    // 0.2.
    EXPECT_NEAR(a.blendWeight(0), 0.2f, 1e-5f);
    // Ten more steps would carry the weight from 0.2 to 2.2 if it were not held at 1.
    for (int i = 0; i < 10; ++i)
        a.evaluate(0.1f);
    EXPECT_FLOAT_EQ(a.blendWeight(0), 1);
    EXPECT_TRUE(sameRotation(upper->localRotation(), quatFromEuler({-90, 0, 0})));
}

TEST_F(Figure, EveryFrameStartsFromTheBindPose) {
    Animator& a = arm([](Animator&) {});
    // No pose mentions this bone, so nothing but the bind pose can bring back the position and
    // rotation that arm() gave it.
    lower->setLocalPosition({1, 2, 3});
    lower->setLocalRotation(quatFromEuler({10, 20, 30}));
    a.evaluate(0.016f);
    EXPECT_EQ(lower->localPosition(), Vec3(0, -0.4f, 0));
    EXPECT_TRUE(sameRotation(lower->localRotation(), Quat(1, 0, 0, 0)));
}

TEST_F(Figure, UnknownNamesWarnOnceAndChangeNothing) {
    log::Capture log;
    // Both the pose and the parameter of this blend are missing. The two setFloat calls and the
    // evaluation must still leave one warning for each name.
    Animator& a = arm([](Animator& a) { a.blends = {{"missing", "nothing", 0, 1, 0}}; });
    a.setFloat("nothing", 1);
    a.setFloat("nothing", 2);
    a.evaluate(0.016f);
    EXPECT_EQ(a.getFloat("nothing"), 0);
    EXPECT_EQ(log.countContaining("no parameter \"nothing\""), 1);
    EXPECT_EQ(log.countContaining("no pose \"missing\""), 1);
    // The base pose is applied although the blend above it leads nowhere.
    EXPECT_TRUE(sameRotation(upper->localRotation(), quatFromEuler({-30, 0, 0})));
}

TEST_F(Figure, TheIKHandlerSetsGoalsThatTheChainReaches) {
    int calls = 0;
    // The grip is about 0.61 from the shoulder, inside the arm's reach of 0.7, so the hand can
    // arrive exactly.
    const Vec3 grip(0.1f, 0.6f, 0.45f);
    const Quat gripTurn = quatFromEuler({-60, 0, 0});
    Animator& a = arm([](Animator& a) {
        // The last entry is the pole, here behind the figure at z = -1; the elbow check further
        // down depends on its side.
        a.ikChains = {{IKGoal::RightHand, "Upper", "Upper/Lower", "Upper/Lower/Hand", {0, 0.5f, -1}}};
    });
    a.setIKHandler([&] {
        ++calls;
        a.setIKPosition(IKGoal::RightHand, grip);
        a.setIKRotation(IKGoal::RightHand, gripTurn);
        a.setIKPositionWeight(IKGoal::RightHand, 1);
        a.setIKRotationWeight(IKGoal::RightHand, 1);
    });
    rt->frame(0.016f);
    EXPECT_EQ(calls, 1);
    EXPECT_LT(glm::distance(end->position(), grip), 1e-3f);
    EXPECT_TRUE(sameRotation(end->rotation(), gripTurn));
    EXPECT_NEAR(glm::distance(upper->position(), lower->position()), 0.4f, 1e-4f);
    EXPECT_NEAR(glm::distance(lower->position(), end->position()), 0.3f, 1e-4f);
    EXPECT_LT(lower->position().z, end->position().z); // the elbow bends back, towards the pole

    // Half the weight: halfway between where the pose puts the hand and the grip.
    a.setIKHandler({});
    // The weights were left at 1 by the handler, so they are cleared to see the pose by itself.
    // The goal position is not set again: the half weight below still pulls towards the grip.
    a.setIKPositionWeight(IKGoal::RightHand, 0);
    a.setIKRotationWeight(IKGoal::RightHand, 0);
    a.evaluate(0);
    const Vec3 posed = end->position();
    a.setIKPositionWeight(IKGoal::RightHand, 0.5f);
    a.evaluate(0);
    EXPECT_LT(glm::distance(end->position(), (posed + grip) * 0.5f), 1e-3f);
}

TEST_F(Figure, ADisabledAnimatorLeavesTheFigureAlone) {
    Animator& a = arm([](Animator&) {});
    // One frame with the animator enabled comes first, so the test covers an animator that has
    // already been driving the bones.
    rt->frame(0.016f);
    a.setEnabled(false);
    upper->setLocalRotation(quatFromEuler({0, 0, 70}));
    rt->frame(0.016f);
    EXPECT_TRUE(sameRotation(upper->localRotation(), quatFromEuler({0, 0, 70})));
}
