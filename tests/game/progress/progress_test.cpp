/*
 * Checks the saved progress: which scenes own a status key, how coins are added and spent, and how
 * a level's best time is read, replaced and shown. Each case works on its own in-memory
 * PrefsStore, so nothing carries over between tests. The best-time cases read first and then offer
 * a ride, because what the stored value reads as decides whether the ride may replace it.
 */
#include "game/progress/progress.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tg;
using namespace tg::game;

// The name must match exactly: a leading zero, a capital, a trailing space or a number outside 1
// to 20 gives no key.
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

// A missing balance counts as 0, so 5 + 300 = 305. A refused purchase takes nothing; 695 more
// makes exactly 1000, which is enough. Spending it all stores 0 and keeps the key.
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

// The first ride is kept because nothing is stored yet. An equal time, the second 52.5, does not
// beat the record, and a time of 0 is refused even where the level has none.
TEST(BestTime, KeptOnlyWhenTheRideBeatsIt) {
    PrefsStore store = PrefsStore::inMemory();
    EXPECT_EQ(keys::bestTimeKey(7), "BestTime7");
    EXPECT_FALSE(bestTime(store, 7));
    const struct {
        float ride;
        bool kept;
        float best; // afterwards
    } rides[] = {{52.5f, true, 52.5f}, {60.0f, false, 52.5f}, {52.5f, false, 52.5f}, {41.25f, true, 41.25f}};
    for (const auto& r : rides) {
        EXPECT_EQ(keepBestTime(store, 7, r.ride), r.kept) << r.ride;
        EXPECT_EQ(bestTime(store, 7), std::optional<float>(r.best)) << r.ride;
    }
    EXPECT_FALSE(bestTime(store, 8)) << "each level keeps its own";
    EXPECT_FALSE(keepBestTime(store, 8, 0)) << "no ride takes no time";
}

TEST(BestTime, AStoredValueOfAnotherTypeIsReadAsItsNumberOrLeftAsItIs) {
    const struct {
        const char* what;
        std::function<void(PrefsStore&)> write;
        std::optional<float> reads;
        bool warned;
    } cases[] = {
        {"an int", [](PrefsStore& s) { s.setInt("BestTime3", 50); }, 50.0f, false},
        {"a number as a string", [](PrefsStore& s) { s.setString("BestTime3", "48.5"); }, 48.5f, false},
        {"a word", [](PrefsStore& s) { s.setString("BestTime3", "fast"); }, std::nullopt, true},
        {"an empty string", [](PrefsStore& s) { s.setString("BestTime3", ""); }, std::nullopt, true},
        {"a negative time", [](PrefsStore& s) { s.setFloat("BestTime3", -4); }, std::nullopt, true},
        {"an endless time", [](PrefsStore& s) { s.setFloat("BestTime3", INFINITY); }, std::nullopt, true},
    };
    for (const auto& c : cases) {
        PrefsStore store = PrefsStore::inMemory();
        c.write(store);
        // The stored value is kept with its type, so the comparison below also notices a rewrite
        // that changes only the type.
        const auto before = store.value("BestTime3");
        log::Capture capture;
        EXPECT_EQ(bestTime(store, 3), c.reads) << c.what;
        // Counted before keepBestTime runs, so that the one warning expected is the one from
        // reading.
        EXPECT_EQ(capture.countContaining("\"BestTime3\""), c.warned ? 1 : 0) << c.what;
        // A faster ride replaces a number, never something that is not one.
        EXPECT_EQ(keepBestTime(store, 3, 30), !c.warned) << c.what;
        // A ride of 30 beats both readable values, 50 and 48.5, and is stored as a float whatever
        // type was there before.
        if (c.warned)
            EXPECT_EQ(store.value("BestTime3"), before) << c.what;
        else
            EXPECT_EQ(store.value("BestTime3"), std::optional<PrefValue>(30.0f)) << c.what;
    }
}

// Rounding to hundredths has to come before the split into minutes: 59.999 becomes 60.00 and shows
// as 1:00.00, where splitting first would show 0:60.00.
TEST(BestTime, ReadsAsMinutesSecondsAndHundredths) {
    const std::pair<float, const char*> cases[] = {{32.9f, "0:32.90"},
                                                   {71.25f, "1:11.25"},
                                                   {59.999f, "1:00.00"},
                                                   {0, "0:00.00"},
                                                   {605.004f, "10:05.00"}};
    for (auto [seconds, shown] : cases)
        EXPECT_EQ(formatRaceTime(seconds), shown) << seconds;
}
