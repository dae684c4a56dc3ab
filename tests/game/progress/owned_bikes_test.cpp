#include "game/progress/owned_bikes.h"

#include "engine/core/log.h"
#include "game/progress/progress.h"

#include <gtest/gtest.h>

using namespace tg;
using namespace tg::game;

TEST(OwnedBikes, OnlyAnOwnedBikeIsRiddenAndAStaleChoiceFallsBackToBike1Once) {
    const struct {
        int bike, ubike1, ubike2;
        int ridden;
        int warnings;
    } cases[] = {
        {0, 0, 0, 0, 0},                                                    // no choice yet
        {1, 0, 0, 1, 0}, {2, 1, 0, 2, 0}, {3, 0, 1, 3, 0}, {2, 0, 1, 1, 1}, // bike 2 not bought
        {3, 1, 0, 1, 1},                                                    // bike 3 not bought
        {3, 0, 2, 1, 1}, // an odd ownership value is no purchase
        {7, 1, 1, 7, 0}, // no such bike: left to the scene's own fallback
    };
    for (const auto& c : cases) {
        PrefsStore store = PrefsStore::inMemory();
        store.setInt(keys::kBike, c.bike);
        store.setInt(keys::kUBike1, c.ubike1);
        store.setInt(keys::kUBike2, c.ubike2);
        log::Capture cap;
        EXPECT_EQ(chosenBike(store), c.ridden) << c.bike << " " << c.ubike1 << c.ubike2;
        EXPECT_EQ(chosenBike(store), c.ridden) << "a second reader agrees";
        EXPECT_EQ(cap.countContaining("a bike not bought; bike 1 is ridden"), c.warnings);
        EXPECT_EQ(store.getInt(keys::kBike), c.ridden);
    }
}
