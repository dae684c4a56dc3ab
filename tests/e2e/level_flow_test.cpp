// The ways out of a lost or paused race, pressed as a player presses them: each leaves the next scene
// running at time scale 1 with a bike that rides off under the throttle.
#include "tests/e2e/game_run.h"

#include "engine/core/object.h"
#include "engine/input/input_service.h"
#include "game/level/gameplay_manger.h"

#include <string>

namespace tg::e2e {
namespace {

using game::gameplay_manger;

struct LevelFlow : GameRun {
    gameplay_manger* level() { return gameplay_manger::instance.get(); }
    bool showing(const ObjectRef& panel) { return panel.get() && panel->showing(); }
    bool sceneIs(const char* name) { return rt().sceneName() == name; }
    // A level started on its own has no ad manager; one reached from the splash has.
    void closeAnyAd() {
        if (adShowing()) closeAd();
    }

    // The level's clock runs out, its failure panel shows, time stops, and the failure's ad is closed.
    void runOutOfTime() {
        gameplay_manger::timer = 0.5f;
        ASSERT_TRUE(runUntil([&] { return showing(level()->fail_pnl); }, 2)) << "no failure panel";
        runFor(1);
        EXPECT_EQ(rt().timeScale(), 0) << "time stops behind the failure panel";
        closeAnyAd();
    }
    // A freshly started level rides: time runs and the bike goes forward under the throttle key.
    void ridesOff(const char* scene) {
        const gameplay_manger* before = level();
        ASSERT_TRUE(runUntil([&] { return sceneIs(scene) && level() && level() != before; }, 8))
            << "still in " << rt().sceneName() << "\n"
            << logLinesWith("warning");
        runFor(0.5);
        EXPECT_EQ(rt().timeScale(), 1) << "the new scene runs";
        const float clock = gameplay_manger::timer;
        GameObject* bike = rt().findWithTag("Mypalyer");
        ASSERT_NE(bike, nullptr);
        const Vec3 start = bike->position();
        session->input().queue(KeyEvent{"up", true});
        runFor(3);
        session->input().queue(KeyEvent{"up", false});
        EXPECT_LT(gameplay_manger::timer, clock - 2) << "the clock counts down";
        EXPECT_GT(glm::length(bike->position() - start), 5) << "the bike rides off";
    }
    // The train's failure leaves time running behind the panel until the clock runs out there too.
    void loseToTheTrainThenTheClock() {
        level()->Failedftn();
        runFor(1);
        EXPECT_EQ(rt().timeScale(), 1) << "a train failure does not stop time";
        runOutOfTime();
    }
    void throughTheMenuToLevel1() {
        ASSERT_TRUE(runUntil([&] { return sceneIs("Menu"); }, 2));
        runFor(1);
        press("Canvas/Menu/Play");
        press("Canvas/Garage/Select");
        press("Canvas/LevelSelection/Level 1");
        closeAnyAd(); // the loading screen's interstitial
    }
};

struct FlowCase {
    const char* name;
    const char* scene;
    void (LevelFlow::*lose)(); // how the race ends on the failure panel
    const char* button;        // the panel button pressed
    const char* next;          // the scene that rides next
};

const FlowCase kCases[] = {
    {"TimeOutThenRestart", "level1", &LevelFlow::runOutOfTime, "Canvas/fail_pnl/Restart", "level1"},
    {"TimeOutThenMenuThenLevel1", "level1", &LevelFlow::runOutOfTime, "Canvas/fail_pnl/Menu", "level1"},
    {"TrainThenTimeOutThenRestart", "level3", &LevelFlow::loseToTheTrainThenTheClock,
     "Canvas/fail_pnl/Restart", "level3"},
};

void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelFlowPaths : public LevelFlow, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(LevelFlowPaths, EndInARunningSceneWhereTheBikeRides) {
    const FlowCase& c = GetParam();
    app::Options options;
    options.scene = c.scene;
    ASSERT_TRUE(open(options)) << logLinesWith("error");
    runFor(1);
    ASSERT_NE(level(), nullptr);
    ASSERT_NE(rt().findPath("Canvas/game_pnl/Controls"), nullptr);
    EXPECT_FALSE(rt().findPath("Canvas/game_pnl/Controls")->showing())
        << "a level started on its own rides on the keys: no on-screen controls";
    (this->*c.lose)();
    if (HasFatalFailure()) return;
    press(c.button);
    if (std::string(c.button).ends_with("/Menu")) throughTheMenuToLevel1();
    ridesOff(c.next);
}

INSTANTIATE_TEST_SUITE_P(Ways, LevelFlowPaths, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Level 5 is won by overtaking long before the road ends; riding on through the later knock-out gates and
// over the finish changes nothing of the win.
TEST_F(LevelFlow, Level5WonStaysWonRiddenOnThroughEveryGate) {
    app::Options options;
    options.scene = "level5";
    options.autopilot = true;
    ASSERT_TRUE(open(options)) << logLinesWith("error");
    const LevelEnd end = rideToTheEnd();
    ASSERT_EQ(end.outcome, LevelEnd::Completed) << end.describe();
    const float wonAt = end.along;
    GameObject* bike = rt().findWithTag("Mypalyer");
    ASSERT_NE(bike, nullptr);
    const Vec3 atTheWin = bike->position();
    runFor(90);
    EXPECT_GT(glm::length(bike->position() - atTheWin), 100) << "the ride went on after the win at " << wonAt;
    EXPECT_TRUE(showing(level()->complete_pnl));
    EXPECT_FALSE(showing(level()->fail_pnl)) << logLinesWith("Collider3");
    EXPECT_FALSE(showing(level()->RevivalPannal));
    EXPECT_EQ(rt().timeScale(), 1);
}

} // namespace
} // namespace tg::e2e
