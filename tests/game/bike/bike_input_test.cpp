// The rider's input: the control mode from the menu, the three modes, the lean buttons, and a bike that
// does not take input.
#include "bike_rig.h"

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

struct ControlCase {
    int choice;
    ControlMode mode; // starting from simple
    int touchShown;   // -1 unchanged (it starts hidden)
};

class SelectControl : public BikeUnit, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(SelectControl, ModeAndLeanButtons) {
    const ControlCase& c = GetParam();
    GameObject& lean = rt->createObject("Lean");
    lean.setActive(false);
    b->Touch = &lean;
    b->controlMode = ControlMode::simple;
    b->select_control(c.choice);
    EXPECT_EQ(b->controlMode, c.mode);
    EXPECT_EQ(lean.activeSelf(), c.touchShown == 1);
}

INSTANTIATE_TEST_SUITE_P(
    Bike, SelectControl,
    ::testing::Values(ControlCase{0, ControlMode::simple, -1}, ControlCase{1, ControlMode::tilt, 0},
                      ControlCase{2, ControlMode::touch, 1}, ControlCase{3, ControlMode::touch, 1},
                      ControlCase{4, ControlMode::simple, -1}, ControlCase{-1, ControlMode::simple, -1}));

TEST_F(BikeRig, SetUpTakesTheMenusControlChoice) {
    flatRoad();
    EXPECT_EQ(bike("bike_1", {0, 0.8f, 0}).controlMode, ControlMode::simple) << "no menu seen: keyboard";
    gameHooks().menuControlChoice = [] { return 1; };
    EXPECT_EQ(bike("bike_2", {5, 0.8f, 0}).controlMode, ControlMode::tilt);
}

TEST_F(BikeUnit, KeyboardModeReadsTheAxesTheJumpButtonAndTheShiftKeys) {
    b->controlMode = ControlMode::simple;
    axis(AxisName::Horizontal, 1);
    axis(AxisName::Vertical, 0.5f);
    key("space", true);
    key("right shift", true);
    steps(1);
    EXPECT_FLOAT_EQ(b->steer, 0.1f) << "a tenth per physics step";
    EXPECT_FLOAT_EQ(b->accel, 0.5f);
    EXPECT_TRUE(b->brake);
    EXPECT_TRUE(b->shift);
    steps(9);
    EXPECT_FLOAT_EQ(b->steer, 1.0f) << "full lean in ten steps";
    key("space", false);
    key("right shift", false);
    b->crash = true;
    steps(1);
    EXPECT_EQ(b->steer, 0);
    EXPECT_EQ(b->accel, 0) << "a fallen rider drives nothing";
    EXPECT_FALSE(b->brake);
    EXPECT_FALSE(b->shift);
}

TEST_F(BikeUnit, TiltModeSteersByTheDeviceAndTakesThePedals) {
    b->controlMode = ControlMode::tilt;
    b->desktopSteering = false; // as on a phone
    b->brake = true;
    b->shift = true; // from the on-screen buttons: left alone
    input->queue(TiltEvent{{0.35f, 0, -0.9f}});
    axis(AxisName::Horizontal, -1);
    b->accelBack = -1;
    steps(5);
    EXPECT_FLOAT_EQ(b->steer, 0.35f) << "the keyboard axis is not read";
    b->readInput(); // the step itself goes on to invert the pedal for reverse
    EXPECT_EQ(b->accel, -1) << "the back pedal while the forward one is up";
    b->accelFwd = 0.7f;
    b->readInput();
    EXPECT_FLOAT_EQ(b->accel, 0.7f) << "the forward pedal wins";
    EXPECT_TRUE(b->brake);
    EXPECT_TRUE(b->shift);
    b->desktopSteering = true;
    steps(1);
    EXPECT_FLOAT_EQ(b->steer, 0.25f) << "the desktop switch adds the keyboard axis";
}

// On the desktop the keyboard or a controller stands in for the pedals in the modes the menu chooses,
// but a pressed pedal still wins.
TEST_F(BikeUnit, OnTheDesktopTheVerticalAxisRidesWhileBothPedalsAreUp) {
    EXPECT_EQ(BikeControl{}.desktopSteering, kDesktopPlatform);
    b->desktopSteering = true;
    axis(AxisName::Vertical, 0.8f);
    steps(1);
    for (ControlMode mode : {ControlMode::touch, ControlMode::tilt}) {
        b->controlMode = mode;
        b->accelFwd = b->accelBack = 0;
        b->readInput();
        EXPECT_FLOAT_EQ(b->accel, 0.8f);
        b->accelBack = -1;
        b->readInput();
        EXPECT_EQ(b->accel, -1) << "the back pedal held";
    }
    b->desktopSteering = false;
    b->accelBack = 0;
    b->readInput();
    EXPECT_EQ(b->accel, 0) << "a phone reads only the pedals";
}

