// The splash's loading bars, the level loader, the end screen's panel choice and the screenshot key.
#include "engine/platform/ads_overlay.h"
#include "engine/platform/ads_service.h"
#include "engine/platform/ads_stand_in.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_service.h"
#include "game/ads/ads_manager.h"
#include "game/progress/progress.h"
#include "game/ui/end_screens.h"
#include "game/ui/loading_screens.h"
#include "tests/game/ui/menu_fixture.h"

#include <fstream>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

// Copies a text every frame after everything else has run, so the last frame of a scene can be read.
class TextProbe : public Component {
public:
    // Both fields must be set, or the probe records nothing. The vector belongs to the fixture, so
    // it has to outlive the component.
    Ref<Text> text;
    std::vector<std::string>* seen = nullptr;
    void lateUpdate() override {
        if (text && seen) seen->push_back(text->text);
    }
    static const ClassDesc& describe() {
        static const ClassDesc d = ClassBuilder<TextProbe>("TextProbe").build();
        return d;
    }
};

// Gives the point to press in order to hit an on-screen control in its middle.
Vec2 centre(AdRect r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

struct Screens : ::testing::Test {
    std::unique_ptr<Runtime> rt = std::make_unique<Runtime>();
    // These three point into services that the runtime owns, so they are dead once TearDown has
    // reset it.
    PrefsStore* prefs = nullptr;
    InputService* input = nullptr;
    AdsService* ads = nullptr;
    std::vector<std::string> texts;
    std::function<void(Runtime&)> splash; // builds build index 0
    int frame = 0;

    void SetUp() override {
        registerAllClasses();
        // Statics such as AdsManager::_instance and Menu_Handler::lvl belong to the process rather
        // than to one runtime, so class-wide state is reset before a test builds anything.
        ClassRegistry::global().resetClassWide();
        log::setStderr(getenv("TG_VERBOSE") != nullptr);
        prefs = &rt->addService(std::make_unique<PrefsService>(PrefsStore::inMemory())).store();
        input = &rt->addService(std::make_unique<InputService>());
        AdSettings settings;
        settings.testMode = false;
        settings.standIn.loadDelaySeconds = 0;
        ads = &rt->addService(std::make_unique<AdsService>(settings));
        // The order sets the build indices: splash is 0, Menu is 1, and level1 to level4 are 2 to
        // 5. The paths stay empty because the loader below reads no files.
        for (const char* name : {"splash", "Menu", "level1", "level2", "level3", "level4"})
            rt->buildList().add(name, "");
        // Only index 0 gets objects, and only if the test has set splash. The other scenes load
        // empty and still succeed, so a test can watch the index change without any content.
        rt->setSceneLoader([this](Runtime& r, const SceneEntry& e) {
            if (e.index == 0 && splash) {
                r.beginBatch();
                splash(r);
                r.endBatch();
            }
            return true;
        });
    }
    void TearDown() override {
        // The runtime goes first, while the fixture is whole. Left to the destructor, it would
        // outlive texts and splash, which are declared after it and which its probes and its
        // loader still point to.
        rt.reset();
        log::setStderr(true);
    }
    // A failed ASSERT leaves only this helper. The test is marked as failed, but its body carries
    // on after the call.
    void load() { ASSERT_TRUE(rt->loadSceneNow(*rt->buildList().byIndex(0))); }
    // One step is a sixtieth of a second of game time, so frame / 60 is the time in seconds,
    // whatever the machine's speed.
    void step() {
        rt->frame(1.0f / 60);
        ++frame;
    }
    // Puts the text and its probe on one object, so each frame adds what that text shows to texts.
    Text& probedText(Runtime& r, const char* name) {
        GameObject& o = r.createObject(name);
        Text& t = o.addComponent<Text>();
        auto& probe = o.addComponent<TextProbe>();
        probe.text = &t;
        probe.seen = &texts;
        return t;
    }
    AdsManager* manager() { return AdsManager::_instance.get(); }
};

} // namespace

