// Track events, failure and revival, completion and progression, checkpoints.
#include "tests/game/level/level_fixture.h"

#include "engine/physics/collider.h"
#include "game/cameras/cam.h"
#include "game/progress/progress.h"
#include "game/track/checkpoint_controller.h"

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

// Level tests that drive the rules through trigger volumes, direct calls and frames, then read the
// panels, saved values and time scale. The speed hook reads bikeSpeed through this at call time,
// so a test can change the speed between two volumes without installing the hook again.
struct RaceRules : LevelFixture {
    float bikeSpeed = 0;
    void SetUp() override {
        LevelFixture::SetUp();
        gameHooks().bikeSpeed = [this](GameObject&) -> std::optional<float> { return bikeSpeed; };
    }
    GameObject& canvasPanel(const char* name) { return *rt->findPath(std::string("Canvas/") + name); }
    // "level5", with the overtake counter its rule shows.
    void overtakingLevel5() {
        scene = "level5";
        // The lambda is called after this method has returned. It stays valid because [&] captures
        // nothing but this here; a local variable used inside would dangle. Set it before start().
        extra = [&](Runtime& r) {
            GameObject& hud = *r.findPath("Canvas/game_pnl");
            gm->OvertakeText = &text(r, hud, "Overtakes");
            gm->OvertakeObject = &r.createObject("Overtake", &hud);
        };
    }
};

} // namespace

TEST_F(RaceRules, ACoinAddsFiveLogsOnceAndGoes) {
    start();
    log::Capture cap;
    Collider& coin = volume("Coin");
    // The reference is taken while the coin still exists, so that the test can ask after the next
    // frame whether the object is gone. The Collider& itself must not be used by then.
    ObjectRef coinObject(&coin.gameObject());
    enter(coin);
    EXPECT_EQ(prefs->getInt(keys::kCoins), 5);
    EXPECT_EQ(cap.count("Destroyed game object"), 1);
    frames(1);
    EXPECT_FALSE(coinObject);
    EXPECT_EQ(gm->cointext->text, "5");
}

TEST_F(RaceRules, TrainAndTrafficFailOnlyWhereTheyAreFatal) {
    const struct {
        const char* scene;
        const char* tag;
        bool completePanel;
        bool fails;
    } cases[] = {
        {"level2", "Train", false, true},    {"level3", "Train", false, true},
        {"level4", "Train", false, false},   {"level2", "Traffic", false, true},
        {"level3", "Traffic", false, false}, {"level2", "Traffic", true, false},
        {"level2", "Train", true, true},
    };
    for (const auto& c : cases) {
        scene = c.scene;
        start();
        frames(1);
        // With the completion panel open, traffic in level2 no longer fails the race but a train
        // still does, so the last two rows differ only in the tag.
        if (c.completePanel) canvasPanel("complete_pnl").setActive(true);
        enter(volume(c.tag));
        // At 60 frames a second, 41 frames are 0.683 s and the two more below make 0.717 s, so the
        // failure has to land between those two moments.
        frames(41); // 0.68 s
        EXPECT_FALSE(canvasPanel("fail_pnl").showing()) << c.scene << " " << c.tag;
        frames(2);
        EXPECT_EQ(canvasPanel("fail_pnl").showing(), c.fails) << c.scene << " " << c.tag;
        EXPECT_EQ(rt->timeScale(), 1.0f) << "a hit fails without stopping time";
        // Statics such as gameplay_manger::isFinish outlive a scene. Without the reset one row's
        // outcome would carry into the next start().
        ClassRegistry::global().resetClassWide();
    }
}

// A second hit neither replaces nor delays the first one's failure. With about 42 frames of delay,
// the train's failure is due near frame 42 and the traffic's near frame 48; the checks fall at
// frame 46, between the two, and at frame 56, after both.
TEST_F(RaceRules, EveryHitQueuesItsOwnFailure) {
    scene = "level2";
    start();
    frames(1);
    enter(volume("Train"));
    frames(6);
    enter(volume("Traffic"));
    EXPECT_EQ(gm->isInvoking("Failedftn"), true);
    frames(40);
    // The first failure ran; the second is still queued.
    EXPECT_TRUE(canvasPanel("fail_pnl").showing());
    EXPECT_TRUE(gm->isInvoking("Failedftn"));
    frames(10);
    EXPECT_FALSE(gm->isInvoking("Failedftn"));
}

