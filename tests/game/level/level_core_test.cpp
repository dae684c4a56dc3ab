// The level controller's start, its frame and its buttons.
#include "tests/game/level/level_fixture.h"

#include "game/progress/progress.h"
#include "game/track/ho_move.h"
#include "game/track/path_manager.h"

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

using LevelCore = LevelFixture;

// The clock starts from the fixture's 60 s, and a single half-second frame takes it to 59.5, so
// the label must already carry that frame's subtraction and pad to two decimals. The HUD panel is
// built inactive, so the controller's own frame is what turns it on.
TEST_F(LevelCore, TheFirstFrameShowsTheLimitLessTheFrameTimeWithTwoDecimals) {
    start();
    frames(1, 0.5f);
    EXPECT_EQ(gm->timerText->text, "59.50");
    EXPECT_TRUE(showing("game_pnl"));
    EXPECT_FLOAT_EQ(gameplay_manger::timer, 59.5f);
    EXPECT_EQ(gameplay_manger::instance.get(), gm);
}

// Failure comes in two stages: the panel switches on the frame the clock reaches zero, while time
// stops only about 0.2 s later. Nine further frames (0.18 s) still run at scale 1, and two more
// (0.22 s) find it at 0.
TEST_F(LevelCore, TheClockRunningOutShowsTheFailurePanelAsksForAdsOnceAndStopsTime) {
    faketimer = 0.1f;
    start();
    frames(5, 0.02f); // 0.1 s: timer 0.0 — or a hair above, by float rounding
    // Repeated subtraction of 0.02 from 0.1 may leave a tiny positive remainder, so this runs on
    // until the time-out has really happened; the frame counts below are measured from that point.
    while (gameplay_manger::timer > 0)
        frames(1, 0.02f);
    EXPECT_TRUE(showing("fail_pnl"));
    EXPECT_FALSE(showing("game_pnl"));
    EXPECT_TRUE(gameplay_manger::isFailed);
    EXPECT_EQ(gm->timerText->text, formatFixed(gameplay_manger::timer, 2));
    EXPECT_EQ(rt->timeScale(), 1.0f);
    frames(9, 0.02f); // 0.18 s after the first time-out frame
    EXPECT_EQ(rt->timeScale(), 1.0f);
    frames(2, 0.02f);
    EXPECT_EQ(rt->timeScale(), 0.0f);
    frames(200, 0.02f); // the steps repeat every frame; the ads were asked for once
    EXPECT_EQ(adMoments(), 1);
}

// Thirty frames are 0.6 s against a 0.05 s clock, well past the 0.2 s after which a failure would
// have stopped time. The clock is not clamped: it runs on to about -0.55, and the label shows the
// minus sign.
TEST_F(LevelCore, TheTimeOutWaitsWhileTheCompletionPanelShows) {
    faketimer = 0.05f;
    start();
    // Panels are built inactive, so the completion panel has to be raised after start() and before
    // the clock runs out.
    rt->findPath("Canvas/complete_pnl")->setActive(true);
    frames(30, 0.02f);
    EXPECT_LT(gameplay_manger::timer, 0);
    EXPECT_FALSE(showing("fail_pnl"));
    EXPECT_EQ(rt->timeScale(), 1.0f);
    EXPECT_EQ(gm->timerText->text.front(), '-');
}

TEST_F(LevelCore, TheBackKeyPausesResumesAndOtherwiseDoesNothing) {
    start();
    // One full key stroke. Press and release each get their own frame, so the next call is seen as
    // a new press rather than a key still held.
    auto back = [&] {
        input->queue(KeyEvent{"escape", true});
        frames(1);
        input->queue(KeyEvent{"escape", false});
        frames(1);
    };
    // The HUD panel first shows during a frame; without this one the key would find neither the
    // HUD nor the pause panel up and would do nothing.
    frames(1);
    back();
    EXPECT_TRUE(showing("pause_pnl"));
    EXPECT_FALSE(showing("game_pnl"));
    EXPECT_EQ(rt->timeScale(), 0.0f);
    back();
    EXPECT_TRUE(showing("game_pnl"));
    EXPECT_FALSE(showing("pause_pnl"));
    EXPECT_EQ(rt->timeScale(), 1.0f);
    // With the failure panel up neither panel is showing: the key does nothing.
    gm->LevelFailedDueToCrash();
    back();
    EXPECT_FALSE(showing("pause_pnl"));
    EXPECT_FALSE(showing("game_pnl"));
}

