/*
 * Checks the angle, smoothing and number formatting helpers against values worked out by hand,
 * with tolerances where trigonometry or repeated steps round.
 */
#include "engine/core/math.h"

#include <gtest/gtest.h>

using namespace tg;

TEST(Euler, RoundTripsTheGamesConvention) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 90, 5}, {45, 270, 180}, {300, 10, 359}};
    for (const Vec3& e : cases) {
        Vec3 back = eulerFromQuat(quatFromEuler(e));
        Quat a = quatFromEuler(e), b = quatFromEuler(back);
        // One rotation can have several sets of angles, and q and -q turn alike, so the
        // quaternions are compared by the size of their dot product.
        EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(Euler, PositiveHeadingTurnsRightPositivePitchDipsPositiveRollLeansLeft) {
    Vec3 forward = quatFromEuler({0, 90, 0}) * Vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    Vec3 nose = quatFromEuler({30, 0, 0}) * Vec3(0, 0, 1);
    // A dip of 30° gives y = -sin 30° = -0.5.
    EXPECT_LT(nose.y, -0.4f);
    Vec3 up = quatFromEuler({0, 0, 20}) * Vec3(0, 1, 0);
    EXPECT_LT(up.x, -0.3f);
}

TEST(MathHelpers, LerpClampsMoveTowardsStopsAtTarget) {
    EXPECT_FLOAT_EQ(lerp(0, 10, 1.5f), 10);
    EXPECT_FLOAT_EQ(lerp(0, 10, -1), 0);
    EXPECT_FLOAT_EQ(moveTowards(0, 1, 5), 1);
    EXPECT_FLOAT_EQ(moveTowards(0, -10, 2), -2);
    // The short way from 350 to 10 is +20, so halfway is 360, not wrapped to 0.
    EXPECT_FLOAT_EQ(lerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
}

TEST(MathHelpers, SmoothDampConvergesWithoutOvershoot) {
    float v = 0, x = 0;
    float maxSeen = 0;
    // 600 steps make 10 s, far beyond the 0.3 s smoothing time.
    for (int i = 0; i < 600; ++i) {
        x = smoothDamp(x, 10, v, 0.3f, 1.0f / 60);
        maxSeen = std::max(maxSeen, x);
    }
    EXPECT_NEAR(x, 10, 1e-3f);
    EXPECT_LE(maxSeen, 10.0f);
    float va = 0;
    float a = smoothDampAngle(350, 10, va, 0.1f, 1.0f);
    EXPECT_GT(a, 350);
}

TEST(Format, FixedTwoDecimals) {
    EXPECT_EQ(formatFixed(59.5f, 2), "59.50");
    EXPECT_EQ(formatFixed(-0.013f, 2), "-0.01");
}