TEST_F(RaceRules, TheFinishIsIgnoredAtExactlyZeroAndOneCrossingPaysOnce) {
    scene = "level7";
    Place::position = 1;
    start();
    frames(1);
    // No frame runs between this line and the crossing, so the clock is still at exactly zero when
    // the finish is tested, and running out has had no chance to fail the race.
    gameplay_manger::timer = 0;
    enter(volume("Finish"));
    EXPECT_FALSE(gameplay_manger::isFinish);
    gameplay_manger::timer = 30;
    // The bike's colliders cross the line one after another.
    Collider& line = volume("Finish");
    enter(line);
    // The second crossing comes before the wait of the first is over. If it started a payment of
    // its own, the balance below would be 600 and not 300.
    enter(line);
    EXPECT_TRUE(gameplay_manger::isFinish);
    EXPECT_TRUE(cam::cam1Position);
    frames(200); // 3 s and more
    EXPECT_EQ(prefs->getInt(keys::kCoins), 300);
    EXPECT_EQ(prefs->getString("level7Status"), "unlock");
    EXPECT_TRUE(canvasPanel("complete_pnl").showing());
    EXPECT_FLOAT_EQ(rt->timeScale(), 0.0002f);
}

TEST_F(RaceRules, AnEarlierFinishDoesNotFlyTheNextLevelsCamera) {
    // Stands for the flag a finish in the previous level left set. It is static, so loading a
    // scene does not clear it by itself; the level has to do so by its first frame.
    cam::cam1Position = true;
    start();
    frames(1);
    EXPECT_FALSE(cam::cam1Position);
}

TEST_F(RaceRules, GoingToTheBackgroundPausesTheRaceAndItStaysPausedOnTheWayBack) {
    start();
    frames(2);
    rt->applicationPause(true);
    EXPECT_TRUE(canvasPanel("pause_pnl").showing());
    EXPECT_FALSE(canvasPanel("game_pnl").showing());
    EXPECT_EQ(rt->timeScale(), 0);
    rt->applicationPause(false);
    frames(30);
    EXPECT_TRUE(canvasPanel("pause_pnl").showing()) << "the player resumes, not the window";
    EXPECT_EQ(rt->timeScale(), 0);
}

TEST_F(RaceRules, GoingToTheBackgroundAfterTheFinishLeavesTheEndAsItIs) {
    Place::position = 1;
    start();
    frames(1);
    gameplay_manger::timer = 30;
    enter(volume("Finish"));
    // The finish waits 3 s, or 180 frames. After 200 the completion panel is up and time already
    // runs at 0.0002, the value that going to the background must not overwrite with the pause's
    // zero.
    frames(200);
    ASSERT_TRUE(canvasPanel("complete_pnl").showing());
    rt->applicationPause(true);
    EXPECT_FALSE(canvasPanel("pause_pnl").showing());
    EXPECT_FLOAT_EQ(rt->timeScale(), 0.0002f);
}

TEST_F(RaceRules, LapReadoutsAddUpOncePerLap) {
    scene = "level4";
    extra = [&](Runtime& r) {
        GameObject& hud = *r.findPath("Canvas/game_pnl");
        gm->Lap1Speed = &text(r, hud, "L1");
        gm->Lap2Speed = &text(r, hud, "L2");
        gm->Lap3Speed = &text(r, hud, "L3");
        gm->CurrentSpeedText = &text(r, hud, "Now");
        gm->TotalSpeedText = &text(r, hud, "Total");
    };
    start();
    // Each speed is cut to a whole number before it is added: 80 + 95 + 102 = 277. Adding the raw
    // values gives 278.3, which would show as 278, so the fractions here tell the two orders
    // apart.
    const std::pair<const char*, float> laps[] = {{"1stLap", 80.9f}, {"2ndLap", 95}, {"3rdLap", 102.4f}};
    for (auto [tag, speed] : laps) {
        bikeSpeed = speed;
        enter(volume(tag));
    }
    EXPECT_EQ(gm->Lap1Speed->text, "80Km/h");
    EXPECT_EQ(gm->Lap3Speed->text, "102Km/h");
    EXPECT_EQ(gm->TotalSpeedText->text, "277Km/h");
    // A lap counts on its first crossing only. Taking this one would change the first readout to
    // 150, and adding it would raise the total to 427.
    bikeSpeed = 150;
    enter(volume("1stLap"));
    EXPECT_EQ(gm->Lap1Speed->text, "80Km/h");
    EXPECT_EQ(gm->TotalSpeedText->text, "277Km/h");
}

