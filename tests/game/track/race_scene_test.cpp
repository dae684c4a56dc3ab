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
    EXPECT_EQ(changes[0].text, "5/5");
    EXPECT_EQ(changes[1].text, "4/5");
    EXPECT_EQ(changes[1].flags, (Flags{true, true, true, false, true}));
    EXPECT_NEAR(changes[1].frame, 75, 2);
    EXPECT_EQ(changes[2].text, "3/5");
    EXPECT_EQ(changes[2].flags, (Flags{true, true, false, false, true}));
    EXPECT_NEAR(changes[2].frame, 100, 2);
    EXPECT_EQ(changes[3].text, "2/5");
    EXPECT_EQ(changes[3].flags, (Flags{true, false, false, false, true}));
    EXPECT_NEAR(changes[3].frame, 150, 2);
    // Passing Rocket beyond the goal clears its flag but cannot beat the place its finish took away.
    EXPECT_EQ(changes[4].text, "2/5");
    EXPECT_EQ(changes[4].flags, (Flags{false, false, false, false, true}));
    EXPECT_NEAR(changes[4].frame, 307, 3);
    EXPECT_EQ(Positioning::MaxPosition, 2);
    EXPECT_EQ(place.position, 2);
    EXPECT_EQ(cap.countContaining("error"), 0);
}
