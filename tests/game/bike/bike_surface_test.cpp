// The boost button of the touch mode: a boost pressed from the screen (or by a booster) ends with the
// reserve. (Grass against tarmac is held per bike in bike_feel_test.cpp.)
#include "bike_rig.h"

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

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
