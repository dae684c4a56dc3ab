// The ad manager: its start-up, one manager per run, and the ads it asks for at each moment.
#include "ads_test_support.h"
#include "game/ads/ad_panels.h"

#include <fmt/format.h>

#include <filesystem>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

const char* positionName(AdPosition p) {
    switch (p) {
    case AdPosition::Top:
        return "top";
    case AdPosition::Bottom:
        return "bottom";
    case AdPosition::TopLeft:
        return "top-left";
    case AdPosition::TopRight:
        return "top-right";
    case AdPosition::BottomLeft:
        return "bottom-left";
    case AdPosition::BottomRight:
        return "bottom-right";
    case AdPosition::Center:
        return "centre";
    }
    return "?";
}

// Writes down every call the manager makes, in order.
class RecordingBanners : public BannerNetwork {
public:
    // The journal is held by reference and is still written to while the runtime is torn down, so
    // it has to outlive the runtime that owns this network.
    explicit RecordingBanners(std::vector<std::string>& journal) : journal_(journal) {}
    void initialize(std::string_view app) override { note("init {}", app); }
    std::string testBannerUnit() const override { return "test-banner"; }
    std::string testInterstitialUnit() const override { return "test-interstitial"; }
    BannerId createBanner(std::string_view unit, AdSize size, AdPosition position) override {
        // Counting up before use makes the first id 1, and banners and interstitials are numbered
        // separately, so the journal can hold both "banner 1" and "interstitial 1".
        BannerId id{++banners_};
        note("banner {} {} {} {}", id.value, unit,
             size.smart ? "smart" : fmt::format("{}x{}", size.width, size.height), positionName(position));
        return id;
    }
    void loadBanner(BannerId id, const AdRequest& r) override {
        // A request that carries anything is marked with " +". The start-up list has no such mark,
        // so it also checks that the manager sends empty requests.
        note("load banner {}{}", id.value, r.empty() ? "" : " +");
    }
    void showBanner(BannerId id) override { note("show banner {}", id.value); }
    void hideBanner(BannerId id) override { note("hide banner {}", id.value); }
    void destroyBanner(BannerId id) override { note("destroy banner {}", id.value); }
    InterstitialId createInterstitial(std::string_view unit) override {
        InterstitialId id{++interstitials_};
        note("interstitial {} {}", id.value, unit);
        return id;
    }
    void loadInterstitial(InterstitialId id, const AdRequest& r) override {
        note("load interstitial {}{}", id.value, r.empty() ? "" : " +");
    }
    bool isInterstitialLoaded(InterstitialId) const override { return false; }
    void showInterstitial(InterstitialId id) override { note("show interstitial {}", id.value); }
    void destroyInterstitial(InterstitialId id) override { note("destroy interstitial {}", id.value); }
    // The callback is dropped, so with this network the manager never hears that an interstitial
    // closed.
    void setInterstitialClosed(InterstitialId, std::function<void()>) override {}

private:
    // format_string ties the text to its argument types, so a mismatch in a journal line fails to
    // compile.
    template <typename... A> void note(fmt::format_string<A...> f, A&&... a) {
        journal_.push_back(fmt::format(f, std::forward<A>(a)...));
    }
    std::vector<std::string>& journal_;
    uint32_t banners_ = 0, interstitials_ = 0;
};

class RecordingVideo : public VideoNetwork {
public:
    // Takes the same journal as the banner recorder, which is what lets the test see that video
    // starts after the interstitials are created. It reports itself initialised but with no video
    // ready, and show() drops its result callback.
    explicit RecordingVideo(std::vector<std::string>& journal) : journal_(journal) {}
    void initialize(std::string_view gameId, bool testMode) override {
        journal_.push_back(fmt::format("video init {} test {}", gameId, testMode ? "on" : "off"));
    }
    bool isInitialized() const override { return true; }
    bool isReady(std::string_view) const override { return false; }
    void show(std::string_view placement, std::function<void(ShowResult)>) override {
        journal_.push_back(fmt::format("video show {}", placement));
    }

private:
    std::vector<std::string>& journal_;
};

using AdsManagerRun = AdsFixture;

} // namespace

