/*
 * Builds a fresh runtime with its services, loads a small level into it and gives tests short
 * calls to drive frames and read panels and ads. A test sets scene, faketimer, audio or extra
 * first and then calls start(), whose scene loader calls build(); extra runs last there and can
 * override what was built. The loader stays installed, so a reload during a test builds the level
 * again and points gm and bike at the new objects. Hooks and class-wide state are shared by the
 * whole process, so SetUp() and TearDown() reset them around each test.
 */
#pragma once
// A small level built in code: the bike with the controller, its panels and texts, a race position
// stand-in, an opponent on a path mover. Each test names the scene it plays ("level4", "sandbox"...).
#include "engine/audio/audio_classes.h"
#include "engine/audio/audio_components.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_service.h"
#include "engine/platform/ads_service.h"
#include "engine/platform/ads_stand_in.h"
#include "engine/prefs/prefs_service.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_components.h"
#include "game/ads/ads_manager.h"
#include "game/hooks.h"
#include "game/level/gameplay_manger.h"
#include "game/register.h"

#include <gtest/gtest.h>

namespace tg::game::testing {

// Stands in for the race-position component until a test wants another place.
struct Place {
    // The racePosition hook reads this at every call, so a test can change the place between
    // frames; SetUp() puts it back to 2.
    static inline int position = 2;
};

// Only rt owns anything here. The raw pointers refer to objects and services inside it: they are
// null before start(), are set again by each start(), and dangle once the runtime is replaced or
// reset.
struct LevelFixture : ::testing::Test {
    std::unique_ptr<Runtime> rt;
    gameplay_manger* gm = nullptr;
    GameObject* bike = nullptr;
    InputService* input = nullptr;
    AdsService* adsService = nullptr;
    PrefsStore* prefs = nullptr;
    std::string scene = "sandbox";
    // Seconds on the level clock, copied to the controller while building, so a change after
    // start() counts only from the next load.
    float faketimer = 60;
    // Builds extra objects of a test's own inside the level's load.
    std::function<void(Runtime&)> extra;
    // The level's sound: silent unless a test listens.
    AudioSettings audio = AudioService::settingsFor(true);
    std::filesystem::path soundsDirectory = AudioService::defaultSoundsDirectory();

    void SetUp() override {
        registerAudioClasses();
        registerUiClasses();
        registerGameClasses();
        ClassRegistry::global().resetClassWide();
        log::setStderr(getenv("TG_VERBOSE") != nullptr);
        Place::position = 2;
        // Registering the game fills every hook, this one included, so the replacement has to come
        // after registerGameClasses(). Objects with another name get no value, as if they had no
        // race position.
        gameHooks().racePosition = [](GameObject& o) -> std::optional<int> {
            if (o.name() != "Racemanager") return std::nullopt;
            return Place::position;
        };
    }
    void TearDown() override {
        // The runtime goes first, so that its objects are destroyed while the hooks are still
        // filled.
        rt.reset();
        gameHooks() = {};
        log::setStderr(true);
    }

    GameObject& panel(Runtime& r, GameObject& canvas, const char* name, bool active) {
        GameObject& p = r.createObject(name, &canvas);
        p.setActive(active);
        return p;
    }
    Text& text(Runtime& r, GameObject& parent, const char* name) {
        return r.createObject(name, &parent).addComponent<Text>();
    }

    // May be called several times in one test, each time with a new runtime. The in-memory
    // preferences start empty, so values the level needs from its first frame are written through
    // extra.
    void start() {
        rt = std::make_unique<Runtime>();
        rt->addService(std::make_unique<PrefsService>(PrefsStore::inMemory()));
        input = &rt->addService(std::make_unique<InputService>());
        rt->addService(std::make_unique<TweenService>());
        rt->addService(std::make_unique<PhysicsService>());
        rt->addService(std::make_unique<AudioService>(audio, soundsDirectory));
        AdSettings ads;
        ads.testMode = true;
        ads.standIn.loadDelaySeconds = 0;
        ads.standIn.videoSeconds = 1;
        adsService = &rt->addService(std::make_unique<AdsService>(ads));
        prefs = &rt->service<PrefsService>()->store();
        rt->buildList().add("Menu", "");
        rt->buildList().add(scene, "");
        // Kept by the runtime for later loads too. The menu stays an empty scene, so after going
        // there gm and bike no longer point at live objects.
        rt->setSceneLoader([this](Runtime& r, const SceneEntry& e) {
            r.beginBatch();
            if (e.name != "Menu") build(r);
            r.endBatch();
            return true;
        });
        // Index 1 is the level, because "Menu" was added first. A failed assertion leaves only
        // start(); the calling test carries on.
        ASSERT_TRUE(rt->loadSceneNow(*rt->buildList().byIndex(1)));
    }

    // All panels start inactive, so a panel that shows later was switched on by the controller or
    // the test.
    void build(Runtime& r) {
        GameObject& canvas = r.createObject("Canvas");
        GameObject& game = panel(r, canvas, "game_pnl", false);
        GameObject& pause = panel(r, canvas, "pause_pnl", false);
        GameObject& fail = panel(r, canvas, "fail_pnl", false);
        GameObject& complete = panel(r, canvas, "complete_pnl", false);
        GameObject& revival = panel(r, canvas, "RevivalPannal", false);
        GameObject& warning = panel(r, canvas, "Waringgpannal", false);
        Text& timerText = text(r, game, "Time");
        Text& coins = text(r, game, "Coins");
        r.createObject("Ads").addComponent<AdsManager>();
        r.createObject("Racemanager");
        bike = &r.createObject("Bike");
        bike->setTag("Mypalyer");
        bike->addComponent<AudioSource>();
        gm = &bike->addComponent<gameplay_manger>();
        gm->faketimer = faketimer;
        gm->game_pnl = &game;
        gm->pause_pnl = &pause;
        gm->fail_pnl = &fail;
        gm->complete_pnl = &complete;
        gm->RevivalPannal = &revival;
        gm->Waringgpannal = &warning;
        gm->timerText = &timerText;
        gm->cointext = &coins;
        gm->Racemanager = r.findPath("Racemanager");
        // Last, so that gm, the canvas and all references are already there for a test to extend
        // or clear.
        if (extra) extra(r);
    }

    // A trigger volume with a tag, as the bike meets it.
    Collider& volume(const char* tag, const char* name = nullptr) {
        GameObject& o = rt->createObject(name ? name : tag);
        o.setTag(tag);
        auto& c = o.addComponent<BoxCollider>();
        c.setTrigger(true);
        return c;
    }
    // Calls the handlers directly, without a physics step, so the bike and the volume need not
    // overlap.
    void enter(Collider& c) {
        for (auto& comp : bike->components())
            comp->onTriggerEnter(c);
    }

    // dt is the unscaled frame time: frames still run and read input while the time scale is 0.
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i)
            rt->frame(dt);
    }
    // Full-screen ads started so far: every ad moment of the level starts one while the video is ready.
    int adMoments() { return adsService->standInVideo()->shows(); }
    // The path is taken below the canvas and must exist, since the result of the search is used
    // unchecked.
    bool showing(const char* path) { return rt->findPath(std::string("Canvas/") + path)->showing(); }
    std::string shown(const Ref<Text>& t) { return t->text; }
};

} // namespace tg::game::testing
