// Level 4 as shipped: each crash into something at speed throws the rider and costs health, shown on the
// bar under the time; the third one fails the level.
#include "tests/e2e/game_run.h"

#include "engine/physics/collider.h"
#include "engine/ui/ui_components.h"
#include "game/bike/bike_animation.h"

namespace tg::e2e {
namespace {

class RiderCrash : public GameRun {
protected:
    // Rides the player's bike into a wall just ahead at 90; true once the rider is off.
    bool crashIntoAWall(game::BikeAnimation& rider) {
        GameObject& bike = *rider.myBike;
        const GameObject& probe = *rider.eventPoint;
        GameObject& wall = rt().createObject("Wall");
        wall.setPosition(probe.position() + probe.forward() * 2.0f);
        wall.setRotation(probe.rotation());
        wall.addComponent<BoxCollider>().setSize({4, 2, 0.5f});
        bike.getComponent<RigidBody>()->setVelocity(bike.forward() * (90 / 2.7f));
        const bool crashed = runUntil([&] { return rider.BikeScript->crash; }, 1);
        rt().destroy(wall);
        return crashed;
    }
};

TEST_F(RiderCrash, TheThirdCrashInLevelFourFailsItAfterTheHealthBarShowedSixty) {
    app::Options options;
    options.scene = "level4";
    ASSERT_TRUE(open(options)) << logLinesWith("error");
    runFor(5); // past the countdown
    GameObject* bike = rt().findWithTag("Mypalyer");
    ASSERT_NE(bike, nullptr);
    auto* rider = bike->getComponent<game::BikeAnimation>();
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(rider->Health_bar.get(), nullptr);
    ASSERT_NE(rider->health_value.get(), nullptr);
    GameObject* failPanel = rt().findPath("Canvas/fail_pnl");
    ASSERT_NE(failPanel, nullptr);

    const std::pair<float, const char*> shown[] = {{0.8f, "80%"}, {0.6f, "60%"}};
    for (auto [fill, text] : shown) {
        ASSERT_TRUE(crashIntoAWall(*rider));
        runUntil([&] { return !rider->BikeScript->crash; }, 6); // back in the saddle
        EXPECT_FLOAT_EQ(rider->Health_bar->fillAmount(), fill);
        EXPECT_EQ(rider->health_value->text, text);
        EXPECT_FALSE(failPanel->showing());
    }
    ASSERT_TRUE(crashIntoAWall(*rider));
    EXPECT_TRUE(runUntil([&] { return failPanel->showing(); }, 1));
    EXPECT_EQ(rider->hit_count, 3);
    EXPECT_NE(logLinesWith("hit_count3"), "");
}

} // namespace
} // namespace tg::e2e