TEST_F(AdsManagerRun, StartsUpInItsOrder) {
    std::vector<std::string> journal;
    AdSettings s = loadAdSettings(std::filesystem::path(TWISTGRIP_FIXTURES) / "ads" / "custom.json");
    rt->addService(std::make_unique<AdsService>(s, std::make_unique<RecordingBanners>(journal),
                                                std::make_unique<RecordingVideo>(journal)));
    AdsManager& m = addManager();
    EXPECT_EQ(m.largeBannerWidth, 280);
    EXPECT_EQ(m.largeBannerHeight, 250);
    EXPECT_EQ(journal, std::vector<std::string>{"init app-a"}) << "awake only initialises the banner network";
    // A frame of zero length runs the manager's start without letting any time pass.
    rt->frame(0);
    // Banners come as smart, four small corners, then four large corners, each created, loaded and
    // hidden before the next. The smart banner shares the top-left unit, and large ones reuse
    // their corner's unit at the manager's 280x250. Both interstitials are loaded once when
    // created and again after the video network starts, so the repeated last two lines are
    // expected.
    const std::vector<std::string> expected = {
        "init app-a",
        "banner 1 unit-tl smart top",
        "load banner 1",
        "hide banner 1",
        "banner 2 unit-tl 320x50 top-left",
        "load banner 2",
        "hide banner 2",
        "banner 3 unit-tr 320x50 top-right",
        "load banner 3",
        "hide banner 3",
        "banner 4 unit-bl 320x50 bottom-left",
        "load banner 4",
        "hide banner 4",
        "banner 5 unit-br 320x50 bottom-right",
        "load banner 5",
        "hide banner 5",
        "banner 6 unit-tl 280x250 top-left",
        "load banner 6",
        "hide banner 6",
        "banner 7 unit-tr 280x250 top-right",
        "load banner 7",
        "hide banner 7",
        "banner 8 unit-bl 280x250 bottom-left",
        "load banner 8",
        "hide banner 8",
        "banner 9 unit-br 280x250 bottom-right",
        "load banner 9",
        "hide banner 9",
        "interstitial 1 unit-int",
        "load interstitial 1",
        "interstitial 2 unit-splash",
        "load interstitial 2",
        "video init game-7 test off",
        "load interstitial 1",
        "load interstitial 2",
    };
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(m.gameId, "game-7");
    EXPECT_EQ(AdsManager::Instance(*rt), &m);

    // The manager owns its ads: they go with it (here, with the runtime).
    journal.clear();
    // The runtime is dropped here, not in TearDown, because the journal is a local of this test
    // and must still exist while the ads are destroyed. Nine banners and two interstitials give
    // the 11 lines.
    rt.reset();
    EXPECT_EQ(journal.size(), 11u);
    EXPECT_EQ(journal.front(), "destroy banner 1");
    EXPECT_EQ(journal.back(), "destroy interstitial 2");
}

TEST_F(AdsManagerRun, TestModeServesTheNetworksTestUnitsWithTheSameApplication) {
    const std::string kFixtures = std::string(TWISTGRIP_FIXTURES) + "/ads/";
    const struct {
        const char* name;
        std::string settingsFile;
        bool isTest;
        // Differs from isTest in the last row: a settings file with a wrong type must lead to test
        // units even though the scene did not ask for them.
        bool testUnits;
    } cases[] = {
        {"production", kFixtures + "custom.json", false, false},
        {"isTest in the scene", kFixtures + "custom.json", true, true},
        {"a bad settings file", kFixtures + "wrong_type.json", false, true},
    };
    for (const auto& c : cases) {
        // SetUp clears the class-wide fields but keeps the old runtime, so a new one is made right
        // after it. Until useSettings runs, ads still points at the service of the old runtime.
        SetUp();
        rt = std::make_unique<Runtime>();
        AdSettings settings;
        {
            log::Capture quiet;
            settings = loadAdSettings(c.settingsFile);
        }
        useSettings(settings);
        AdsManager& m = addManager();
        // Set after the manager wakes but before the first frame, which is when it picks its unit
        // ids; after that frame it would come too late for the banners.
        m.isTest = c.isTest;
        rt->frame(0);
        std::vector<std::string> units;
        // The order here has to match the expected lists below: smart, the four small corners, the
        // four large ones, then the two interstitials.
        for (BannerId id :
             {m.bannerViewSmart, m.bannerViewTopLeft, m.bannerViewTopRight, m.bannerViewBottomLeft,
              m.bannerViewBottomRight, m.bannerViewTopLeftLarge, m.bannerViewTopRightLarge,
              m.bannerViewBottomLeftLarge, m.bannerViewBottomRightLarge})
            units.push_back(banners().banner(id)->unitId);
        units.push_back(banners().interstitial(m.interstitial)->unitId);
        units.push_back(banners().interstitial(m.SplashInterstitial)->unitId);
        std::string tb = banners().testBannerUnit(), ti = banners().testInterstitialUnit();
        const std::vector<std::string> expected =
            c.testUnits ? std::vector<std::string>{tb, tb, tb, tb, tb, tb, tb, tb, tb, ti, ti}
                        : std::vector<std::string>{"unit-tl", "unit-tl",  "unit-tr",    "unit-bl",
                                                   "unit-br", "unit-tl",  "unit-tr",    "unit-bl",
                                                   "unit-br", "unit-int", "unit-splash"};
        EXPECT_EQ(units, expected) << c.name;
        EXPECT_EQ(banners().applicationId(), settings.applicationId) << c.name;
    }
}

