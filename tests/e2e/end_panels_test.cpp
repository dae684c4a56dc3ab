// The end panels of a shipped level say what the ride came to: the autopilot's win of level 1 with its
// time, place and coins, then marked on the level selection; and a race lost to the clock.
#include "tests/e2e/game_run.h"

#include "engine/prefs/prefs_service.h"
#include "engine/ui/ui_components.h"
#include "game/level/gameplay_manger.h"

#include <cstdio>

namespace tg::e2e {
namespace {

using game::gameplay_manger;

struct EndPanels : GameRun {
    std::string said(const std::string& path) {
        GameObject* o = rt().findPath(path);
        const Text* t = o ? o->getComponent<Text>() : nullptr;
        return t ? t->text : "(no text at " + path + ")";
    }
    PrefsStore& store() { return rt().service<PrefsService>()->store(); }
};

// "0:32.90" as seconds; -1 when it is not a time.
float seconds(const std::string& shown) {
    int minutes = 0;
    float rest = 0;
    return std::sscanf(shown.c_str(), "%d:%f", &minutes, &rest) == 2 ? minutes * 60 + rest : -1;
}

TEST_F(EndPanels, AWonRideShowsItsTimePlaceCoinsAndTheNewBest) {
    app::Options options;
    options.scene = "level1";
    options.autopilot = true;
    ASSERT_TRUE(open(options)) << logLinesWith("error");
    ASSERT_TRUE(runUntil([] { return gameplay_manger::isFinish; }, 90))
        << "the autopilot never reached the line";
    const float crossedAt = gameplay_manger::instance->faketimer - gameplay_manger::timer;
    ASSERT_EQ(rideToTheEnd().outcome, LevelEnd::Completed);
    runFor(0.1);
    const std::string panel = "Canvas/complete_pnl/Results/";
    EXPECT_LT(std::stoi(said(panel + "Balance")), store().getInt("Coins")) << "the balance counts up";
    runFor(2);

    const float time = seconds(said(panel + "Time"));
    EXPECT_NEAR(time, crossedAt, 0.03f) << said(panel + "Time");
    EXPECT_EQ(said(panel + "Place"), "1st / 2");
    // A fresh store: everything in it was earned on this ride, 300 of it at the finish.
    const int coins = store().getInt("Coins");
    EXPECT_GE(coins, 300);
    EXPECT_EQ(said(panel + "Coins"), "+" + std::to_string(coins));
    EXPECT_EQ(said(panel + "Balance"), std::to_string(coins));
    EXPECT_EQ(said(panel + "Best time"), said(panel + "Time"));
    EXPECT_TRUE(rt().findPath(panel + "New best")->showing());
    EXPECT_NEAR(store().getFloat("BestTime1", 0), time, 0.01f);

    // Next: the menu's level selection marks level 1 done, with the time the panel showed.
    const std::string shownTime = said(panel + "Time");
    press("Canvas/complete_pnl/Next");
    ASSERT_TRUE(runUntil([&] { return rt().sceneName() == "Menu"; }, 2));
    runFor(0.5);
    EXPECT_TRUE(rt().findPath("Canvas/LevelSelection")->showing());
    EXPECT_TRUE(rt().findPath("Canvas/LevelSelection/Level 1/Done")->showing());
    EXPECT_FALSE(rt().findPath("Canvas/LevelSelection/Level 2/Done")->showing());
    EXPECT_EQ(said("Canvas/LevelSelection/Level 1/Best"), shownTime);
}

TEST_F(EndPanels, ARaceLostToTheClockSaysSo) {
    app::Options options;
    options.scene = "level1";
    ASSERT_TRUE(open(options)) << logLinesWith("error");
    runFor(1);
    gameplay_manger::timer = 0.2f;
    ASSERT_TRUE(runUntil([&] { return rt().findPath("Canvas/fail_pnl")->showing(); }, 1));
    runFor(0.1);
    EXPECT_EQ(said("Canvas/fail_pnl/Reason"), "Time ran out");
    EXPECT_FALSE(store().hasKey("BestTime1"));
}

} // namespace
} // namespace tg::e2e
