// The windowed loop's ad handling: presses go to the ads first, a full-screen ad keeps the device's input
// from the game (without leaving anything held) and holds the game's clock.
#include "app/ad_gate.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/ads_service.h"

#include <gtest/gtest.h>

using namespace tg;
using tg::app::AdClockHold;
using tg::app::AdInputGate;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct AdGate : ::testing::Test {
    AdsService ads;
    AdInputGate gate;

    void SetUp() override { log::setStderr(false); }
    void TearDown() override { log::setStderr(true); }

    bool pass(const InputEvent& e) { return gate.pass(e, ads, kWidth, kHeight); }
    static TouchEvent touch(TouchAction action, int finger, Vec2 pixel) {
        return {action, finger, pixel.x / kWidth, pixel.y / kHeight};
    }
    // A rewarded video on the screen (the stand-in is ready after its load delay).
    void startVideo() {
        ads.video().initialize("game", true);
        ads.tick(5);
        ads.video().show("rewardedVideo", [](ShowResult) {});
        ads.tick(0.01f);
        ASSERT_TRUE(ads.showingFullScreen());
    }
};

TEST_F(AdGate, ATouchOnABannerBelongsToTheAdUntilItLifts) {
    BannerId banner = ads.banners().createBanner("unit", AdSize::banner(), AdPosition::Top);
    ads.banners().loadBanner(banner, {});
    ads.tick(5);
    AdRect r = bannerRect(ads.screen(), AdSize::banner(), AdPosition::Top);
    Vec2 onBanner(r.x + r.width / 2, r.y + r.height / 2), below(640, 600);

    EXPECT_FALSE(pass(touch(TouchAction::Down, 0, onBanner)));
    EXPECT_TRUE(pass(touch(TouchAction::Down, 1, below))) << "another finger on the game";
    EXPECT_FALSE(pass(touch(TouchAction::Move, 0, below))) << "dragged off the banner: still the ad's";
    EXPECT_TRUE(pass(touch(TouchAction::Move, 1, below)));
    EXPECT_FALSE(pass(touch(TouchAction::Up, 0, below)));
    EXPECT_TRUE(pass(touch(TouchAction::Up, 1, below)));
    EXPECT_TRUE(pass(touch(TouchAction::Down, 0, below))) << "finger 0 is free again";
}

TEST_F(AdGate, AFullScreenAdHearsEverythingNewAndTheGameLetsGoOfWhatItHeld) {
    EXPECT_TRUE(pass(KeyEvent{"up", true}));
    EXPECT_TRUE(pass(touch(TouchAction::Down, 0, {100, 600})));
    EXPECT_TRUE(pass(AxisEvent{AxisName::Horizontal, 0.8f}));
    startVideo();

    const struct {
        InputEvent event;
        bool reachesGame;
        const char* why;
    } cases[] = {
        {KeyEvent{"space", true}, false, "a new key"},
        {KeyEvent{"space", false}, false, "the release of a key the game never saw"},
        {KeyEvent{"up", false}, true, "the release of a key the game holds"},
        {touch(TouchAction::Down, 1, {640, 360}), false, "a new finger is the ad's"},
        {touch(TouchAction::Move, 1, {650, 360}), false, "and so are its moves"},
        {touch(TouchAction::Move, 0, {110, 600}), true, "a finger the game holds still moves for it"},
        {touch(TouchAction::Up, 0, {110, 600}), true, "and lifts"},
        {AxisEvent{AxisName::Horizontal, 0.5f}, false, "a stick pushed"},
        {AxisEvent{AxisName::Horizontal, 0}, true, "a stick let go"},
        {TiltEvent{{0.3f, 0, -0.95f}}, false, "tilt"},
        {MouseMoveEvent{4, 2}, false, "pointer motion"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pass(c.event), c.reachesGame) << c.why;
}

TEST(AdClock, HoldsTheGamesClockAndGivesBackItsOwnTimeScale) {
    Runtime rt;
    AdClockHold hold;
    rt.setTimeScale(0.3f); // slow motion when the ad came up
    hold.update(rt, true);
    EXPECT_EQ(rt.timeScale(), 0);
    hold.update(rt, true);
    EXPECT_EQ(rt.timeScale(), 0);
    hold.update(rt, false);
    EXPECT_EQ(rt.timeScale(), 0.3f);

    // A reward that resumes play while the ad is still up: that is the scale to give back.
    hold.update(rt, true);
    rt.setTimeScale(1);
    hold.update(rt, true);
    EXPECT_EQ(rt.timeScale(), 0);
    hold.update(rt, false);
    EXPECT_EQ(rt.timeScale(), 1);
    EXPECT_FALSE(hold.holding());

    // A game paused before the ad stays paused after it.
    rt.setTimeScale(0);
    hold.update(rt, true);
    hold.update(rt, false);
    EXPECT_EQ(rt.timeScale(), 0);
}

} // namespace
