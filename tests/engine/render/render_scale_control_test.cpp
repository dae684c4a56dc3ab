// The automatic render scale on made-up frame times: steady slow frames step it down, a spike does not,
// room steps it back up, it settles at a boundary, and a scale asked for never moves.
#include "engine/render/render_scale_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace tg;

namespace {

constexpr double kBudget = 1000.0 / 60;

// Feeds frames whose time the model gives from the scale of the moment; counts the changes.
struct Ride {
    RenderScaleControl control;
    int changes = 0;

    void frames(int n, const std::function<double(float scale)>& ms) {
        for (int i = 0; i < n; ++i)
            changes += control.frame(ms(control.scale())) ? 1 : 0;
    }
};

// A frame whose fixed part does not depend on the scale and whose pixel part goes with its square.
std::function<double(float)> pixels(double fixedMs, double fullMs, double noiseMs = 0, unsigned seed = 1) {
    auto random = std::make_shared<std::mt19937>(seed);
    return [=](float scale) {
        std::uniform_real_distribution<double> noise(-noiseMs, noiseMs);
        return fixedMs + fullMs * scale * scale + (noiseMs > 0 ? noise(*random) : 0);
    };
}

} // namespace

TEST(RenderScaleControl, StartsFromTheWindowsPixelCount) {
    const struct {
        int width, height;
        float scale;
    } cases[] = {{1280, 720, 1}, {1024, 768, 1}, {2400, 1080, 0.596f}, {3840, 2160, 0.5f}};
    for (const auto& c : cases) {
        RenderScaleControl control;
        control.startAuto(c.width, c.height);
        EXPECT_NEAR(control.scale(), c.scale, 1e-3) << c.width << "x" << c.height;
        EXPECT_TRUE(control.automatic());
    }
}

TEST(RenderScaleControl, SteadySlowFramesStepDownCoarselyToTheFloorAndNoFurther) {
    Ride ride;
    ride.control.startAuto(1280, 720);
    ride.frames(40, [](float) { return 20.0; });
    EXPECT_FLOAT_EQ(ride.control.scale(), 0.875f) << "one window of slow frames, one step";
    ride.frames(2000, [](float) { return 40.0; });
    EXPECT_FLOAT_EQ(ride.control.scale(), 0.5f);
    EXPECT_EQ(ride.changes, 4) << "1 → 0.875 → 0.75 → 0.625 → 0.5";
    EXPECT_FLOAT_EQ(ride.control.lowest(), 0.5f);
    EXPECT_FLOAT_EQ(ride.control.highest(), 1);

    // From a start between the steps, the steps land on the same scales.
    Ride phone;
    phone.control.startAuto(2400, 1080);
    phone.frames(40, [](float) { return 20.0; });
    EXPECT_FLOAT_EQ(phone.control.scale(), 0.5f);
}

TEST(RenderScaleControl, SpikesBelowHalfTheWindowDoNotMoveIt) {
    Ride ride;
    ride.control.startAuto(1280, 720);
    int frame = 0;
    // Every third frame takes a tenth of a second (a scene loading, a stall): the median stays fast.
    ride.frames(3000, [&](float) { return ++frame % 3 == 0 ? 100.0 : 10.0; });
    EXPECT_FLOAT_EQ(ride.control.scale(), 1);
    EXPECT_EQ(ride.changes, 0);
}

TEST(RenderScaleControl, RoomStepsBackUpAfterAWhileButNeverPastFullSize) {
    Ride ride;
    ride.control.startAuto(1280, 720);
    ride.frames(3000, [](float) { return 30.0; });
    ASSERT_FLOAT_EQ(ride.control.scale(), 0.5f);
    const int down = ride.changes;

    // Room, but only for three windows at a time: a slow window between resets the wait.
    int frame = 0;
    ride.frames(3000, [&](float) { return (frame++ / 30) % 4 == 3 ? 17.0 : 5.0; });
    EXPECT_FLOAT_EQ(ride.control.scale(), 0.5f) << "no steady room, no step up";

    int waited = 0;
    while (ride.control.scale() == 0.5f && waited < 1000) {
        ride.frames(1, [](float) { return 5.0; });
        ++waited;
    }
    EXPECT_FLOAT_EQ(ride.control.scale(), 0.625f) << "one step at a time";
    EXPECT_GE(waited, 3 * 30) << "four windows with room (the first may hold slow frames still)";
    EXPECT_LE(waited, 5 * 30);
    ride.frames(5000, [](float) { return 5.0; });
    EXPECT_FLOAT_EQ(ride.control.scale(), 1);
    EXPECT_EQ(ride.changes - down, 4);
    EXPECT_FLOAT_EQ(ride.control.highest(), 1);
}

TEST(RenderScaleControl, ABiggerScalePredictedNearTheBudgetIsNotTried) {
    // At 0.75, 11 ms would be 15 ms at 0.875 (if all of it grew with the pixels): too little room left.
    // 10 ms would be 13.6 ms: room. At 0.875 the frames take 12 ms, which at full size would be 15.7 ms.
    const struct {
        double ms;
        float scale;
    } cases[] = {{11, 0.75f}, {10, 0.875f}};
    for (const auto& c : cases) {
        Ride ride;
        ride.control.startAuto(1280, 720);
        ride.frames(70, [](float) { return 30.0; });
        ASSERT_FLOAT_EQ(ride.control.scale(), 0.75f);
        ride.frames(5000, [&](float s) { return s < 0.8f ? c.ms : 12.0; });
        EXPECT_FLOAT_EQ(ride.control.scale(), c.scale) << c.ms << " ms at 0.75";
    }
}

TEST(RenderScaleControl, SettlesAtTheBoundaryWithoutHunting) {
    const struct {
        const char* what;
        double fixedMs, fullMs, noiseMs;
        float scale;
    } cases[] = {
        // 19 ms at full size, 15 ms at 0.875: one step down and there it stays.
        {"pixels dominate", 2, 17, 1.5, 0.875f},
        // Most of the frame does not shrink with the pixels: it steps down until the median fits.
        {"fixed costs dominate", 15.5, 2, 0.4, 0.625f},
        // Right at the budget at 0.75 with noise either side.
        {"on the edge", 6, 10.67 / 0.5625, 1, 0.625f},
    };
    for (const auto& c : cases) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            Ride ride;
            ride.control.startAuto(1280, 720);
            ride.frames(60 * 600, pixels(c.fixedMs, c.fullMs, c.noiseMs, seed)); // ten minutes at 60 fps
            EXPECT_LE(ride.changes, 3) << c.what << ", seed " << seed;
            EXPECT_GE(ride.control.scale(), c.scale) << c.what << ", seed " << seed;
            EXPECT_LE(pixels(c.fixedMs, c.fullMs)(ride.control.scale()), kBudget + c.noiseMs)
                << c.what << ", seed " << seed;
        }
    }
}

TEST(RenderScaleControl, AStepUpThatFailsWaitsLongerBeforeTheNext) {
    // Frames that look roomy at 0.875 but are slow at full size (say the full-size target spills a cache):
    // each trial of full size costs a window of slow frames, and the trials grow rarer.
    Ride ride;
    ride.control.startAuto(1280, 720);
    std::vector<int> trials;
    int frame = 0, slow = 0;
    float before = 0;
    const int total = 60 * 600; // ten minutes at 60 fps
    ride.frames(total, [&](float scale) {
        if (scale == 1 && before != 1) trials.push_back(frame);
        before = scale;
        ++frame;
        slow += scale == 1;
        return scale == 1 ? 25.0 : 8.0;
    });
    ASSERT_GE(trials.size(), 5u);
    for (size_t i = 2; i < 5; ++i)
        EXPECT_GT(trials[i] - trials[i - 1], trials[i - 1] - trials[i - 2]) << "trial " << i;
    EXPECT_LT(slow, total * 3 / 100) << trials.size() << " trials";
}

TEST(RenderScaleControl, AScaleAskedForNeverMoves) {
    for (float asked : {0.25f, 0.5f, 1.0f}) {
        Ride ride;
        ride.control.fix(asked);
        EXPECT_FALSE(ride.control.automatic());
        ride.frames(3000, [](float) { return 80.0; });
        ride.frames(3000, [](float) { return 1.0; });
        EXPECT_FLOAT_EQ(ride.control.scale(), asked);
        EXPECT_EQ(ride.changes, 0);
        EXPECT_FLOAT_EQ(ride.control.lowest(), asked);
        EXPECT_FLOAT_EQ(ride.control.highest(), asked);
    }
}

TEST(RenderScaleControl, AResizeStartsAgainFromTheNewSize) {
    Ride ride;
    ride.control.startAuto(1280, 720);
    ride.frames(3000, [](float) { return 30.0; });
    ASSERT_FLOAT_EQ(ride.control.scale(), 0.5f);
    ride.control.startAuto(640, 360);
    EXPECT_FLOAT_EQ(ride.control.scale(), 1);
    EXPECT_FLOAT_EQ(ride.control.lowest(), 1);
    ride.frames(3 + 29, [](float) { return 30.0; });
    EXPECT_FLOAT_EQ(ride.control.scale(), 1) << "a window not yet full of the new size's frames";
}