// The volume flips the light's active state and does not force it off, so an even number of
// entries restores it.
TEST_F(RaceRules, TwoLightSwitchesLeaveTheLightAsItWas) {
    extra = [&](Runtime& r) { gm->DirectionLight = &r.createObject("Sun"); };
    start();
    enter(volume("LightOff"));
    EXPECT_FALSE(gm->DirectionLight->activeSelf());
    enter(volume("LightOff"));
    EXPECT_TRUE(gm->DirectionLight->activeSelf());
}

TEST_F(RaceRules, TheRevivalOfferShowsAt0_8AndFailsAt6_5) {
    start();
    frames(1);
    enter(volume("Failed"));
    frames(47); // 0.78 s
    EXPECT_FALSE(canvasPanel("RevivalPannal").showing());
    frames(2);
    EXPECT_TRUE(canvasPanel("RevivalPannal").showing());
    frames(340); // 6.47 s in all
    EXPECT_FALSE(canvasPanel("fail_pnl").showing());
    // This makes 47 + 2 + 340 + 3 = 392 frames, or 6.53 s after the volume was entered. The
    // failure panel takes the offer's place, so both must change together.
    frames(3);
    EXPECT_TRUE(canvasPanel("fail_pnl").showing());
    EXPECT_FALSE(canvasPanel("RevivalPannal").showing());
}

TEST_F(RaceRules, ReviveWithCoinsAtExactlyThePriceOrSeeTheWarning) {
    start();
    frames(1);
    prefs->setInt(keys::kCoins, 999);
    gm->RevivleByCoin();
    EXPECT_TRUE(canvasPanel("Waringgpannal").showing());
    EXPECT_EQ(prefs->getInt(keys::kCoins), 999);
    // The warning lasts about 2 s: it is still up after 119 frames (1.98 s) and gone after 121
    // (2.02 s).
    frames(119);
    EXPECT_TRUE(canvasPanel("Waringgpannal").showing());
    frames(2);
    EXPECT_FALSE(canvasPanel("Waringgpannal").showing());

    prefs->setInt(keys::kCoins, 1000);
    log::Capture cap;
    // The price is 1000 and having exactly that is enough, which leaves 0. The payment and isCheck
    // are there as soon as the call returns; the frames after it let the reload happen, which must
    // come back to the same scene.
    gm->RevivleByCoin();
    EXPECT_EQ(prefs->getInt(keys::kCoins), 0);
    EXPECT_EQ(cap.count("HIIIII"), 1);
    EXPECT_TRUE(gameplay_manger::isCheck);
    frames(2);
    EXPECT_EQ(rt->sceneName(), scene);
}

TEST_F(RaceRules, ACrashDuringTheOfferStopsTimeAndTheOfferNeverFires) {
    start();
    frames(1);
    enter(volume("Failed"));
    // One second is past the 0.8 s at which the offer appears and well before its failure at 6.5
    // s, so the crash arrives while that failure is still pending.
    frames(60);
    bike->runtime().broadcastMessage(*bike, "LevelFailedDueToCrash");
    frames(20);
    EXPECT_EQ(rt->timeScale(), 0.0f);
    EXPECT_TRUE(canvasPanel("fail_pnl").showing());
    EXPECT_TRUE(canvasPanel("RevivalPannal").showing()); // frozen with the offer up
    // Ten seconds of frames would be more than enough for the offer to run out, but at time scale
    // 0 its delay makes no progress.
    frames(600);
    EXPECT_TRUE(canvasPanel("RevivalPannal").showing());
}