TEST_F(Screens, LoadingBarFillsInItsTimeAndMovesOnToTheMenu) {
    splash = [this](Runtime& r) {
        auto& bar = r.createObject("Splash").addComponent<LoadingBar>();
        bar.loadingTime = 2;
        bar.loadingBar = &r.createObject("Bar").addComponent<UiImage>();
        bar.percent = &probedText(r, "Percent");
    };
    load();
    log::Capture cap;
    int adFrame = 0;
    // Ends on the frame that changes the scene, or after 300 frames (5 s) if the bar never
    // finishes.
    while (rt->sceneIndex() == 0 && frame < 300) {
        step();
        // Keeps only the first frame on which the line is there. The spelling and the trailing
        // space are part of the text that is matched.
        if (!adFrame && cap.count("Ad1 at inital ") == 1) adFrame = frame;
    }
    EXPECT_EQ(cap.count("Ad1 at inital "), 1);
    // 1.4 s is 70% of the two seconds, or frame 84. The tolerance of one and a half frames accepts
    // 83 to 85, and in the same way 119 to 121 for the end.
    EXPECT_NEAR(adFrame / 60.0f, 1.4f, 1.5f / 60);
    EXPECT_NEAR(frame / 60.0f, 2.0f, 1.5f / 60);
    EXPECT_EQ(rt->sceneIndex(), 1);
    ASSERT_GE(texts.size(), 2u);
    // One frame is 1/120 of the loading time, about 0.8%, and must already read 1% rather than be
    // cut down to 0.
    EXPECT_EQ(texts.front(), "1%");
    EXPECT_EQ(texts.back(), "100%"); // the frame the menu is asked for
}

TEST_F(Screens, LoadingBarWithNoTimeStands) {
    splash = [](Runtime& r) { r.createObject("Splash").addComponent<LoadingBar>().loadingTime = 0; };
    load();
    // Two seconds, which is as long as the bar in the test above needs to finish.
    for (int i = 0; i < 120; ++i)
        step();
    EXPECT_EQ(rt->sceneIndex(), 0);
}

TEST_F(Screens, LoadingSplashCountsToDoneThenAsksForTheSplashAdAndTheNextScene) {
    splash = [this](Runtime& r) {
        r.createObject("Ads").addComponent<AdsManager>();
        auto& s = r.createObject("Splash").addComponent<LoadingSplash>();
        // At 50 a second the count to 100 takes two seconds, which is where doneFrame is expected.
        s.speed = 50;
        GameObject& bar = r.createObject("Bar");
        bar.addComponent<UiImage>();
        // This component takes the objects, where LoadingBar takes the image and the text
        // themselves.
        s.loadingbar = &bar;
        s.textindicator = &probedText(r, "Counter").gameObject();
    };
    load();
    int doneFrame = 0;
    while (rt->sceneIndex() == 0 && frame < 300) {
        step();
        if (!doneFrame && !texts.empty() && texts.back() == "DONE!") doneFrame = frame;
    }
    EXPECT_EQ(rt->sceneIndex(), 1);
    // Two and a half frames either way accept frames 118 to 122.
    EXPECT_NEAR(doneFrame / 60.0f, 2.0f, 2.5f / 60);
    EXPECT_EQ(texts.front(), "0%");
    int last = -1;
    // The last entry is left out because it is "DONE!", which std::stoi would throw on. For the
    // others it reads the digits and stops at the percent sign.
    for (size_t i = 0; i + 1 < texts.size(); ++i) { // every counting frame goes up, never past 100
        int shown = std::stoi(texts[i]);
        // Equal values are allowed, since a frame adds only about 0.83 and the same whole number
        // can show twice.
        EXPECT_GE(shown, last);
        EXPECT_LE(shown, 100);
        last = shown;
    }
    EXPECT_GE(last, 99);
    // The manager was made in the splash scene and must still be there after the move to scene 1.
    ASSERT_NE(manager(), nullptr);
    EXPECT_EQ(ads->standInBanners()->interstitial(manager()->SplashInterstitial)->shows, 1);
}