// The keys press the buttons on a change only: a key at rest leaves the screen's buttons alone.
TEST_F(BikeUnit, OnTheDesktopTheJumpAndShiftKeysPressTheHandBrakeAndBoostButtons) {
    b->controlMode = ControlMode::touch;
    b->desktopSteering = true;
    b->brake = true; // held on the screen
    b->shift = true; // a booster's boost
    steps(2);
    EXPECT_TRUE(b->brake);
    EXPECT_TRUE(b->shift);
    b->brake = b->shift = false;
    key("space", true);
    key("left shift", true);
    steps(1);
    EXPECT_TRUE(b->brake);
    EXPECT_TRUE(b->shift);
    key("space", false);
    key("left shift", false);
    steps(1);
    EXPECT_FALSE(b->brake);
    EXPECT_FALSE(b->shift);
}

// The desktop's steering takes the place of the phone's for the step, so a held key leans all the way and
// the lean buttons still work while no key is held.
TEST_F(BikeUnit, OnTheDesktopAHeldKeySteersInPlaceOfTheLeanButtonsOrTheTilt) {
    b->desktopSteering = true;
    for (ControlMode mode : {ControlMode::touch, ControlMode::tilt}) {
        b->controlMode = mode;
        b->steer = 0;
        axis(AxisName::Horizontal, 1);
        steps(6);
        EXPECT_NEAR(b->steer, 0.6f, 1e-5f) << "not held back by the step towards the centre or the tilt";
    }
    axis(AxisName::Horizontal, 0);
    b->controlMode = ControlMode::touch;
    b->steer = 0;
    b->shiftLeftTrue();
    steps(3);
    EXPECT_NEAR(b->steer, -0.3f, 1e-5f);
    b->shiftLeftFalse();
}

TEST_F(BikeUnit, TouchModeLeansWithTheLastPressedButtonAndReturnsWhenEitherIsReleased) {
    b->controlMode = ControlMode::touch;
    b->desktopSteering = false; // as on a phone
    log::Capture log;
    b->shiftLeftTrue();
    steps(4);
    EXPECT_FLOAT_EQ(b->steer, -0.4f);
    EXPECT_EQ(log.count("Left"), 4) << "one line per physics step while held";
    b->shiftRightTrue(); // both held: the later one decides
    steps(6);
    EXPECT_FLOAT_EQ(b->steer, 0.2f);
    EXPECT_EQ(log.count("right"), 6);
    b->shiftLeftFalse(); // releasing either releases the lean
    EXPECT_FALSE(BikeControl::leftShiftOrRightShift);
    steps(1);
    EXPECT_FLOAT_EQ(b->steer, 0.1f);
    steps(5);
    EXPECT_EQ(b->steer, 0);
    axis(AxisName::Horizontal, 1);
    steps(3);
    EXPECT_EQ(b->steer, 0) << "keyboard ignored without the development switch";
}

TEST_F(BikeUnit, TheLeanButtonsAreSharedByEveryBike) {
    BikeControl& other = bike("bike_2", {5, 0.8f, 0});
    other.shiftRightTrue();
    EXPECT_TRUE(BikeControl::leftShiftOrRightShift);
    EXPECT_EQ(BikeControl::trigger, 2);
    b->controlMode = ControlMode::touch;
    steps(2);
    EXPECT_FLOAT_EQ(b->steer, 0.2f);
}

TEST_F(BikeUnit, ABikeWithoutActiveControlTakesNoInput) {
    b->controlMode = ControlMode::simple;
    axis(AxisName::Horizontal, 1);
    axis(AxisName::Vertical, 1);
    key("space", true);
    steps(1);
    b->activeControl = false;
    b->accelFwd = 1;
    steps(1);
    EXPECT_EQ(b->steer, 0);
    EXPECT_EQ(b->accel, 0);
    EXPECT_FALSE(b->brake);
    EXPECT_FALSE(b->shift);
}