TEST_F(LevelCore, AudioFollowsTheSwitchesWhileRacingAndIsSilentBehindThePanels) {
    const struct {
        const char* music;
        const char* sound;
        float musicVolume; // of the race music while racing
        float listener;
    } cases[] = {
        {"ON", "ON", 0.5f, 0.5f}, {"OFF", "ON", 0, 0.5f}, {"ON", "OFF", 0.5f, 0},
        {"OFF", "OFF", 0, 0},     {"", "", 0.5f, 0.5f}, // before the menu ever wrote them
    };
    // Each case calls start() again, which replaces the runtime, its preferences and the bike, so
    // the switches go in through extra and the audio source is looked up anew.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.music) + "/" + c.sound);
        extra = [&](Runtime& r) {
            PrefsStore& store = r.service<PrefsService>()->store();
            store.setString(keys::kMusicStatus, c.music);
            store.setString(keys::kSoundStatus, c.sound);
        };
        start();
        auto* own = bike->getComponent<AudioSource>();
        frames(2);
        EXPECT_FLOAT_EQ(AudioListener::volume(*rt), c.listener);
        EXPECT_TRUE(own->enabled());
        EXPECT_FLOAT_EQ(own->volume, c.musicVolume);
        gm->pause();
        frames(1);
        EXPECT_FLOAT_EQ(AudioListener::volume(*rt), 0);
        EXPECT_FALSE(own->enabled());
        // No frame runs between resuming and the checks below, so resume() itself has to bring
        // back both volumes.
        gm->resume();
        EXPECT_FLOAT_EQ(AudioListener::volume(*rt), c.listener);
        EXPECT_FLOAT_EQ(own->volume, c.musicVolume);
    }
}

TEST_F(LevelCore, RaceMusicPlaysAtTheMusicSlidersVolume) {
    extra = [](Runtime& r) { r.service<PrefsService>()->store().setFloat(keys::kMusic, 0.8f); };
    start();
    frames(1);
    EXPECT_FLOAT_EQ(bike->getComponent<AudioSource>()->volume, 0.8f);
}

// The class-wide fields are first set to values a fresh race does not have, so the checks prove
// that restart() resets them at once, before the scene is loaded again. Coins live in the
// preferences, which belong to the runtime and outlast the reload.
TEST_F(LevelCore, RestartResetsTheRaceAndKeepsTheCoins) {
    start();
    frames(30);
    addCoins(*prefs, 25);
    gameplay_manger::isLap2 = false;
    gameplay_manger::TotalSpeed = 177;
    gameplay_manger::isFinish = true;
    gameplay_manger::isManu = true;
    gm->LevelFailedDueToCrash();
    // Twenty frames at 1/60 s are about 0.33 s, enough for the delayed stop after a crash to have
    // set the time scale to 0.
    frames(20);
    ASSERT_EQ(rt->timeScale(), 0.0f);
    // The reload runs build() again and overwrites gm, so the old controller is held through a
    // Ref, which reads as null once its object is gone.
    Ref<gameplay_manger> before(gm);
    gm->restart();
    EXPECT_EQ(rt->timeScale(), 1.0f);
    EXPECT_TRUE(gameplay_manger::isLap2);
    EXPECT_EQ(gameplay_manger::TotalSpeed, 0);
    EXPECT_FALSE(gameplay_manger::isFinish);
    EXPECT_FALSE(gameplay_manger::isManu);
    frames(1); // the reload happens at the end of the frame
    frames(1);
    // A new controller, from the reloaded scene, runs the level now.
    EXPECT_EQ(before.get(), nullptr);
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gameplay_manger::instance.get(), gm);
    EXPECT_FALSE(gameplay_manger::isFailed);
    // Only the second of the two frames ticks the new controller, hence 60 less one frame, about
    // 59.983.
    EXPECT_NEAR(gameplay_manger::timer, 60 - 1.0f / 60, 1e-4f);
    EXPECT_EQ(prefs->getInt(keys::kCoins), 25);
    EXPECT_EQ(gm->cointext->text, "25");
}

// The time scale is back at 1 as soon as the operation returns, while the scene changes only with
// the next frame. The two operations differ in isManu, which is set for "next" alone. The loader
// builds nothing for the menu, so gm must not be used again until the next start().
TEST_F(LevelCore, MenuAndNextLoadTheMenuAtTimeScaleOne) {
    for (const char* op : {"menu", "next"}) {
        start();
        frames(1);
        gm->pause();
        rt->callOperation(*gm, op);
        EXPECT_EQ(rt->timeScale(), 1.0f) << op;
        frames(1);
        EXPECT_EQ(rt->sceneName(), "Menu") << op;
        EXPECT_EQ(gameplay_manger::isManu, std::string(op) == "next") << op;
        ClassRegistry::global().resetClassWide();
    }
}

