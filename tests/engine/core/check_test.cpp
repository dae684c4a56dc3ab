// The assertion macro: on where invariants are checked (Debug and sanitizer builds), gone elsewhere.
#include "engine/core/check.h"
#include "engine/core/runtime.h"

#include <gtest/gtest.h>

using namespace tg;

namespace {

#if defined(TWISTGRIP_ASSERTS) && TWISTGRIP_ASSERTS

// EXPECT_DEATH runs the statement in a child process and matches its error output against a
// regular expression, so the plus signs and parentheses in the pattern are escaped.
TEST(AssertDeathTest, AFailedInvariantNamesItselfAndStopsTheProgram) {
    EXPECT_DEATH(TG_ASSERT(1 + 1 == 3, "arithmetic holds"),
                 "assertion failed: 1 \\+ 1 == 3 \\(arithmetic holds\\)");
}

TEST(AssertDeathTest, ClosingABatchThatWasNeverOpenedIsCaught) {
    EXPECT_DEATH(
        {
            Runtime rt;
            rt.endBatch();
        },
        "endBatch closes a batch that beginBatch opened");
}

TEST(Assert, AHoldingInvariantCostsNothingButTheCheck) {
    int evaluated = 0;
    TG_ASSERT(++evaluated == 1, "evaluated once");
    EXPECT_EQ(evaluated, 1);
}

#else

TEST(Assert, AReleaseBuildDoesNotEvenEvaluateTheCondition) {
    int evaluated = 0;
    // The condition is dropped unevaluated here, so the increment does not happen; a condition
    // given to TG_ASSERT must carry no side effect the program needs.
    TG_ASSERT(++evaluated == 1, "never evaluated");
    EXPECT_EQ(evaluated, 0);
}

#endif

} // namespace