TEST_F(Screens, SecondCounterStaysOnDoneAndAsksForAnAdEachTimeItOpens) {
    GameObject* screen = nullptr;
    splash = [&](Runtime& r) {
        r.createObject("Ads").addComponent<AdsManager>();
        screen = &r.createObject("Loading");
        // Switched off before the component is added, so that the test decides when the screen
        // opens.
        screen->setActive(false);
        auto& s = screen->addComponent<LoadingSplash1>();
        s.speed = 50;
        s.textindicator = &probedText(r, "Counter").gameObject();
        s.loadingbar = &r.createObject("Bar");
        s.loadingbar->addComponent<UiImage>();
    };
    load();
    step();
    step(); // the interstitials have loaded
    auto shows = [&] { return ads->standInBanners()->interstitial(manager()->interstitial)->shows; };
    screen->setActive(true);
    // Checked with no frame in between, so the ad has to be asked for during the activation
    // itself.
    EXPECT_EQ(shows(), 1);
    // Four seconds, twice what the count needs. The text must still be at its end and the scene
    // unchanged, unlike with LoadingSplash.
    for (int i = 0; i < 240; ++i)
        step();
    EXPECT_EQ(texts.back(), "DONE!");
    EXPECT_EQ(rt->sceneIndex(), 0);
    EXPECT_FLOAT_EQ(rt->findPath("Bar")->getComponent<UiImage>()->fillAmount(), 1);
    for (int i = 0; i < 60; ++i) // until the ad may be closed
        step();
    // Closes the first ad through its own control before the screen is opened again, so the second
    // show is a new one.
    ads->press(centre(fullScreenControlRect(ads->screen())));
    screen->setActive(false);
    screen->setActive(true);
    EXPECT_EQ(shows(), 2);
}

TEST_F(Screens, LoadingLoadsTheMenusLevelFiveSecondsAfterItsStartOperation) {
    GameObject* holder = nullptr;
    splash = [&](Runtime& r) { holder = &r.createObject("Loader"); };
    load();
    auto& loading = holder->addComponent<Loading>();
    for (int i = 0; i < 60; ++i)
        step();
    EXPECT_EQ(rt->sceneIndex(), 0); // not run by itself
    // The value is used as a build index, so 4 leads to the scene listed as level3.
    Menu_Handler::lvl = 4;
    rt->callOperation(loading, "start");
    // 299 frames are 4.98 s, just short of the five seconds. The two steps after the check carry
    // the time past the mark.
    for (int i = 0; i < 299; ++i)
        step();
    EXPECT_EQ(rt->sceneIndex(), 0);
    step();
    step();
    EXPECT_EQ(rt->sceneIndex(), 4);
}

TEST_F(Screens, EndScreenPicksItsPanelFromIsGameOver) {
    const struct {
        const char* name;
        // No value means that the key is not written at all. That case has to come first, because
        // the store is shared by all the rounds and keeps what an earlier one wrote.
        std::optional<int> isGameOver;
        bool gameOver, complete;
    } cases[] = {
        {"empty store", std::nullopt, false, true},
        {"0", 0, false, true},
        {"1", 1, true, false},
        {"another value leaves the scene's", 2, true, true},
    };
    for (const auto& c : cases) {
        if (c.isGameOver) prefs->setInt(keys::kIsGameOver, *c.isGameOver);
        GameObject& over = rt->createObject("GameOver");
        GameObject& complete = rt->createObject("LevelComplete");
        GameObject& holder = rt->createObject("EndScreen");
        auto& script = holder.addComponent<GameOverScript>();
        script.gameOverPanel = &over;
        script.levelCompletePanel = &complete;
        step();
        EXPECT_EQ(over.activeSelf(), c.gameOver) << c.name;
        EXPECT_EQ(complete.activeSelf(), c.complete) << c.name;
        // The names are used again in the next round, so the old objects are destroyed and a frame
        // is run before it starts.
        for (GameObject* o : {&over, &complete, &holder})
            rt->destroy(*o);
        step();
    }
}

