#include "game/progress/progress.h"

#include <gtest/gtest.h>

using namespace tg;
using namespace tg::game;

TEST(Progress, StatusKeysExistForExactlyTheTwentyLevelScenes) {
    const struct {
        const char* scene;
        const char* key; // nullptr: none
    } cases[] = {
        {"level1", "level1Status"}, {"level7", "level7Status"}, {"level20", "level20Status"},
        {"level0", nullptr},        {"level21", nullptr},       {"level01", nullptr},
        {"Level3", nullptr},        {"level", nullptr},         {"level3 ", nullptr},
        {"Menu", nullptr},          {"sandbox", nullptr},       {"level-1", nullptr},
    };
    for (const auto& c : cases) {
        auto key = keys::statusKeyForScene(c.scene);
        if (c.key)
            EXPECT_EQ(key, std::optional<std::string>(c.key)) << c.scene;
        else
            EXPECT_FALSE(key) << c.scene;
    }
}

TEST(Progress, CoinsAreReadModifyWriteAndSpendingNeedsTheBalance) {
    PrefsStore store = PrefsStore::inMemory();
    addCoins(store, 5);
    addCoins(store, 300);
    EXPECT_EQ(store.getInt(keys::kCoins), 305);
    EXPECT_FALSE(spendCoins(store, 1000));
    EXPECT_EQ(store.getInt(keys::kCoins), 305);
    addCoins(store, 695);
    EXPECT_TRUE(spendCoins(store, 1000));
    EXPECT_EQ(store.getInt(keys::kCoins), 0);
    EXPECT_TRUE(store.hasKey(keys::kCoins));
}
