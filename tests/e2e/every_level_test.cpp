// Every level, started directly with the autopilot riding, ends on its completion panel. One case per level
// so they run side by side. Levels that cannot be won yet for a reason outside the level's own rules stand
// in the table below: they still run and report how they ended, and a pending level that now completes
// fails until it is taken out of the table.
#include "tests/e2e/game_run.h"

#include <map>
#include <string>

namespace tg::e2e {
namespace {

// Level number → why it cannot be completed yet. Every level completes today.
const std::map<int, const char*> kPending = {};

class EveryLevel : public GameRun, public ::testing::WithParamInterface<int> {};

TEST_P(EveryLevel, TheAutopilotCompletesIt) {
    const int level = GetParam();
    app::Options options;
    options.scene = "level" + std::to_string(level);
    options.autopilot = true;
    ASSERT_TRUE(open(options)) << logLinesWith("error");
    const LevelEnd end = rideToTheEnd();

    const auto pending = kPending.find(level);
    if (pending == kPending.end()) {
        EXPECT_EQ(end.outcome, LevelEnd::Completed) << options.scene << ": " << end.describe();
    } else if (end.outcome == LevelEnd::Completed) {
        ADD_FAILURE() << options.scene << " now completes (" << end.describe()
                      << "): take it out of the pending table in " << __FILE__;
    } else {
        GTEST_SKIP() << "pending: " << pending->second << "; this run: " << end.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, 21),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "level" + std::to_string(p.param);
                         });

} // namespace
} // namespace tg::e2e
