// A whole race from a scene file: four opponents on path movers with kinematic bodies, a "Finish" volume,
// and the player ridden along by code past them.
#include "engine/content/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_classes.h"
#include "engine/physics/physics_service.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_components.h"
#include "game/track/positioning.h"
#include "game/track/race_classes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace tg;
using namespace tg::game;

namespace {
struct RaceScene : ::testing::Test {
    void SetUp() override {
        log::setStderr(false);
        registerPhysicsClasses();
        registerUiClasses();
        registerRaceClasses();
        ClassRegistry::global().resetClassWide();
    }
    void TearDown() override { log::setStderr(true); }
};
} // namespace

// The player starts 20 units behind the pack at 30 units a second and passes the slowest first. Rocket
// (40 a second) crosses the finish at about 5 s, so when the player passes it too, just beyond the goal,
// second is the best place left.
TEST_F(RaceScene, ThePlaceCountsDownAsThePlayerPassesAndAFinishedOpponentHoldsItAtSecond) {
    Runtime rt;
    rt.addService(std::make_unique<TweenService>());
    rt.addService(std::make_unique<PhysicsService>());
    ContentLoader loader(std::filesystem::path(TWISTGRIP_FIXTURES) / "race");
    log::Capture cap;
    ASSERT_TRUE(loader.loadScene(rt, loader.root() / "scenes" / "race.json"));
    GameObject& player = *rt.find("Player");
    auto& place = *rt.find("Racemanager")->getComponent<Positioning>();

    struct Change {
        std::string text;
        int frame;
        std::vector<bool> flags;
    };
    std::vector<Change> changes;
    for (int frame = 0; frame < 375; ++frame) { // 7.5 s
        const float z = std::min(-20 + 30 * frame * Runtime::kPhysicsStep, 200.0f);
        player.setPosition({0, 0, z});
        rt.frame(Runtime::kPhysicsStep);
        if (changes.empty() || place.positionText->text != changes.back().text ||
            place.logicBool != changes.back().flags)
            changes.push_back({place.positionText->text, frame, place.logicBool});
    }

    // Slow, Steady and Quick are passed when the player leads them by more than 10: at 1.5, 2 and 3 s.
    using Flags = std::vector<bool>;
    ASSERT_EQ(changes.size(), 5u);
    EXPECT_EQ(changes[0].text, "5th / 5");
    EXPECT_EQ(changes[1].text, "4th / 5");
    EXPECT_EQ(changes[1].flags, (Flags{true, true, true, false, true}));
    EXPECT_NEAR(changes[1].frame, 75, 2);
    EXPECT_EQ(changes[2].text, "3rd / 5");
    EXPECT_EQ(changes[2].flags, (Flags{true, true, false, false, true}));
    EXPECT_NEAR(changes[2].frame, 100, 2);
    EXPECT_EQ(changes[3].text, "2nd / 5");
    EXPECT_EQ(changes[3].flags, (Flags{true, false, false, false, true}));
    EXPECT_NEAR(changes[3].frame, 150, 2);
    // Passing Rocket beyond the goal clears its flag but cannot beat the place its finish took away.
    EXPECT_EQ(changes[4].text, "2nd / 5");
    EXPECT_EQ(changes[4].flags, (Flags{false, false, false, false, true}));
    EXPECT_NEAR(changes[4].frame, 307, 3);
    EXPECT_EQ(Positioning::MaxPosition, 2);
    EXPECT_EQ(place.position, 2);
    EXPECT_EQ(cap.countContaining("error"), 0);
}

// The same scene's other traffic: a train lapping a closed curved track and a car going back and forth
// with a one-second stop at its middle waypoint.
TEST_F(RaceScene, TheTrainLapsItsClosedTrackAndTheCarPingPongsWithAStop) {
    Runtime rt;
    rt.addService(std::make_unique<TweenService>());
    rt.addService(std::make_unique<PhysicsService>());
    ContentLoader loader(std::filesystem::path(TWISTGRIP_FIXTURES) / "race");
    ASSERT_TRUE(loader.loadScene(rt, loader.root() / "scenes" / "race.json"));
    GameObject& train = *rt.find("Train");
    GameObject& car = *rt.find("Car");
    rt.frame(Runtime::kPhysicsStep);
    const Vec3 trainStart = train.position();
    float farthest = 0, closestAfterHalfLap = 1e9f;
    std::vector<float> carZ;
    for (int frame = 0; frame < 600; ++frame) { // 12 s
        rt.frame(Runtime::kPhysicsStep);
        float d = glm::length(train.position() - trainStart);
        farthest = std::max(farthest, d);
        if (farthest > 35) closestAfterHalfLap = std::min(closestAfterHalfLap, d);
        carZ.push_back(car.position().z);
    }
    // The loop is about 2π·20 ≈ 125 long: at 25 a second the train is back at its start more than once.
    EXPECT_GT(farthest, 38);
    EXPECT_LT(closestAfterHalfLap, 1.0f);
    // The car goes A(50) → B(80) → C(110), back C → A, and forwards again, standing still at B for a second.
    float maxZ = *std::max_element(carZ.begin(), carZ.end());
    EXPECT_NEAR(maxZ, 110, 0.5f);
    int stillAtB = 0, reversals = 0;
    for (size_t i = 1; i < carZ.size(); ++i) {
        if (std::fabs(carZ[i] - 80) < 0.01f && std::fabs(carZ[i] - carZ[i - 1]) < 1e-4f) ++stillAtB;
        if (i >= 2 && (carZ[i] - carZ[i - 1]) * (carZ[i - 1] - carZ[i - 2]) < 0) ++reversals;
    }
    EXPECT_GE(stillAtB, 45); // about a second of standing, each time through B
    EXPECT_GE(reversals, 2);
}