TEST_F(RaceRules, TheFinishDecisionByPlaceAndScene) {
    // Second place completes level4 but not level6 or level9. The sandbox scene can be completed
    // too, yet has no status key to write.
    const struct {
        const char* scene;
        int place;
        bool completes;
        const char* status; // key written, or nullptr
    } cases[] = {
        {"level1", 1, true, "level1Status"}, {"level20", 1, true, "level20Status"},
        {"level4", 2, true, "level4Status"}, {"level6", 2, false, nullptr},
        {"level9", 2, false, nullptr},       {"level3", 4, false, nullptr},
        {"sandbox", 1, true, nullptr},
    };
    for (const auto& c : cases) {
        scene = c.scene;
        Place::position = c.place;
        start();
        frames(1);
        log::Capture cap;
        enter(volume("Finish"));
        frames(190);
        // The balance is 300 in each row and not a running sum, so a row must start with no coins
        // left from the one before.
        EXPECT_EQ(prefs->getInt(keys::kCoins), 300) << c.scene << " every finish pays";
        EXPECT_EQ(canvasPanel("complete_pnl").showing(), c.completes) << c.scene << " " << c.place;
        // No finish leaves the player without a panel: the failure panel gives a way on.
        EXPECT_NE(canvasPanel("fail_pnl").showing(), c.completes) << c.scene << " " << c.place;
        // All twenty keys are read, so unlocking a wrong level shows as well as failing to unlock
        // the right one. A key that was not written reads as an empty string.
        for (int n = 1; n <= 20; ++n) {
            std::string key = keys::levelStatus(n);
            EXPECT_EQ(prefs->getString(key), c.status && key == c.status ? "unlock" : "") << c.scene << key;
        }
        if (std::string(c.scene) == "level6") {
            EXPECT_EQ(cap.count("failed"), 1);
        }
        ClassRegistry::global().resetClassWide();
    }
}

TEST_F(RaceRules, TheClockRunningOutDuringTheWaitStopsTheRoutine) {
    Place::position = 1;
    scene = "level1";
    // Set before start(), this gives the race a clock of about one second, which runs out inside
    // the 3 s wait after the finish. The payment and the unlock come at the end of that wait, so
    // neither happens.
    faketimer = 1;
    start();
    frames(1);
    enter(volume("Finish"));
    frames(300);
    EXPECT_TRUE(canvasPanel("fail_pnl").showing());
    EXPECT_EQ(rt->timeScale(), 0.0f);
    EXPECT_EQ(prefs->getInt(keys::kCoins), 0);
    EXPECT_EQ(prefs->getString("level1Status"), "");
}

TEST_F(RaceRules, AFirstPlaceBehindAnOpenFailurePanelStillPaysAndUnlocks) {
    Place::position = 1;
    scene = "level2";
    start();
    frames(1);
    // This failure opens its panel without stopping time, so the finish's 3 s wait can still end.
    // The coins and the unlock then arrive although the completion panel stays closed.
    gm->Failedftn();
    enter(volume("Finish"));
    frames(190);
    EXPECT_FALSE(canvasPanel("complete_pnl").showing());
    EXPECT_EQ(prefs->getInt(keys::kCoins), 300);
    EXPECT_EQ(prefs->getString("level2Status"), "unlock");
}

TEST_F(RaceRules, Level5CompletesOnTheThirdCountedDrop) {
    overtakingLevel5();
    start();
    // The drops 6 to 5, 5 to 4 and 4 to 3 complete the level, while the text runs one behind: "1"
    // after the second and "2" after the third. Falling back from 3 to 4 counts nothing, and the
    // next drop still moves the counter.
    const struct {
        int position;
        const char* text; // what the counter shows afterwards
        bool complete;
    } steps[] = {{6, "", false}, {5, "", false}, {4, "1", false},
                 {3, "2", true}, {4, "2", true}, {3, "3", true}};
    for (const auto& s : steps) {
        Place::position = s.position;
        frames(1);
        EXPECT_EQ(gm->OvertakeText->text, s.text) << s.position;
        EXPECT_EQ(canvasPanel("complete_pnl").showing(), s.complete) << s.position;
    }
    EXPECT_EQ(prefs->getString("level5Status"), "unlock");
}

