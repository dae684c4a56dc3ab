// What the end panels tell: why a race was lost, and the time, place, coins and best time of a race won.
#include "tests/game/level/level_fixture.h"

#include "engine/physics/collider.h"
#include "game/progress/progress.h"
#include "tests/engine/audio/loopback_ears.h"
#include "tests/scratch_dir.h"

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

struct RaceResultsFixture : LevelFixture {
    int racers = 3;
    void SetUp() override {
        LevelFixture::SetUp();
        gameHooks().racerCount = [this](GameObject&) -> std::optional<int> { return racers; };
        // The two end panels with the texts the levels give them.
        extra = [this](Runtime& r) {
            GameObject& fail = *r.findPath("Canvas/fail_pnl");
            auto& failTexts = fail.addComponent<RaceResults>();
            failTexts.failReason = &text(r, fail, "Reason");
            GameObject& complete = *r.findPath("Canvas/complete_pnl");
            auto& won = complete.addComponent<RaceResults>();
            won.rideTime = &text(r, complete, "Time");
            won.place = &text(r, complete, "Place");
            won.coinsEarned = &text(r, complete, "Coins");
            won.balance = &text(r, complete, "Balance");
            won.bestTime = &text(r, complete, "Best");
            won.newBest = &r.createObject("New best", &complete);
        };
    }
    std::string said(const char* path) {
        return rt->findPath(std::string("Canvas/") + path)->getComponent<Text>()->text;
    }
    // Rides for `seconds`, picking up `coins` on the way, then crosses the finish and waits for the decision.
    void rideAndFinish(float seconds, int coins) {
        frames(static_cast<int>(seconds * 60));
        for (int i = 0; i < coins; ++i)
            enter(volume("Coin"));
        enter(volume("Finish"));
        frames(181); // the 3 s wait; then time all but stops
    }
};

} // namespace

TEST_F(RaceResultsFixture, TheFailurePanelSaysWhyTheRaceWasLost) {
    const struct {
        const char* scene;
        int place;
        std::function<void(RaceResultsFixture&)> lose;
        const char* reason;
    } cases[] = {
        {"level1", 1, [](auto&) { gameplay_manger::timer = 0.01f; }, "Time ran out"},
        {"level1", 1, [](auto& f) { f.rt->broadcastMessage(*f.bike, "LevelFailedDueToCrash"); },
         "You crashed"},
        {"level5", 1,
         [](auto& f) {
             // What the knock-out gate does when the player is last through it.
             gameHooks().noteFailReason(FailReason::KnockedOut);
             f.rt->broadcastMessage(*f.bike, "LevelFailedDueToCrash");
         },
         "Knocked out at the gate"},
        {"level3", 1, [](auto& f) { f.enter(f.volume("Train")); }, "Hit by the train"},
        {"level2", 1, [](auto& f) { f.enter(f.volume("Traffic")); }, "Hit by the traffic"},
        {"level1", 3, [](auto& f) { f.enter(f.volume("Finish")); }, "You finished 3rd: only a win counts"},
        {"level6", 2, [](auto& f) { f.enter(f.volume("Finish")); }, "You finished 2nd: only a win counts"},
        {"level1", 1, [](auto& f) { f.enter(f.volume("Failed")); }, "You left the track"},
        {"level9", 1,
         [](auto& f) {
             gameHooks().noteFailReason(FailReason::OutOfFuel);
             f.rt->findPath("Canvas/fail_pnl")->setActive(true);
         },
         "Out of fuel"},
        {"level1", 1,
         [](auto& f) {
             // A crash after the clock ran out: the clock lost the race.
             gameplay_manger::timer = 0.01f;
             f.frames(2);
             f.rt->broadcastMessage(*f.bike, "LevelFailedDueToCrash");
         },
         "Time ran out"},
    };
    for (const auto& c : cases) {
        ClassRegistry::global().resetClassWide();
        scene = c.scene;
        Place::position = c.place;
        start();
        frames(1);
        c.lose(*this);
        frames(420); // 7 s: the slowest failure (the revival offer running out) is over
        EXPECT_TRUE(showing("fail_pnl")) << c.reason;
        EXPECT_EQ(said("fail_pnl/Reason"), c.reason);
    }
}

