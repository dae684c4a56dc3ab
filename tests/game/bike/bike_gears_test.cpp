// Gear shifting: the manual and automatic gear tables, the shift delays, the automatic decisions of the
// physics step and the reverse handling.
#include "bike_rig.h"

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

enum class Shift { Up, Down };

// The gear and the neutral flag are both needed because reverse and neutral share currentGear 0. A
// manual shift between those two changes only NeutralGear, so accepted is given separately and not
// derived from a change of gear.
struct GearCase {
    const char* name;
    bool automatic;
    int gear;
    bool neutral;
    Shift shift;
    int gearAfter;
    bool neutralAfter;
    bool accepted; // sound, hold and delay
};

// The manual order is reverse (0, not neutral), neutral (0, neutral), first, and on up to 5. The
// automatic order has no neutral: gear 0 goes straight to 1 and back. A refused shift at either
// end leaves the gear and the flag as they were.
const GearCase kGearCases[] = {
    {"manual reverse up to neutral", false, 0, false, Shift::Up, 0, true, true},
    {"manual neutral up to first", false, 0, true, Shift::Up, 1, false, true},
    {"manual first up to second", false, 1, false, Shift::Up, 2, false, true},
    {"manual last up refused", false, 5, false, Shift::Up, 5, false, false},
    {"manual reverse down refused", false, 0, false, Shift::Down, 0, false, false},
    {"manual neutral down to reverse", false, 0, true, Shift::Down, 0, false, true},
    {"manual first down to neutral", false, 1, false, Shift::Down, 0, true, true},
    {"manual third down to second", false, 3, false, Shift::Down, 2, false, true},
    {"automatic gear 0 up to first", true, 0, false, Shift::Up, 1, false, true},
    {"automatic last up refused", true, 5, false, Shift::Up, 5, false, false},
    {"automatic first down to gear 0", true, 1, false, Shift::Down, 0, false, true},
    {"automatic gear 0 down refused", true, 0, false, Shift::Down, 0, false, false},
    {"automatic fourth down to third", true, 4, false, Shift::Down, 3, false, true},
};

} // namespace

class GearTable : public BikeUnit, public ::testing::WithParamInterface<GearCase> {};

