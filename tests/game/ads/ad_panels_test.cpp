// Panel components tie banners to a panel's visibility; DemoScript's buttons reach the manager.
#include "ads_test_support.h"
#include "game/ads/ad_panels.h"

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

using Slots = std::vector<std::string>;

// Opens and closes panels and calls button operations, then compares the set of visible banner
// slots with the one expected at that moment. The fixture runs two frames after adding the
// manager, so its start-up is over and its ads have loaded before a test body begins. Panels and
// buttons are never handed the manager; they reach it through the runtime. The last test does
// without the fixture, because it needs a runtime where no manager was ever added.
struct AdPanels : AdsFixture {
    AdsManager* manager = nullptr;
    void SetUp() override {
        AdsFixture::SetUp();
        useSettings(quickSettings());
        manager = &addManager();
        frames(2);
    }
};

} // namespace

TEST_F(AdPanels, BannersFollowThePanelTheyArePutOn) {
    const struct {
        const char* name;
        Component& (*put)(GameObject&);
        // The GamePlayScri row starts with the same two slots it expects while open, so opening
        // must leave them alone, and what it really tests is that closing hides banners somebody
        // else showed.
        Slots alreadyShown; // by someone else before the panel opens
        Slots whileShown;
        bool interstitial; // shown when the panel opens
    } cases[] = {
        {"AdsBannerss",
         [](GameObject& o) -> Component& { return o.addComponent<AdsBannerss>(); },
         {},
         {"BottomRight"},
         false},
        {"MediumbannerAdd",
         [](GameObject& o) -> Component& { return o.addComponent<MediumbannerAdd>(); },
         {},
         {"BottomLeft", "BottomRightLarge"},
         true},
        {"GamePlayScri",
         [](GameObject& o) -> Component& { return o.addComponent<GamePlayScri>(); },
         {"BottomLeft", "BottomRightLarge"},
         {"BottomLeft", "BottomRightLarge"},
         false},
    };
    for (const auto& c : cases) {
        manager->HideBannerBottomLeft();
        manager->HideBannerBottomRightLarge();
        for (const auto& slot : c.alreadyShown)
            rt->callOperation(*manager, "ShowBanner" + slot);
        GameObject& panel = rt->createObject(c.name);
        // The panel is switched off before the component goes on, so adding it must show nothing;
        // the banners may appear only at setActive(true).
        panel.setActive(false);
        c.put(panel);
        EXPECT_EQ(visibleSlots(*manager), c.alreadyShown) << c.name;
        panel.setActive(true);
        EXPECT_EQ(visibleSlots(*manager), c.whileShown) << c.name;
        EXPECT_EQ(ads->showingFullScreen(), c.interstitial) << c.name;
        if (c.interstitial) {
            EXPECT_EQ(banners().interstitial(manager->interstitial)->shows, 1) << c.name;
            // This press comes before the 0.5 seconds after which quickSettings lets an
            // interstitial close, and it still has to be taken. Three frames of 0.25 add 0.75
            // seconds, so the second press closes the ad.
            EXPECT_TRUE(ads->press(centre(fullScreenControlRect(ads->screen()))));
            frames(3);
            ads->press(centre(fullScreenControlRect(ads->screen())));
            EXPECT_FALSE(ads->showingFullScreen());
        }
        panel.setActive(false);
        EXPECT_EQ(visibleSlots(*manager), Slots{}) << c.name;
        rt->destroy(panel);
        frames(1);
    }
}

TEST_F(AdPanels, UnloadingThePanelsSceneHidesItsBannersAndKeepsTheManager) {
    rt->buildList().add("level1", "");
    rt->buildList().add("Menu", "");
    rt->setSceneLoader([](Runtime& r, const SceneEntry& e) {
        if (e.name == "level1") r.createObject("FailPanel").addComponent<MediumbannerAdd>();
        return true;
    });
    ASSERT_TRUE(rt->loadSceneNow(*rt->buildList().byName("level1")));
    EXPECT_EQ(visibleSlots(*manager), (Slots{"BottomLeft", "BottomRightLarge"}));
    // Nobody deactivates the panel here: the scene change alone has to hide its banners. The
    // manager was made outside the scene loader and must still be there afterwards.
    rt->loadScene("Menu");
    frames(1);
    EXPECT_EQ(visibleSlots(*manager), Slots{});
    EXPECT_EQ(AdsManager::Instance(*rt), manager);
}

TEST_F(AdPanels, DemoButtonsReachTheManager) {
    GameObject& demo = rt->createObject("Demo");
    Component& script = demo.addComponent<DemoScript>();
    const struct {
        const char* op;
        // The steps build on one another: HideBanner takes TopLeft away and leaves the
        // TopRightLarge shown one step earlier.
        Slots after;
    } steps[] = {
        {"ShowBanner", {"TopLeft"}},
        {"ShowBannerLarge", {"TopLeft", "TopRightLarge"}},
        {"HideBanner", {"TopRightLarge"}},
        {"HideBannerLarge", {}},
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(rt->callOperation(script, s.op));
        EXPECT_EQ(visibleSlots(*manager), s.after) << s.op;
    }
    EXPECT_TRUE(rt->callOperation(script, "ShowInterstitial"));
    EXPECT_EQ(banners().showingInterstitial(), std::optional<InterstitialId>(manager->interstitial));
}

TEST(AdPanelsWithoutAManager, PanelsAndButtonsDoNothingAndOneLineSaysWhy) {
    // Class-wide fields outlive a runtime, so they are cleared here by hand, as AdsFixture does in
    // its SetUp; the count of one warning below relies on it.
    for (const auto& field : AdsManager::describe().classWide)
        field.reset();
    log::Capture capture;
    log::setStderr(false);
    {
        Runtime rt;
        rt.addService(std::make_unique<AdsService>());
        GameObject& panel = rt.createObject("Panel");
        panel.addComponent<MediumbannerAdd>();
        panel.addComponent<AdsBannerss>();
        rt.callOperation(panel.addComponent<DemoScript>(), "ShowInterstitial");
        rt.frame(0.1f);
        panel.setActive(false);
        EXPECT_FALSE(rt.service<AdsService>()->showingFullScreen());
    }
    log::setStderr(true);
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.countContaining("AdsManager.Instance"), 1);
}