TEST_F(AdsManagerRun, ASecondManagerInALaterSceneDestroysItsOwnObject) {
    useSettings(quickSettings());
    rt->buildList().add("splash", "");
    rt->buildList().add("menu", "");
    rt->setSceneLoader([](Runtime& r, const SceneEntry& e) {
        r.beginBatch();
        GameObject& holder = r.createObject(e.name + " ads");
        // The two managers differ in isTest, and the field is set inside the batch, before
        // endBatch lets the new objects wake.
        holder.addComponent<AdsManager>().isTest = e.name == "menu";
        r.createObject(e.name + " stuff");
        r.endBatch();
        return true;
    });
    ASSERT_TRUE(rt->loadSceneNow(*rt->buildList().byName("splash")));
    frames(2);
    AdsManager* first = AdsManager::Instance(*rt);
    ASSERT_TRUE(first);
    first->ShowBannerTopLeft();

    rt->loadScene("menu");
    frames(3);
    EXPECT_EQ(AdsManager::Instance(*rt), first);
    EXPECT_FALSE(rt->findPath("menu ads")) << "the later manager's object is gone";
    EXPECT_TRUE(rt->findPath("splash ads")) << "the first survives the load";
    // Proves that the splash scene really was unloaded, so the first manager's survival above
    // means something.
    EXPECT_FALSE(rt->findPath("splash stuff"));
    // A second set of banners would bring the count to 18.
    EXPECT_EQ(banners().bannerCount(), 9u) << "the later manager made no banners of its own";
    EXPECT_EQ(visibleSlots(*first), std::vector<std::string>{"TopLeft"});
    EXPECT_TRUE(banners().banner(first->bannerViewTopLeft)->loaded);
}

TEST_F(AdsManagerRun, APanelWakingFirstFindsTheManagerAndItSurvivesTheNextLoad) {
    useSettings(quickSettings());
    rt->buildList().add("splash", "");
    rt->buildList().add("menu", "");
    rt->setSceneLoader([](Runtime& r, const SceneEntry& e) {
        if (e.name != "splash") return true;
        r.beginBatch();
        // The panel is created ahead of the manager, so it wakes first and asks for a manager that
        // has not woken yet. The manager sits under "Systems" to test what happens to a kept
        // object whose parent belongs to the scene.
        r.createObject("Panel").addComponent<AdsBannerss>();
        GameObject& systems = r.createObject("Systems");
        r.createObject("Ads", &systems).addComponent<AdsManager>();
        r.endBatch();
        return true;
    });
    log::Capture capture;
    ASSERT_TRUE(rt->loadSceneNow(*rt->buildList().byName("splash")));
    // Read from the field directly, because a call to Instance could do the finding itself and
    // hide a failure of the panel's call.
    AdsManager* m = AdsManager::_instance.get();
    ASSERT_TRUE(m) << "the panel's call found the manager before it woke";
    // The path is "Ads" and no longer "Systems/Ads". Having left its parent, the manager is not
    // taken along when "Systems" goes with the scene.
    EXPECT_EQ(rt->findPath("Ads"), &m->gameObject()) << "kept objects become roots";
    frames(2);
    EXPECT_EQ(banners().bannerCount(), 9u);
    rt->loadScene("menu");
    frames(1);
    EXPECT_FALSE(rt->findPath("Systems"));
    EXPECT_EQ(AdsManager::Instance(*rt), m);
    EXPECT_EQ(capture.countContaining("AdsManager"), 0);
}

TEST_F(AdsManagerRun, InstanceWithNoManagerDoesNothingAndWarnsOnce) {
    useSettings(quickSettings());
    log::Capture capture;
    EXPECT_EQ(AdsManager::Instance(*rt), nullptr);
    // The second call must stay silent, so two calls leave one line in the log.
    EXPECT_EQ(AdsManager::Instance(*rt), nullptr);
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.countContaining("AdsManager.Instance"), 1);
    EXPECT_EQ(banners().bannerCount(), 0u);
}

