// The ground a bike rides on, and the boost button of the touch mode: grass as the levels lay it holds and
// rolls worse than tarmac, and a boost pressed from the screen (or by a booster) ends with the reserve.
#include "bike_rig.h"

#include <nlohmann/json.hpp>

#include <fstream>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

// The grip and rolling resistance of level 1's ground tagged "grass".
void shippedGrass(float& grip, float& rollingResistance) {
    std::ifstream in(std::string(TWISTGRIP_CONTENT_DIR) + "/scenes/level1.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    for (const auto& o : scene["objects"]) {
        if (o.value("tag", "") != "grass") continue;
        for (const auto& c : o["components"])
            if (c.value("type", "") == "MeshCollider") {
                grip = c.value("grip", 1.0f);
                rollingResistance = c.value("rollingResistance", 0.0f);
                return;
            }
    }
    ADD_FAILURE() << "level1 has no grass ground with a MeshCollider";
}

} // namespace

TEST_F(BikeRig, OnTheLevelsGrassABikeIsClearlySlowerThanOnTarmac) {
    float grip = 1, rolling = 0;
    shippedGrass(grip, rolling);
    EXPECT_LT(grip, 1);
    EXPECT_GT(rolling, 0.1f);
    flatRoad();
    field("grass", grip, rolling);
    BikeControl& tarmac = bike("bike_1", {0, 0.8f, 0});
    BikeControl& grass = bike("bike_1", {300, 0.8f, 0});
    steps(25);
    for (BikeControl* b : {&tarmac, &grass}) {
        b->controlMode = ControlMode::none;
        b->activeControl = true;
    }
    for (int i = 0; i < 20 * 50; ++i) {
        tarmac.accel = grass.accel = 1;
        steps(1);
    }
    WheelHit hit;
    ASSERT_TRUE(grass.wheels[1].collider->getGroundHit(hit));
    if (getenv("TG_VERBOSE"))
        std::printf("    after 20 s: tarmac %.1f, grass %.1f\n", tarmac.speed, grass.speed);
    EXPECT_LT(grass.speed, 0.7f * tarmac.speed);
    EXPECT_GT(grass.speed, 20) << "slower, not stuck";
}

TEST_F(BikeUnit, ABoostPressedFromTheScreenEndsWhenTheReserveRunsDry) {
    b->controlMode = ControlMode::touch;
    b->desktopSteering = false;
    b->currentGear = 3;
    b->accelFwd = 1;
    b->shift = true; // the boost button, or a booster, pressed once
    setSpeed(80);
    int boosted = 0;
    for (int i = 0; i < 400 && (b->shifting || boosted == 0); ++i) {
        setSpeed(80);
        drive();
        if (b->shifting) ++boosted;
    }
    EXPECT_NEAR(boosted * Runtime::kPhysicsStep, 5.0f, 0.1f);
    EXPECT_FALSE(b->shift) << "released with the reserve";
    for (int i = 0; i < 300; ++i) { // well past the 20 that would let it fire again
        setSpeed(80);
        drive();
        EXPECT_FALSE(b->shifting);
    }
}
