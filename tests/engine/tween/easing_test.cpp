/*
 * Checks the easing curves from two sides: rules that hold for every curve, then known values of
 * chosen ones. The first test walks the enum by index up to kEaseCount and takes each name there
 * and back; the second finds its curves by name, so it leans on the same lookup.
 */
#include "engine/tween/easing.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tg;

TEST(Easing, EveryCurveStartsAtZeroEndsAtOneAndRoundTripsItsName) {
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease ease = static_cast<Ease>(i);
        // The ends are compared exactly. A plain 2^(10t - 10) would give about 0.001 at t = 0, so
        // such a curve needs its ends handled apart.
        EXPECT_EQ(applyEase(ease, 0.0f), 0.0f) << easeName(ease);
        EXPECT_EQ(applyEase(ease, 1.0f), 1.0f) << easeName(ease);
        // Input outside 0 to 1 is held at the nearer end, and NaN counts as the start.
        EXPECT_EQ(applyEase(ease, -2.0f), 0.0f) << easeName(ease);
        EXPECT_EQ(applyEase(ease, 7.0f), 1.0f) << easeName(ease);
        EXPECT_EQ(applyEase(ease, NAN), 0.0f) << easeName(ease);
        EXPECT_EQ(easeFromName(easeName(ease)), ease);
        // Continuous: no jumps between neighbouring samples (circ is steepest, 0.1 per step at its end).
        float previous = 0.0f;
        for (int k = 1; k <= 200; ++k) {
            const float value = applyEase(ease, static_cast<float>(k) / 200.0f);
            EXPECT_LT(std::fabs(value - previous), 0.12f) << easeName(ease) << " at " << k;
            previous = value;
        }
    }
    // The lookup minds upper and lower case: easeInOutSine is a known name, but not with a capital
    // E.
    EXPECT_FALSE(easeFromName("EaseInOutSine").has_value());
    EXPECT_FALSE(easeFromName("").has_value());
}

TEST(Easing, ShapesAtKnownFractions) {
    struct Case {
        const char* name;
        float t, value;
    } cases[] = {
        {"linear", 0.3f, 0.3f},
        {"easeInQuad", 0.5f, 0.25f},
        {"easeOutQuad", 0.5f, 0.75f},
        {"easeInOutQuad", 0.25f, 0.125f},
        {"easeInCubic", 0.5f, 0.125f},
        {"easeOutCubic", 0.5f, 0.875f},
        {"easeInOutCubic", 0.5f, 0.5f},
        {"easeInQuart", 0.5f, 0.0625f},
        {"easeInOutQuart", 0.75f, 0.96875f},
        {"easeInQuint", 0.5f, 0.03125f},
        {"easeOutQuint", 0.5f, 0.96875f},
        {"easeInSine", 0.5f, 0.29289f},
        {"easeOutSine", 0.5f, 0.70711f},
        {"easeInOutSine", 0.5f, 0.5f},
        {"easeInExpo", 0.5f, 0.03125f},
        {"easeOutExpo", 0.5f, 0.96875f},
        {"easeInOutExpo", 0.5f, 0.5f},
        {"easeInCirc", 0.6f, 0.2f},
        {"easeOutCirc", 0.4f, 0.8f},
        {"easeInOutBack", 0.5f, 0.5f},
        {"easeOutBounce", 0.5f, 0.765625f},
        {"easeInBounce", 0.5f, 0.234375f},
        {"easeInOutBounce", 0.5f, 0.5f},
    };
    // Two entries worked through: easeInCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2, and
    // easeInOutQuart at 0.75 is 1 - 0.5^4 / 2 = 0.96875.
    for (const Case& c : cases) {
        auto ease = easeFromName(c.name);
        // Stops here on an unknown name, since the next line dereferences the result.
        ASSERT_TRUE(ease.has_value()) << c.name;
        EXPECT_NEAR(applyEase(*ease, c.t), c.value, 1e-4f) << c.name;
    }
    // Back pulls back before it goes, and overshoots before it settles; elastic rings past the end.
    EXPECT_LT(applyEase(Ease::easeInBack, 0.3f), 0.0f);
    EXPECT_GT(applyEase(Ease::easeOutBack, 0.7f), 1.0f);
    EXPECT_GT(applyEase(Ease::easeOutElastic, 0.1f), 1.0f);
}