TEST_F(AdsManagerRun, GamePlayFallsBackToTheInterstitialAndExitDoesNot) {
    const struct {
        const char* op;
        bool videoReady;
        bool interstitialFills;
        bool videoShown;
        bool interstitialShown;
        // GamePlay without a ready video asks for one interstitial, and the request counts even
        // when nothing fills, as in its third row. Exit and ShowNetworkAd make no request in that
        // situation, and ShowInterstitial makes one even though a video is ready.
        int newRequests; // interstitial loads the call made
    } cases[] = {
        {"GamePlay", true, true, true, false, 0},        {"GamePlay", false, true, false, true, 1},
        {"GamePlay", false, false, false, false, 1},     {"Exit", true, true, true, false, 0},
        {"Exit", false, true, false, false, 0},          {"ShowNetworkAd", true, true, true, false, 0},
        {"ShowNetworkAd", false, true, false, false, 0}, {"ShowInterstitial", true, true, false, true, 1},
    };
    for (const auto& c : cases) {
        SetUp();
        rt = std::make_unique<Runtime>();
        AdSettings s = quickSettings();
        s.standIn.videoReady.values["video"] = c.videoReady;
        // The fill knob is looked up by unit id, so the manager's interstitial is given the same
        // id on the next line; with another id this row's setting would not reach it.
        s.standIn.fill.values["twistgrip-interstitial"] = c.interstitialFills;
        s.interstitialID = "twistgrip-interstitial";
        useSettings(s);
        AdsManager& m = addManager();
        frames(2);
        // Start-up has already loaded this interstitial, so the count is taken now and only the
        // difference is compared with newRequests.
        int loads = banners().interstitial(m.interstitial)->loads;
        rt->callOperation(m, c.op);
        std::string what = fmt::format("{} ready={} fills={}", c.op, c.videoReady, c.interstitialFills);
        EXPECT_EQ(video().playing() == std::optional<std::string>("video"), c.videoShown) << what;
        EXPECT_EQ(banners().showingInterstitial() == std::optional<InterstitialId>(m.interstitial),
                  c.interstitialShown)
            << what;
        EXPECT_EQ(banners().interstitial(m.interstitial)->loads - loads, c.newRequests) << what;
        EXPECT_EQ(ads->showingFullScreen(), c.videoShown || c.interstitialShown) << what;
    }
}

TEST_F(AdsManagerRun, OnlyARewardedVideoWatchedToTheEndRevivesTheLevelOnce) {
    const struct {
        const char* name;
        bool ready;
        // The "skip pressed" row keeps Finished here, so its zero restarts can come only from the
        // press.
        ShowResult outcome; // the stand-in's knob
        bool pressSkip;     // the player presses skip once it is offered
        int restarts;
    } cases[] = {
        {"watched to the end", true, ShowResult::Finished, false, 1},
        {"skip pressed", true, ShowResult::Finished, true, 0},
        {"skipped", true, ShowResult::Skipped, false, 0},
        {"failed", true, ShowResult::Failed, false, 0},
        {"not ready", false, ShowResult::Finished, false, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        rt = std::make_unique<Runtime>();
        AdSettings s = quickSettings();
        s.standIn.videoReady.values["rewardedVideo"] = c.ready;
        s.standIn.videoOutcome = c.outcome;
        useSettings(s);
        AdsManager& m = addManager();
        GameObject& bike = rt->createObject("bike");
        // The fixture's revive hook looks for this tag and then for a LevelStub on the object.
        // Without either, a finished video would revive nothing and the first row would fail.
        bike.setTag("Mypalyer");
        LevelStub& level = bike.addComponent<LevelStub>();
        frames(2);
        log::Capture capture;
        m.ShowRewarded();
        EXPECT_EQ(video().shows(), c.ready ? 1 : 0) << c.name;
        // Forty frames of 0.25 make 10 seconds, far beyond the 2-second video, so a second revival
        // after the end would show up in the count.
        for (int i = 0; i < 40; ++i) {
            // By now six frames, or 1.5 seconds, have passed: after skip is offered at 1 second
            // and before the video ends at 2. Changing the frame length or those settings moves
            // this window.
            if (c.pressSkip && video().playing() && i == 6) {
                EXPECT_TRUE(ads->press(centre(fullScreenControlRect(ads->screen())))) << c.name;
            }
            rt->frame(0.25f);
        }
        EXPECT_EQ(level.restarts, c.restarts) << c.name;
        EXPECT_EQ(capture.count("Rewarded Has Done!"), c.restarts) << c.name;
        EXPECT_FALSE(ads->showingFullScreen()) << c.name;
    }
}

TEST_F(AdsManagerRun, AFinishedVideoRevivesThroughTheLevelHookAndSaysWhenNoLevelRuns) {
    AdSettings s = quickSettings();
    useSettings(s);
    AdsManager& m = addManager();
    frames(2);
    int revivals = 0;
    // Replaces the hook that SetUp installed, so no bike or LevelStub is needed. The comma
    // expression counts the call and then returns true, meaning a level was revived.
    gameHooks().reviveLevel = [&](Runtime&) { return ++revivals, true; };
    m.RewardedVideoEvent(ShowResult::Finished);
    EXPECT_EQ(revivals, 1);

    gameHooks().reviveLevel = [](Runtime&) { return false; };
    log::Capture capture;
    // The result is passed in directly, with no video played. A hook that returns false must lead
    // to a warning, so a reward that reached no level leaves a trace.
    m.RewardedVideoEvent(ShowResult::Finished);
    EXPECT_EQ(capture.countContaining("no level controller"), 1);
}
