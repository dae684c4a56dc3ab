// Level 2 as the game loads it: the traffic stops at each red signal while its panel shows, stands still for
// the hold, and drives on at green; the autopilot crosses while the group is held.
#include "tests/e2e/game_run.h"

#include "engine/render/render_components.h"
#include "game/track/ho_move.h"
#include "game/track/traffic_signal.h"

#include <fmt/format.h>

#include <array>

namespace tg::e2e {
namespace {

using game::hoMove;
using game::TrafficSignalScript;

const std::array<const char*, 3> kGroups = {"Model_Cars_Passied", "Model_Cars_Lingo", "Model_Trucks_Doser"};

class Level2Signals : public GameRun {
protected:
    void SetUp() override {
        GameRun::SetUp();
        app::Options options;
        options.scene = "level2";
        options.autopilot = true;
        ASSERT_TRUE(open(options)) << logLinesWith("error");
    }
    hoMove& group(int i) { return *rt().find(kGroups[i])->getComponent<hoMove>(); }
    TrafficSignalScript& signal(int i) {
        return *rt().findPath(fmt::format("Crossings/Signal {}", i + 1))->getComponent<TrafficSignalScript>();
    }
    bool panelShows(const char* name) { return rt().findPath(std::string("Canvas/") + name)->showing(); }
    static bool red(const MeshRenderer& lamp) { return lamp.color.r > 2 * lamp.color.g; }
    static bool green(const MeshRenderer& lamp) { return lamp.color.g > 2 * lamp.color.r; }
    // Which side of the group's road the bike is on.
    float side(int i) {
        const Vec3 a = rt().findPath(fmt::format("Crossings/Traffic path {}/P0", i + 1))->position();
        const Vec3 b = rt().findPath(fmt::format("Crossings/Traffic path {}/P1", i + 1))->position();
        const Vec3 bike = rt().findPath("Player Bike")->position();
        return (b.x - a.x) * (bike.z - a.z) - (b.z - a.z) * (bike.x - a.x);
    }
};

} // namespace

// The first group drives into its signal: the lamp turns red and the signal panel shows; the car stands
// exactly where it stopped for the 10 s hold, then moves on under the green panel with the lamp green.
TEST_F(Level2Signals, TheFirstGroupStandsStillForTheHoldThenDrivesOnAtGreen) {
    hoMove& cars = group(0);
    MeshRenderer& lamp = *signal(0).lamp;
    ASSERT_TRUE(runUntil([&] { return cars.waiting; }, 30)) << "the cars never reached their signal";
    runFor(0.1);
    EXPECT_TRUE(red(lamp));
    EXPECT_TRUE(panelShows("TrafficPanel"));
    const Vec3 stop = cars.gameObject().position();
    // The hold is 10 s of game time: a slow-motion stretch of the ride lengthens it in frames.
    const double heldAt = rt().scaledClock();
    auto held = [&] { return rt().scaledClock() - heldAt; };
    bool still = true;
    runUntil(
        [&] {
            still = still && cars.gameObject().position() == stop;
            return held() > 9.7;
        },
        40);
    EXPECT_TRUE(still) << "the held cars moved";
    EXPECT_TRUE(cars.waiting);
    runUntil([&] { return held() > 10.2; }, 5);
    EXPECT_FALSE(cars.waiting);
    EXPECT_TRUE(green(lamp));
    EXPECT_TRUE(panelShows("GreenPanel"));
    runUntil([&] { return held() > 11; }, 5);
    EXPECT_GT(glm::distance(cars.gameObject().position(), stop), 2.0f);
}

// A good ride reaches each crossing while that crossing's group is held at its signal, and wins the level.
TEST_F(Level2Signals, TheAutopilotCrossesWhileEachGroupIsHeld) {
    std::array<bool, 3> crossed{}, heldWhenCrossed{};
    std::array<float, 3> lastSide{};
    for (int i = 0; i < 3; ++i)
        lastSide[i] = side(i);
    LevelEnd end;
    runUntil(
        [&] {
            for (int i = 0; i < 3; ++i) {
                const float now = side(i);
                if (!crossed[i] && (now > 0) != (lastSide[i] > 0)) {
                    crossed[i] = true;
                    heldWhenCrossed[i] = group(i).waiting;
                }
                lastSide[i] = now;
            }
            return crossed[2];
        },
        120);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(crossed[i]) << kGroups[i];
        EXPECT_TRUE(heldWhenCrossed[i]) << kGroups[i] << " was moving when the bike crossed its road";
    }
    end = rideToTheEnd();
    EXPECT_EQ(end.outcome, LevelEnd::Completed) << end.describe();
}

} // namespace tg::e2e