TEST_F(Screens, ScreenshotKeyWritesTheFirstFreeNumber) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("tg_screens_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path previous = fs::current_path();
    // The screenshots go to the working directory. It belongs to the whole process, so it is put
    // back at the end, before the folder is deleted.
    fs::current_path(dir);
    // With 1 and 2 taken, the first free number is 3. The single byte in each shows later that
    // neither was overwritten.
    std::ofstream("screenshot1.png") << "x";
    std::ofstream("screenshot2.png") << "x";

    GameObject& holder = rt->createObject("Screenshots");
    auto& shot = holder.addComponent<TakeScreenshot>();
    // The press and the release get a frame each, so the next call is a new press and not a held
    // key.
    auto pressF9 = [&] {
        input->queue(KeyEvent{"f9", true});
        step();
        input->queue(KeyEvent{"f9", false});
        step();
    };
    log::Capture cap;
    pressF9(); // no capture service: one line, nothing written
    pressF9();
    EXPECT_EQ(cap.countContaining("no RenderService"), 1);
    EXPECT_FALSE(fs::exists("screenshot3.png"));

    rt->addService(std::make_unique<RenderService>(std::make_unique<NullRenderer>(TWISTGRIP_FONT)));
    // Starts the search from the bottom again, so it has to pass over the two files that exist.
    shot.screenshotCount = 0;
    pressF9();
    EXPECT_TRUE(fs::exists("screenshot3.png"));
    // More than a token file: the picture has to have real content.
    EXPECT_GT(fs::file_size("screenshot3.png"), 100u);
    pressF9();
    EXPECT_TRUE(fs::exists("screenshot4.png"));
    EXPECT_EQ(shot.screenshotCount, 4);
    EXPECT_EQ(fs::file_size("screenshot1.png"), 1u); // what was there stays

    fs::current_path(previous);
    fs::remove_all(dir);
}

// The real splash file: its bar hands over to the real menu, and the ad manager it holds serves the menu.
TEST(SplashScene, MovesOnToTheMenuWithItsAdManager) {
    registerAllClasses();
    ClassRegistry::global().resetClassWide();
    log::setStderr(false);
    {
        // Declared before the runtime and so destroyed after it, because the runtime holds a
        // loader that comes from it.
        ContentLoader content(TWISTGRIP_CONTENT_DIR);
        Runtime rt;
        rt.addService(std::make_unique<PrefsService>(PrefsStore::inMemory()));
        rt.addService(std::make_unique<InputService>());
        AdSettings settings;
        settings.standIn.loadDelaySeconds = 0;
        auto& ads = rt.addService(std::make_unique<AdsService>(settings));
        rt.buildList().add("splash", (content.root() / "scenes" / "splash.json").string());
        rt.buildList().add("Menu", (content.root() / "scenes" / "menu.json").string());
        rt.setSceneLoader(content.sceneLoader());
        log::Capture cap;
        ASSERT_TRUE(rt.loadSceneNow(*rt.buildList().byIndex(0)));
        // Gives the splash at most four seconds. The extra frame after the loop lets the menu run
        // once before it is checked.
        for (int i = 0; i < 60 * 4 && rt.sceneName() != "Menu"; ++i)
            rt.frame(1.0f / 60);
        rt.frame(1.0f / 60);
        EXPECT_EQ(rt.sceneName(), "Menu");
        EXPECT_EQ(cap.count("Ad1 at inital "), 1);
        EXPECT_EQ(cap.countContaining("error"), 0);
        AdsManager* manager = AdsManager::Instance(rt);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->gameObject().name(), "Ads");
        // Visibility is read in the menu, so the two top banners must be showing there while the
        // bottom left one is not.
        for (BannerId b : {manager->bannerViewTopLeft, manager->bannerViewTopRight})
            EXPECT_TRUE(ads.standInBanners()->banner(b)->visible);
        EXPECT_FALSE(ads.standInBanners()->banner(manager->bannerViewBottomLeft)->visible);
    }
    log::setStderr(true);
}