TEST_F(RaceResultsFixture, TheCompletionPanelTellsTheRideAndCountsTheBalanceUp) {
    scene = "level1";
    Place::position = 1;
    start();
    prefs->setInt(keys::kCoins, 1000);
    rideAndFinish(30, 4);
    ASSERT_TRUE(showing("complete_pnl"));
    EXPECT_EQ(said("complete_pnl/Time"), "0:30.00");
    EXPECT_EQ(said("complete_pnl/Place"), "1st / 3");
    EXPECT_EQ(said("complete_pnl/Coins"), "+320");
    const int early = std::stoi(said("complete_pnl/Balance"));
    EXPECT_GE(early, 1000);
    EXPECT_LT(early, 1320) << "the balance counts up";
    frames(120); // 2 s of real time, though the race has all but stopped
    EXPECT_EQ(said("complete_pnl/Balance"), "1320");
    EXPECT_EQ(prefs->getInt(keys::kCoins), 1320);
    EXPECT_EQ(said("complete_pnl/Best"), "0:30.00");
    EXPECT_TRUE(showing("complete_pnl/New best")) << "the first win sets the best time";
    EXPECT_NEAR(prefs->getFloat("BestTime1", 0), 30.0f, 0.01f);
}

TEST_F(RaceResultsFixture, TheBestTimeIsKeptOnlyWhenBeaten) {
    const struct {
        float stored, ride;
        const char* best; // shown afterwards
        bool mark;
    } cases[] = {{20, 30, "0:20.00", false}, {40, 30, "0:30.00", true}};
    for (const auto& c : cases) {
        ClassRegistry::global().resetClassWide();
        scene = "level1";
        Place::position = 1;
        start();
        prefs->setFloat("BestTime1", c.stored);
        rideAndFinish(c.ride, 0);
        EXPECT_EQ(said("complete_pnl/Best"), c.best) << c.stored;
        EXPECT_EQ(showing("complete_pnl/New best"), c.mark) << c.stored;
        EXPECT_NEAR(prefs->getFloat("BestTime1", 0), std::min(c.stored, c.ride), 0.01f);
    }
}

TEST_F(RaceResultsFixture, ARideRevivedAtACheckpointKeepsNoBestTime) {
    scene = "level1";
    Place::position = 1;
    gameplay_manger::isCheck = true; // the revival's reload
    start();
    prefs->setFloat("BestTime1", 40);
    rideAndFinish(10, 0);
    ASSERT_TRUE(showing("complete_pnl"));
    EXPECT_EQ(said("complete_pnl/Best"), "0:40.00");
    EXPECT_FALSE(showing("complete_pnl/New best"));
    EXPECT_EQ(prefs->getFloat("BestTime1", 0), 40);
}

TEST_F(RaceResultsFixture, Level4RecordsItsWinOnceWhetherSecondOrFirst) {
    scene = "level4";
    Place::position = 2;
    racers = 2;
    start();
    rideAndFinish(45, 0);
    EXPECT_EQ(said("complete_pnl/Place"), "2nd / 2");
    EXPECT_EQ(said("complete_pnl/Time"), "0:45.00");
    EXPECT_NEAR(prefs->getFloat("BestTime4", 0), 45.0f, 0.01f);
    // A first place completes level 4 twice over: the panel still says the ride set the best time.
    ClassRegistry::global().resetClassWide();
    Place::position = 1;
    start();
    rideAndFinish(44, 0);
    EXPECT_TRUE(showing("complete_pnl/New best"));
    EXPECT_NEAR(prefs->getFloat("BestTime4", 0), 44.0f, 0.01f);
}

namespace {

// The completion panel's count as a player hears it, through OpenAL's loopback device: tone clips stand in
// for the tick (3 kHz), the chime (1.2 kHz) and an engine out on the course (420 Hz, looping).
struct CountSoundFixture : RaceResultsFixture {
    tg::scratch::ScratchDir clips{"twistgrip-count-sound"};
    void SetUp() override {
        RaceResultsFixture::SetUp();
        loopback::writeToneClip(clips.path(), "tick", 3000, 0.08);
        loopback::writeToneClip(clips.path(), "chime", 1200, 0.5);
        loopback::writeToneClip(clips.path(), "engine", 420, 1);
        audio = AudioSettings{.backend = AudioBackendKind::Loopback,
                              .loopbackSampleRate = loopback::kLoopbackRate};
        soundsDirectory = clips.path();
        auto panelTexts = extra;
        extra = [panelTexts](Runtime& r) {
            GameObject& complete = *r.findPath("Canvas/complete_pnl");
            auto& sound = complete.addComponent<AudioSource>();
            sound.playOnAwake = false;
            sound.ignoreListenerVolume = true;
            panelTexts(r);
            auto* results = complete.getComponent<RaceResults>();
            results->countTick = "tick";
            results->countDone = "chime";
            auto& engine = r.createObject("Engine").addComponent<AudioSource>();
            engine.clip = "engine";
            engine.loop = true;
        };
    }
    bool listening() { return rt->service<AudioService>()->system().backend() == AudioBackendKind::Loopback; }
    // One frame of the game and the sound it made, windowed so one tone's start does not smear into the
    // others' readings.
    std::vector<float> heardFrame() {
        frames(1);
        std::vector<float> heard = loopback::mixMono(*rt->service<AudioService>(), 1.0 / 60);
        for (size_t i = 0; i < heard.size(); ++i)
            heard[i] *= static_cast<float>(1 - std::cos(2 * M_PI * double(i) / double(heard.size())));
        return heard;
    }
};

} // namespace

TEST_F(CountSoundFixture, TheBalanceCountsUpWithTicksThenAChimeOverTheSilencedRace) {
    const struct {
        const char* soundStatus;
        float slider;
        bool heard;
    } cases[] = {{"ON", 1, true}, {"ON", 0.4f, true}, {"OFF", 1, false}, {"ON", 0, false}, {"", 1, false}};
    double fullTick = 0; // as loud as a tick gets at the slider's top
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("SoundStatus '") + c.soundStatus + "', slider " + std::to_string(c.slider));
        ClassRegistry::global().resetClassWide();
        gameHooks().soundVolume = [v = c.slider] { return v; };
        scene = "level1";
        Place::position = 1;
        start();
        if (!listening()) GTEST_SKIP() << "OpenAL Soft's loopback device is not available";
        prefs->setString(keys::kSoundStatus, c.soundStatus);
        prefs->setInt(keys::kCoins, 1000);
        frames(60);
        if (c.heard) {
            std::vector<float> racing = heardFrame();
            ASSERT_GT(loopback::toneAmplitude(racing, 420), 0.1) << "the race is heard while it runs";
        }
        for (int i = 0; i < 4; ++i)
            enter(volume("Coin"));
        enter(volume("Finish"));

        int ticks = 0, chimes = 0, lastTickFrame = -1, chimeFrame = -1;
        bool tickWasOn = false, chimeWasOn = false;
        double world = 0, loudestTick = 0;
        std::string balanceAtChime;
        int panelFrames = 0, quietFrames = 0;
        for (int f = 0; f < 181 + 150; ++f) {
            std::vector<float> heard = heardFrame();
            const double tick = loopback::toneAmplitude(heard, 3000);
            const double chime = loopback::toneAmplitude(heard, 1200);
            // The level goes quiet from the frame after the panel shows (its gate runs before the panel); it
            // is listened for between the panel's own sounds, whose edges smear across the spectrum.
            if (showing("complete_pnl") && ++panelFrames > 2 && tick < 1e-4 && chime < 1e-4) {
                world = std::max(world, loopback::toneAmplitude(heard, 420));
                ++quietFrames;
            }
            loudestTick = std::max(loudestTick, tick);
            if (tick > 0.05 && !tickWasOn) {
                ++ticks;
                lastTickFrame = f;
            }
            if (chime > 0.05 && !chimeWasOn) {
                ++chimes;
                chimeFrame = f;
                balanceAtChime = said("complete_pnl/Balance");
            }
            tickWasOn = tick > 0.05;
            chimeWasOn = chime > 0.05;
        }
        ASSERT_TRUE(showing("complete_pnl"));
        EXPECT_EQ(said("complete_pnl/Balance"), "1320");
        EXPECT_GT(quietFrames, 30);
        EXPECT_LT(world, 1e-4) << "the race stays silent behind the panel";
        if (!c.heard) {
            EXPECT_EQ(ticks + chimes, 0);
            EXPECT_LT(loudestTick, 1e-3);
            continue;
        }
        ASSERT_GT(loudestTick, 0.1);
        // 320 coins over 1.5 s: a patter of ticks no closer than 0.15 s apart, never one per coin.
        EXPECT_GE(ticks, 5);
        EXPECT_LE(ticks, 11);
        if (c.slider == 1) fullTick = loudestTick;
        EXPECT_NEAR(loudestTick, fullTick * c.slider, 0.05 * fullTick) << "at the sound slider's share";
        EXPECT_EQ(chimes, 1);
        EXPECT_GT(chimeFrame, lastTickFrame) << "the chime closes the count";
        EXPECT_EQ(balanceAtChime, "1320") << "it sounds as the count lands";
    }
}