TEST_P(GearTable, OneShift) {
    const GearCase& c = GetParam();
    b->bikeSetting.automaticGear = c.automatic;
    b->currentGear = c.gear;
    b->NeutralGear = c.neutral;
    // A delay still running would refuse the shift whatever the table says. With both counters at
    // 0, a refused shift must also leave them at 0, which the last two checks rely on.
    b->shiftDelay = 0;
    b->shiftTime = 0;
    AudioSource& sound = *b->bikeSounds.switchGear;
    // Silenced first, so that a playing sound afterwards can only come from this shift.
    sound.Stop();
    c.shift == Shift::Up ? b->ShiftUp() : b->ShiftDown();
    EXPECT_EQ(b->currentGear, c.gearAfter);
    EXPECT_EQ(b->NeutralGear, c.neutralAfter);
    EXPECT_EQ(sound.isPlaying(), c.accepted) << "the gear sound plays only for a change";
    // shiftTime also tells the direction: an accepted shift up leaves 1, a shift down 2.
    EXPECT_EQ(b->shiftTime, c.accepted ? (c.shift == Shift::Up ? 1.0f : 2.0f) : 0.0f);
    EXPECT_EQ(b->shiftDelay > 0, c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Bike, GearTable, ::testing::ValuesIn(kGearCases), [](const auto& info) {
    std::string n = info.param.name;
    // Test names may hold only letters, digits and underscores, so "manual last up refused"
    // becomes manual_last_up_refused.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(BikeUnit, AutomaticBikesStartInGearZeroWithoutNeutral) {
    EXPECT_EQ(b->currentGear, 0);
    EXPECT_FALSE(b->NeutralGear);
}

struct DelayCase {
    Shift first;
    float wait; // seconds of level time
    Shift second;
    bool accepted;
};

class ShiftDelay : public BikeUnit, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(ShiftDelay, SecondShift) {
    const DelayCase& c = GetParam();
    b->bikeSetting.automaticGear = false;
    // With input off and manual gears, the two direct calls are what moves the gear during the
    // wait.
    b->activeControl = false;
    // Third leaves room for two shifts either way (3 to 5, or 3 to 1), so a refused second shift
    // is due to the delay and not to the end of the gear table.
    b->currentGear = 3;
    b->NeutralGear = false;
    b->shiftDelay = 0;
    c.first == Shift::Up ? b->ShiftUp() : b->ShiftDown();
    const int afterFirst = b->currentGear;
    // Adding 0.5 rounds to the nearest step. With steps of 0.02 s, 0.96 s is 48 steps and 1.04 s
    // is 52; a bare cast could lose one when the division lands just under a whole number.
    steps(static_cast<int>(c.wait / Runtime::kPhysicsStep + 0.5f));
    c.second == Shift::Up ? b->ShiftUp() : b->ShiftDown();
    EXPECT_EQ(b->currentGear != afterFirst, c.accepted);
}

// The first shift sets the delay, whichever way the second goes: after a shift up both directions
// are refused at 0.5 s, after a shift down both are accepted at 0.2 s. The close pairs bracket the
// limits, between 0.96 and 1.04 s for up and between 0.04 and 0.2 s for down.
INSTANTIATE_TEST_SUITE_P(Bike, ShiftDelay,
                         ::testing::Values(DelayCase{Shift::Up, 0.5f, Shift::Up, false},
                                           DelayCase{Shift::Up, 0.5f, Shift::Down, false},
                                           DelayCase{Shift::Up, 0.96f, Shift::Up, false},
                                           DelayCase{Shift::Up, 1.04f, Shift::Up, true},
                                           DelayCase{Shift::Down, 0.04f, Shift::Down, false},
                                           DelayCase{Shift::Down, 0.2f, Shift::Down, true},
                                           DelayCase{Shift::Down, 0.2f, Shift::Up, true}));

TEST_F(BikeUnit, PageKeysShiftManualGearsOfTheRiddenBikeOnly) {
    b->bikeSetting.automaticGear = false;
    b->currentGear = 2;
    b->NeutralGear = false;
    key("page up", true);
    steps(1);
    EXPECT_EQ(b->currentGear, 3);
    key("page up", false);
    // Clears the delay left by the shift up; otherwise page down would be refused for that reason
    // and the activeControl check would prove nothing.
    b->shiftDelay = 0;
    b->activeControl = false;
    key("page down", true);
    steps(1);
    EXPECT_EQ(b->currentGear, 3) << "ignored while activeControl is false";
    key("page down", false);
    // Lets the release pass through a step while control is still off, so the next page down is a
    // new press.
    steps(1);
    b->activeControl = true;
    b->bikeSetting.automaticGear = true;
    b->currentGear = 1; // where the automatic rules leave it alone without throttle
    key("page down", true);
    steps(1);
    EXPECT_EQ(b->currentGear, 1) << "ignored with automatic gears";
}

// The state the automatic rules decide on. An accel of 1 is full throttle and -1 the brake pedal,
// while brake is the separate hand brake.
struct AutoCase {
    const char* name;
    int gear;
    float accel;
    float speed;
    float motorRPM;
    bool brake;
    int gearAfter;
};

class AutomaticGears : public BikeUnit, public ::testing::WithParamInterface<AutoCase> {};

// The state is written by hand and followed by drive(), since steps() would refill accel and brake
// from the input first.
TEST_P(AutomaticGears, Decision) {
    const AutoCase& c = GetParam();
    b->currentGear = c.gear;
    b->accel = c.accel;
    b->brake = c.brake;
    b->motorRPM = c.motorRPM;
    b->shiftDelay = 0;
    setSpeed(c.speed);
    drive();
    EXPECT_EQ(b->currentGear, c.gearAfter);
}

// Each high-revs case that stays in second changes one value of the case that shifts up: the hand
// brake, the speed or the throttle. Gear 0 at speed 12 stays despite 5000 revs and throttle, so
// the high-revs rule does not reach gear 0.
INSTANTIATE_TEST_SUITE_P(
    Bike, AutomaticGears,
    ::testing::Values(AutoCase{"brake_at_rest_in_first_goes_to_gear_0", 1, -1, 0.5f, 800, false, 0},
                      AutoCase{"brake_rolling_in_first_stays", 1, -1, 2, 800, false, 1},
                      AutoCase{"throttle_in_gear_0_below_5_shifts_up", 0, 1, 3, 800, false, 1},
                      AutoCase{"throttle_in_gear_0_at_5_or_more_stays", 0, 1, 12, 5000, false, 0},
                      AutoCase{"high_revs_with_throttle_shift_up", 2, 1, 20, 4500, false, 3},
                      AutoCase{"high_revs_under_hand_brake_stay", 2, 1, 20, 4500, true, 2},
                      AutoCase{"high_revs_at_10_or_below_stay", 2, 1, 9.5f, 4500, false, 2},
                      AutoCase{"high_revs_without_throttle_stay", 2, 0, 20, 4500, false, 2},
                      AutoCase{"low_revs_shift_down", 3, 0, 20, 1000, false, 2},
                      AutoCase{"low_revs_with_throttle_shift_down", 3, 1, 20, 1000, false, 2},
                      AutoCase{"low_revs_in_first_stay", 1, 0, 20, 1000, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Backward is both a starting value and a result because the rule depends on its own last answer:
// starting to reverse needs a near standstill, going on reversing does not.
struct ReverseCase {
    const char* name;
    int gear;
    bool backwardBefore;
    float speed;
    bool backwardAfter;
    float accelAfter; // with the pedal at -1
};

class ReverseHandling : public BikeUnit, public ::testing::WithParamInterface<ReverseCase> {};

TEST_P(ReverseHandling, Step) {
    const ReverseCase& c = GetParam();
    b->bikeSetting.automaticGear = false; // the gear stays where the case puts it
    // Gear 0 counts as reverse only while neutral is off.
    b->NeutralGear = false;
    b->currentGear = c.gear;
    b->Backward = c.backwardBefore;
    b->accel = -1;
    setSpeed(c.speed);
    drive();
    EXPECT_EQ(b->Backward, c.backwardAfter);
    EXPECT_EQ(b->accel, c.accelAfter);
}

// In gear 0 the pedal at -1 brakes at speed 30 if the bike was not reversing, yet drives it
// backwards at 50 if it was. At 101 the pedal is no longer inverted, but Backward stays set; a
// forward gear is what clears it.
INSTANTIATE_TEST_SUITE_P(
    Bike, ReverseHandling,
    ::testing::Values(ReverseCase{"standing_in_gear_0_inverts_the_pedal", 0, false, 0.5f, true, 1},
                      ReverseCase{"reversing_below_100_keeps_inverting", 0, true, 50, true, 1},
                      ReverseCase{"reversing_at_100_or_more_does_not", 0, true, 101, true, -1},
                      ReverseCase{"rolling_forward_in_gear_0_brakes", 0, false, 30, false, -1},
                      ReverseCase{"a_forward_gear_clears_backward", 2, true, 0.5f, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });
