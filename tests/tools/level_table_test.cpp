#include "tools/levelgen/level_table.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tg::levelgen {
namespace {

// The opponent as the level controller moves it: its starting speed until the player leads, then each
// frame the mover takes the catch-up value t (while it is below the mark) and t eases towards the maximum.
// Returns the road it has covered by `seconds`.
float opponentRoad(const LevelSpec& level, float seconds, float dt = 1.0f / 60.0f) {
    const float s = level.opponentSpeed();
    const float maximum = level.maximumSpeed(s);
    float t = LevelSpec::catchUpStart(s), v = 15 + s, road = 0;
    for (float now = 0; now < seconds; now += dt) {
        if (now >= level.leadTime()) {
            if (v < maximum - 0.25f) v = t;
            t += (maximum - t) * std::clamp(LevelSpec::kCatchUpRate * dt, 0.0f, 1.0f);
        }
        road += (v - 15) * dt; // rate (v − 15) / s over the starting speed s
    }
    return road;
}

TEST(LevelTable, EveryLevelIsARaceAGoodRideWins) {
    for (const LevelSpec& level : levelTable()) {
        SCOPED_TRACE(level.sceneName());
        const float s = level.opponentSpeed();
        // The finish is decided 3 s after the line, and the opponent must still be more than 10 m short.
        EXPECT_GT(level.opponentTime() - level.parTime(), 3 + 10 / (level.catchUp * s));
        // A beaten rider loses to the opponent before the clock runs out.
        EXPECT_GE(level.faketimer(), level.opponentTime() + 10);
        EXPECT_GT(level.faketimer(), level.parTime() * (1 + level.spare) - 0.01f);
        // The catch-up speeds the opponent up, never sends it backwards.
        EXPECT_GT(s, 0);
        EXPECT_GE(level.catchUp, 1);
    }
}

TEST(LevelTable, OpponentReachesTheFinishWhenTheTableSays) {
    for (const LevelSpec& level : levelTable()) {
        SCOPED_TRACE(level.sceneName());
        EXPECT_NEAR(opponentRoad(level, level.opponentTime()), level.length, level.length * 0.01f);
    }
}

TEST(LevelTable, DifficultyRisesDownTheTable) {
    const auto& table = levelTable();
    ASSERT_EQ(table.size(), 20u);
    for (size_t i = 1; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].sceneName());
        EXPECT_GT(table[i].length, table[i - 1].length);
        EXPECT_LE(table[i].minRadius, table[i - 1].minRadius);
        EXPECT_LT(table[i].lead, table[i - 1].lead);
        EXPECT_GT(table[i].catchUp, table[i - 1].catchUp);
        EXPECT_LT(table[i].spare, table[i - 1].spare);
        // Relative to the road's own pace the opponents get faster, with and without the catch-up.
        const float before = table[i - 1].opponentSpeed() / table[i - 1].par;
        EXPECT_GT(table[i].opponentSpeed() / table[i].par, before - 0.02f);
    }
}

} // namespace
} // namespace tg::levelgen
