// The desktop stand-ins for the two ad networks: loads that take the settings' time and fill as they say,
// test ads drawn where they belong, and full-screen ads that own every press and end as the viewer did.
#include "engine/core/runtime.h"
#include "engine/platform/ads_service.h"
#include "engine/platform/ads_stand_in.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tg;

namespace tg {
// The test library finds this printer through the namespace of AdRect, so it has to be in tg and
// not in the unnamed namespace below. A failed comparison then shows coordinates instead of raw
// bytes.
void PrintTo(const AdRect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
} // namespace tg

namespace {

const AdScreen kScreen{1280, 720}; // 2 pixels per dp

// Collects the rectangles in drawing order and skips labels, so comparing the vectors checks both
// the number of boxes and their places.
std::vector<AdRect> boxes(const AdOverlay& o) {
    std::vector<AdRect> out;
    for (const auto& item : o.items)
        if (auto* b = std::get_if<AdBox>(&item)) out.push_back(b->rect);
    return out;
}

// Matches the whole text, which keeps "Close" apart from "Close in 1".
bool hasLabel(const AdOverlay& o, const std::string& text) {
    for (const auto& item : o.items)
        if (auto* l = std::get_if<AdLabel>(&item); l && l->text == text) return true;
    return false;
}

// Starts from an empty overlay each time, so the result holds only what this one network draws
// now. It takes either network, as both have the same draw call.
template <typename Network> AdOverlay drawn(const Network& net) {
    AdOverlay o;
    net.draw(kScreen, o);
    return o;
}

Vec2 centre(AdRect r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}
// Taken from the engine's own layout function, so the presses follow the control if it moves. It
// is computed at start-up and must stay below kScreen, which it reads.
const Vec2 kControl = centre(fullScreenControlRect(kScreen));
const Vec2 kMiddle{640, 360};

// Short times that the tests can step through exactly, plus one unit that never fills and one
// placement that never gets ready.
AdStandInSettings knobs() {
    AdStandInSettings s;
    s.loadDelaySeconds = 0.5f;
    s.fill.values["dry"] = false;
    s.videoReady.values["closed"] = false;
    s.videoSeconds = 3;
    s.videoSkipAfterSeconds = 1;
    s.interstitialCloseAfterSeconds = 0.5f;
    return s;
}

} // namespace

TEST(AdStandIns, BannersFillAfterTheLoadDelayUnlessTheirUnitIsDry) {
    StandInBannerNetwork net(knobs());
    BannerId wet = net.createBanner("wet", AdSize::banner(), AdPosition::TopLeft);
    BannerId dry = net.createBanner("dry", AdSize::banner(), AdPosition::TopRight);
    net.loadBanner(wet, {});
    net.loadBanner(dry, {});
    net.tick(0.4f);
    EXPECT_FALSE(net.banner(wet)->loaded);
    EXPECT_TRUE(drawn(net).items.empty()) << "a visible banner shows nothing until it fills";
    // 0.4 + 0.1 s reaches the load delay of 0.5 s.
    net.tick(0.1f);
    EXPECT_TRUE(net.banner(wet)->loaded);
    EXPECT_FALSE(net.banner(dry)->loaded);
    net.tick(10);
    EXPECT_FALSE(net.banner(dry)->loaded) << "a dry unit never fills";
    AdOverlay o = drawn(net);
    // The single rectangle also shows that the dry banner at the top right draws nothing.
    EXPECT_EQ(boxes(o), (std::vector<AdRect>{AdRect{0, 0, 320, 50}}));
    EXPECT_TRUE(hasLabel(o, "TEST AD\nwet"));
}

TEST(AdStandIns, BannersSitAtTheirSlotsAndShowOnlyWhileShown) {
    AdStandInSettings s;
    s.loadDelaySeconds = 0;
    StandInBannerNetwork net(s);
    // Right and bottom slots are measured back from the far edge: a 280 x 250 ad at the bottom
    // right starts at 1280 - 280 = 1000 and 720 - 250 = 470.
    const struct {
        AdSize size;
        AdPosition position;
        AdRect rect; // on 1280 x 720 pixels, a pixel per dp
    } cases[] = {
        {AdSize::smartBanner(), AdPosition::Top, {0, 0, 1280, 50}},
        {AdSize::banner(), AdPosition::TopRight, {960, 0, 320, 50}},
        {AdSize::banner(), AdPosition::BottomLeft, {0, 670, 320, 50}},
        {AdSize::custom(280, 250), AdPosition::TopLeft, {0, 0, 280, 250}},
        {AdSize::custom(280, 250), AdPosition::BottomRight, {1000, 470, 280, 250}},
    };
    for (const auto& c : cases) {
        BannerId id = net.createBanner("u", c.size, c.position);
        net.loadBanner(id, {});
        // With no load delay, a tick of zero length is enough to fill the banner.
        net.tick(0);
        EXPECT_EQ(boxes(drawn(net)), (std::vector<AdRect>{c.rect}));
        EXPECT_TRUE(net.press(kScreen, centre(c.rect))) << "a press on a banner is the banner's";
        net.hideBanner(id);
        // Hiding or showing twice must leave the banner just as doing it once does.
        net.hideBanner(id);
        EXPECT_TRUE(drawn(net).items.empty());
        EXPECT_FALSE(net.press(kScreen, centre(c.rect)));
        net.showBanner(id);
        net.showBanner(id);
        EXPECT_EQ(boxes(drawn(net)).size(), 1u);
        // The network is shared by all the cases, so this also clears the screen for the next one,
        // which expects to find its own box alone.
        net.destroyBanner(id);
        net.showBanner(id);
        EXPECT_TRUE(drawn(net).items.empty()) << "a destroyed banner stays gone";
    }
}

TEST(AdStandIns, InterstitialCoversTheScreenUntilItsCloseIsPressed) {
    StandInBannerNetwork net(knobs());
    InterstitialId ad = net.createInterstitial("inter");
    int closed = 0;
    // The callback only counts, so the test can tell both when the close is reported and that it
    // comes once.
    net.setInterstitialClosed(ad, [&] { ++closed; });
    net.showInterstitial(ad);
    EXPECT_FALSE(net.showingFullScreen()) << "nothing loaded, nothing shown";
    net.loadInterstitial(ad, {});
    net.tick(0.3f);
    EXPECT_FALSE(net.isInterstitialLoaded(ad));
    net.tick(0.3f);
    ASSERT_TRUE(net.isInterstitialLoaded(ad));

    net.showInterstitial(ad);
    EXPECT_TRUE(net.showingFullScreen());
    EXPECT_FALSE(net.isInterstitialLoaded(ad)) << "a shown interstitial is used up";
    // Half a second is left, and the countdown shows it rounded up to 1.
    EXPECT_TRUE(hasLabel(drawn(net), "Close in 1"));
    EXPECT_TRUE(net.press(kScreen, kControl)) << "the press is the ad's even before close is offered";
    EXPECT_TRUE(net.showingFullScreen());
    net.tick(0.5f);
    EXPECT_TRUE(hasLabel(drawn(net), "Close"));
    EXPECT_TRUE(net.press(kScreen, kMiddle));
    EXPECT_TRUE(net.showingFullScreen()) << "only the close control closes it";
    EXPECT_TRUE(net.press(kScreen, kControl));
    EXPECT_FALSE(net.showingFullScreen());
    EXPECT_EQ(closed, 0) << "the close event waits for the next tick";
    // A tick of zero length is enough to deliver the waiting close event.
    net.tick(0);
    EXPECT_EQ(closed, 1);
    // With the ad gone, presses are no longer taken and can go to whatever lies beneath.
    EXPECT_FALSE(net.press(kScreen, kMiddle));

    InterstitialId dry = net.createInterstitial("dry");
    net.loadInterstitial(dry, {});
    net.tick(1);
    EXPECT_FALSE(net.isInterstitialLoaded(dry));
}

TEST(AdStandIns, VideoPlacementsGetReadyAfterTheDelayUnlessClosed) {
    StandInVideoNetwork net(knobs());
    EXPECT_FALSE(net.isReady("video")) << "not before initialising";
    net.initialize("game", true);
    EXPECT_FALSE(net.isReady("video"));
    net.tick(0.5f);
    EXPECT_TRUE(net.isReady("video"));
    EXPECT_TRUE(net.isReady("rewardedVideo"));
    EXPECT_FALSE(net.isReady("closed"));
    // Stays empty until the callback runs, so a result that never arrives cannot pass for a real
    // one.
    std::optional<ShowResult> result;
    net.show("closed", [&](ShowResult r) { result = r; });
    EXPECT_FALSE(net.showingFullScreen());
    // The failure, too, is reported from a tick and not from inside show.
    net.tick(0);
    EXPECT_EQ(result, ShowResult::Failed) << "a placement that is not ready fails";

    net.show("video", {});
    EXPECT_FALSE(net.isReady("rewardedVideo")) << "nothing is ready while a video plays";
    // Plays the whole 3 s video in a single tick.
    net.tick(3);
    EXPECT_FALSE(net.showingFullScreen());
    EXPECT_FALSE(net.isReady("video")) << "a shown placement refills";
    EXPECT_TRUE(net.isReady("rewardedVideo"));
    // The refill takes the same 0.5 s as the first load, while the placement that was not shown
    // stayed ready throughout.
    net.tick(0.5f);
    EXPECT_TRUE(net.isReady("video"));
}

TEST(AdStandIns, VideoEndsAsTheViewerOrTheOutcomeKnobSays) {
    const struct {
        const char* name;
        // A skip set here takes effect when skipping is first offered, at 1 s, and a failure means
        // the video never opens.
        ShowResult outcome; // the settings' knob
        float pressSkipAt;  // seconds into the video; negative: never
        ShowResult expected;
        float endsAt; // seconds into the video
    } cases[] = {
        {"watched to the end", ShowResult::Finished, -1, ShowResult::Finished, 3},
        {"skip pressed before it is offered", ShowResult::Finished, 0.5f, ShowResult::Finished, 3},
        {"skip pressed once offered", ShowResult::Finished, 1.5f, ShowResult::Skipped, 1.5f},
        {"knob skips it", ShowResult::Skipped, -1, ShowResult::Skipped, 1},
        {"knob fails it", ShowResult::Failed, -1, ShowResult::Failed, 0},
    };
    for (const auto& c : cases) {
        AdStandInSettings s = knobs();
        // No tick runs between initialize and show, so the placement must be ready at once; with
        // the half-second delay of knobs() the show would simply fail.
        s.loadDelaySeconds = 0;
        s.videoOutcome = c.outcome;
        StandInVideoNetwork net(s);
        net.initialize("game", false);
        std::optional<ShowResult> result;
        float endedAt = -1;
        float t = 0;
        // Captures t by reference, so endedAt is the time on the clock when the callback runs and
        // not when show was called.
        net.show("rewardedVideo", [&](ShowResult r) {
            result = r;
            endedAt = t;
        });
        if (c.outcome == ShowResult::Failed) {
            EXPECT_FALSE(net.showingFullScreen()) << c.name;
        }
        const float dt = 0.25f;
        bool pressed = false;
        // Forty frames reach 9.75 s, well past the 3 s video, so a missing callback ends the loop
        // and fails the check below.
        for (int frame = 0; frame < 40 && !result; ++frame) {
            if (c.pressSkipAt >= 0 && !pressed && t >= c.pressSkipAt) {
                pressed = true;
                // The ad takes the press even at 0.5 s, before skipping is offered; only its
                // effect differs.
                EXPECT_TRUE(net.press(kScreen, kControl)) << c.name;
            }
            // The first frame passes no time, so an immediate failure is delivered while t is
            // still 0.
            net.tick(frame == 0 ? 0 : dt);
            if (frame > 0) t += dt;
        }
        EXPECT_EQ(result, c.expected) << c.name;
        // The clock moves on after the tick, so a callback sees the time from before that frame:
        // the 3 s video ends at t = 2.75. The tolerance is one 0.25 s frame and a little more.
        EXPECT_NEAR(endedAt, c.endsAt, 0.26f) << c.name;
        EXPECT_FALSE(net.showingFullScreen()) << c.name;
    }
}