TEST_F(RaceRules, ARaceWonByOvertakingStaysWonWhateverComesAfter) {
    overtakingLevel5();
    const struct {
        const char* what;
        std::function<void(RaceRules&)> happen;
    } after[] = {
        {"a knock-out at a later gate",
         [](RaceRules& f) { f.rt->broadcastMessage(*f.bike, "LevelFailedDueToCrash"); }},
        {"the finish line", [](RaceRules& f) { f.enter(f.volume("Finish")); }},
        {"the clock running out", [](RaceRules&) { gameplay_manger::timer = 0.01f; }},
        {"the train", [](RaceRules& f) { f.gm->Failedftn(); }},
        {"a revival zone", [](RaceRules& f) { f.enter(f.volume("Failed")); }},
    };
    for (const auto& a : after) {
        ClassRegistry::global().resetClassWide();
        start();
        // One frame per position lets the level see each change. Jumping from 6 to 3 in a single
        // step would not give the three separate drops that win.
        for (int p : {6, 5, 4, 3}) {
            Place::position = p;
            frames(1);
        }
        ASSERT_TRUE(gameplay_manger::isComplete) << a.what;
        // Read after the win, so that the comparison below catches only what the later event pays
        // or takes.
        const int coins = prefs->getInt(keys::kCoins);
        a.happen(*this);
        frames(600); // 10 s: every delay of a failure or a finish is over
        EXPECT_TRUE(canvasPanel("complete_pnl").showing()) << a.what;
        EXPECT_FALSE(canvasPanel("fail_pnl").showing()) << a.what;
        EXPECT_FALSE(canvasPanel("RevivalPannal").showing()) << a.what;
        EXPECT_EQ(prefs->getInt(keys::kCoins), coins) << a.what;
        // A win by overtaking leaves time running, so the delays above really passed. A scale of 0
        // would betray a crash or the clock, and 0.0002 a finish that was still carried out.
        EXPECT_EQ(rt->timeScale(), 1) << a.what;
    }
}

TEST_F(RaceRules, CheckpointsKeepTheLastOneEnteredAndTheRevivalPutsTheBikeThere) {
    extra = [&](Runtime&) { bike->addComponent<CheckpointController>(); };

    start();
    frames(1);
    Vec3 startPos = bike->position();
    // A revival before any checkpoint: back at the start.
    gm->Restartfromfail();
    frames(2);
    EXPECT_EQ(bike->position(), startPos);
    EXPECT_FALSE(gameplay_manger::isCheck);

    log::Capture cap;
    Collider& first = volume("checkpoint", "CP1");
    first.gameObject().setPosition({0, 0, 100});
    first.gameObject().setEulerAngles({0, 30, 0}); // a revival must take the checkpoint's heading too
    Collider& second = volume("checkpoint", "CP2");
    second.gameObject().setPosition({0, 0, 200});
    second.gameObject().setEulerAngles({0, 90, 0});
    // The farther checkpoint is entered first, so the pose kept must be that of the last one
    // entered, z = 100, and not that of the farthest along the track, z = 200.
    enter(second);
    enter(first);
    EXPECT_FALSE(first.gameObject().activeSelf());
    EXPECT_EQ(cap.count("Check Point Collect"), 2);
    EXPECT_EQ(CheckpointController::Pos, Vec3(0, 0, 100));
    enter(first); // hidden now: a second pass collects nothing in a real ride, and the pose stays
    const Quat heading = first.gameObject().rotation(); // the reload below takes the volume away
    gm->Restartfromfail();
    frames(2);
    EXPECT_NEAR(bike->position().z, 100, 1e-4f);
    // A quaternion and its negative are the same rotation, hence the absolute value: 1 means equal
    // headings.
    EXPECT_NEAR(std::abs(glm::dot(bike->rotation(), heading)), 1, 1e-5f);
    // Guards against a revival that restores only the position. A turn of 30 degrees gives
    // cos(15°) = 0.966 against the identity, while a bike left unturned would give 1.
    EXPECT_LT(std::abs(glm::dot(bike->rotation(), Quat(1, 0, 0, 0))), 0.99f);
}