namespace {
// A mover on a two-point path, its speed read back after the frames.
GameObject& moverAt(Runtime& r, const char* name, const char* tag, float speed) {
    // The two points lie 500 apart along z, far more than a mover at speed 40 covers in the few
    // frames these tests run, so the end of the path never affects the speed.
    GameObject& path = r.createObject(std::string(name) + " path");
    r.createObject("a", &path).setLocalPosition({0, 0, 0});
    r.createObject("b", &path).setLocalPosition({0, 0, 500});
    GameObject& o = r.createObject(name);
    o.setTag(tag);
    auto& m = o.addComponent<hoMove>();
    m.pathContainer = &path.addComponent<PathManager>();
    m.speed = speed;
    m.onStart = true;
    return o;
}
} // namespace

// Each step moves t1 towards 30 by the factor 0.0025, and the steps compound: one gives 0.075, two
// 0.1498 and three 0.2244. The rows show that the count depends on the scene as well as the
// objects present: traffic and red2 together give three steps in level1 but two in level5.
TEST_F(LevelCore, CatchUpAndTrafficRampsAsATable) {
    const float f = 0.15f / 60; // lerp factor of one frame
    const struct {
        const char* scene;
        bool traffic;
        bool red2;
        int lerpSteps; // t1 steps in one frame
    } cases[] = {
        {"level1", false, false, 1}, {"level1", true, false, 2}, {"level1", true, true, 3},
        {"level5", true, true, 2},   {"level6", false, true, 1}, {"level7", false, true, 2},
    };
    for (const auto& c : cases) {
        // The scene name must be set before start(), which puts it in the build list and loads it.
        scene = c.scene;
        extra = [&](Runtime& r) {
            if (c.traffic) moverAt(r, "Car", "Traffic", 40);
            if (c.red2) moverAt(r, "Truck", "red2", 40);
        };
        start();
        frames(1);
        float expected = 0;
        for (int i = 0; i < c.lerpSteps; ++i)
            expected = lerp(expected, 30, f);
        EXPECT_NEAR(gm->t1, expected, 1e-5f) << c.scene << " traffic " << c.traffic << " red2 " << c.red2;
        ClassRegistry::global().resetClassWide();
    }
}

// The fixture places the player second, so for three frames t stays 0 and the rival keeps its own
// speed of 5. Once in the lead, the speed is written before t is raised and so trails it by a
// frame: 0 first, then 10 × 0.0025 = 0.025.
TEST_F(LevelCore, TheOpponentIsEasedOnlyWhileThePlayerLeads) {
    extra = [&](Runtime& r) { gm->enemy = &moverAt(r, "Rival", "enemy", 5); };
    start();
    frames(3);
    EXPECT_EQ(gm->t, 0);
    EXPECT_FLOAT_EQ(gm->enemy->getComponent<hoMove>()->speed, 5);
    Place::position = 1;
    frames(1);
    // The first frame in the lead hands the opponent t = 0, then t rises.
    EXPECT_FLOAT_EQ(gm->enemy->getComponent<hoMove>()->speed, 0);
    EXPECT_NEAR(gm->t, lerp(0, 10, 0.15f / 60), 1e-6f);
    frames(1);
    EXPECT_NEAR(gm->enemy->getComponent<hoMove>()->speed, lerp(0, 10, 0.15f / 60), 1e-6f);
}

TEST_F(LevelCore, AMissingReferenceLogsOneLineAndTheStepIsSkipped) {
    extra = [&](Runtime&) {
        // extra runs after build() has filled in the references, so clearing them here is not
        // undone.
        gm->Racemanager = {};
        gm->pause_pnl = {};
    };
    start();
    // Ten frames meet the same missing references, yet each may be logged only once; the capture
    // opens after start(), so it counts just the lines those frames write.
    log::Capture cap;
    frames(10);
    EXPECT_EQ(cap.count("error: Bike: gameplay_manger.Racemanager is not set"), 1);
    EXPECT_EQ(cap.count("error: Bike: gameplay_manger.pause_pnl is not set"), 1);
    EXPECT_EQ(gm->timerText->text, formatFixed(gameplay_manger::timer, 2)); // the rest of the frame ran
}
