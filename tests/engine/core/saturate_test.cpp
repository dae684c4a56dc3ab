/*
 * Checks with a table that a double becomes an int by cutting toward zero, that values out of
 * range stop at INT_MIN or INT_MAX, and that NaN gives 0.
 */
#include "engine/core/saturate.h"

#include <gtest/gtest.h>

#include <climits>

TEST(SaturatingInt, StopsAtTheIntsEndsAndReadsNanAsZero) {
    const struct {
        double in;
        int out;
    } cases[] = {{2.9, 2},
                 {-2.9, -2},
                 {1e30, INT_MAX},
                 {-1e30, INT_MIN},
                 {2147483647.5, INT_MAX},
                 {-2147483648.5, INT_MIN},
                 {HUGE_VAL, INT_MAX},
                 {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(tg::saturatingInt(c.in), c.out) << c.in;
}
