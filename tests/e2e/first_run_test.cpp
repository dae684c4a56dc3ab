// A first run as a player makes it: from an empty save store through the splash, the menu and the garage
// into level 1 by replayed clicks, the autopilot riding it to a win, and back to the menu where level 2
// is now open. What the level paid is checked against the coins that were really picked up.
#include "tests/e2e/game_run.h"

#include "engine/core/object.h"
#include "engine/prefs/prefs_service.h"
#include "engine/ui/ui_service.h"
#include "game/level/gameplay_manger.h"

#include <vector>

namespace tg::e2e {
namespace {

constexpr const char* kLevelSelection = "Canvas/LevelSelection";

struct FirstRun : GameRun {
    PrefsStore& store() { return rt().service<PrefsService>()->store(); }
    bool sceneIs(const char* name) { return rt().sceneName() == name; }
    // A lock overlay covers the level button while its own flag is on.
    bool locked(int level) {
        GameObject* lock = rt().findPath(std::string(kLevelSelection) + "/Lock " + std::to_string(level));
        EXPECT_NE(lock, nullptr) << "Lock " << level;
        return lock && lock->activeSelf();
    }
};

TEST_F(FirstRun, FromTheSplashThroughLevel1AndBackWithLevel2Open) {
    app::Options options;
    options.replay = TWISTGRIP_FIXTURES "/e2e/menu_to_level1.replay";
    options.autopilot = true;
    ASSERT_TRUE(open(options)) << logLinesWith("error");
    EXPECT_EQ(rt().sceneName(), "splash");

    ASSERT_TRUE(runUntil([&] { return sceneIs("Menu"); }, 10)) << "the splash never moved on";
    EXPECT_TRUE(locked(2));
    ASSERT_TRUE(runUntil([&] { return sceneIs("level1"); }, 15))
        << "the clicks did not start level 1; now in " << rt().sceneName() << "\n"
        << logLinesWith("warning");
    EXPECT_EQ(logLinesWith("warning: click"), "") << "every replayed click found its button";
    EXPECT_EQ(store().getInt("Bike"), 1) << "the garage stored the free bike";
    EXPECT_EQ(store().getInt("Coins"), 0);

    std::vector<ObjectRef> coins;
    for (GameObject* coin : rt().findAllWithTag("Coin"))
        coins.emplace_back(coin);
    ASSERT_FALSE(coins.empty()) << "level 1 has coins on the road";

    const LevelEnd end = rideToTheEnd();
    ASSERT_EQ(end.outcome, LevelEnd::Completed) << end.describe();
    EXPECT_GT(end.timeLeft, 0) << "finished within the time limit";
    auto* level = game::gameplay_manger::instance.get();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->complete_pnl.get() && level->complete_pnl->showing());
    EXPECT_FALSE(level->fail_pnl.get() && level->fail_pnl->showing());

    // A coin is gone from the scene once the bike has picked it up.
    const auto picked = std::count_if(coins.begin(), coins.end(), [](const ObjectRef& c) { return !c; });
    EXPECT_GT(picked, 0) << "the ride passes through coins";
    EXPECT_EQ(store().getInt("Coins"), 300 + 5 * static_cast<int>(picked));
    EXPECT_EQ(store().getString("level1Status"), "unlock");

    closeAd(); // the completion's full-screen ad
    press("Canvas/complete_pnl/Menu");
    ASSERT_TRUE(runUntil([&] { return sceneIs("Menu"); }, 1)) << "the panel's Menu button leads to the menu";
    runFor(1); // a player's glance at the menu
    press("Canvas/Menu/Play");
    press("Canvas/Garage/Select");
    EXPECT_FALSE(locked(2)) << "level 2 is open after level 1";
    EXPECT_TRUE(locked(3));
    press(std::string(kLevelSelection) + "/Level 2");
    closeAd(); // the loading screen's interstitial
    EXPECT_TRUE(runUntil([&] { return sceneIs("level2"); }, 5));

    // And it all reached the disk.
    const int coinsNow = store().getInt("Coins");
    EXPECT_EQ(session->finish(), 0);
    session.reset();
    PrefsStore reopened = PrefsStore::open(dir / "data");
    EXPECT_EQ(reopened.getInt("Coins"), coinsNow);
    EXPECT_EQ(reopened.getString("level1Status"), "unlock");
}

} // namespace
} // namespace tg::e2e
