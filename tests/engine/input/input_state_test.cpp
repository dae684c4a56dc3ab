/*
 * Feeds hand-made events to an InputState one frame at a time and checks what its queries return
 * once the frame's events are in. A test keeps one InputState from start to end, so held keys,
 * ramps, stick values and touches carry over from frame to frame. That is why many tests run an
 * empty frame: it lets time pass and shows what lasts and what clears. Tests about bad names, bad
 * indexes or dropped clicks create a log capture before the input, then count the lines that name
 * the mistake.
 */
#include "engine/core/log.h"
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace tg;

namespace {

// At 3 units per second one frame moves a ramp by 0.3, so it reads 0.3, 0.6, 0.9 and then stops at
// 1.
constexpr float kDt = 0.1f; // a coarse frame keeps the ramp numbers readable

// Kept an aggregate without constructors, so that a test can pass its own state, as in Frames
// g{InputState(off)}.
struct Frames {
    InputState input;
    // One frame with these events applied.
    void frame(std::initializer_list<InputEvent> events = {}, float dt = kDt) {
        // The order matters: beginFrame takes the frame's length, the events follow, and endEvents
        // closes the frame before anything is queried. A key pressed in this frame already counts
        // for its ramp, so the first reading is 0.3 and not 0.
        input.beginFrame(dt);
        for (const InputEvent& e : events)
            input.apply(e);
        input.endEvents();
    }
};

KeyEvent down(const char* name) {
    return {name, true};
}
KeyEvent up(const char* name) {
    return {name, false};
}
// x and y are fractions of the screen, not pixels; the state multiplies them by the screen size. y
// is not flipped: 0.25 on a height of 100 reads as 25.
TouchEvent touch(TouchAction a, int finger, float x, float y) {
    return {a, finger, x, y};
}

} // namespace

TEST(InputKeys, DownHeldUpAcrossFrames) {
    Frames f;
    f.frame({down("left shift")});
    EXPECT_TRUE(f.input.getKeyDown("left shift"));
    EXPECT_TRUE(f.input.getKey("left shift"));
    EXPECT_FALSE(f.input.getKeyUp("left shift"));

    f.frame();
    EXPECT_FALSE(f.input.getKeyDown("left shift")) << "down lasts one frame";
    EXPECT_TRUE(f.input.getKey("left shift"));

    f.frame({up("left shift")});
    EXPECT_FALSE(f.input.getKey("left shift"));
    EXPECT_TRUE(f.input.getKeyUp("left shift"));

    f.frame();
    EXPECT_FALSE(f.input.getKeyUp("left shift")) << "up lasts one frame";
}

TEST(InputKeys, TapWithinOneFrameShowsDownAndUpButNotHeld) {
    Frames f;
    // Both edges must survive when press and release share a frame, or a quick tap on a slow frame
    // would be lost. Space does the same through the button it drives.
    f.frame({down("f9"), up("f9"), down("space"), up("space")});
    EXPECT_TRUE(f.input.getKeyDown("f9"));
    EXPECT_TRUE(f.input.getKeyUp("f9"));
    EXPECT_FALSE(f.input.getKey("f9"));
    EXPECT_TRUE(f.input.getButtonDown("Jump"));
    EXPECT_TRUE(f.input.getButtonUp("Jump"));
}

TEST(InputKeys, SecondDownWhileHeldIsNoNewPressAndStrayUpIsNothing) {
    Frames f;
    f.frame({up("g")});
    EXPECT_FALSE(f.input.getKeyUp("g")) << "an up for a key that was never down";
    f.frame({down("g")});
    // Keyboards repeat the down event while a key is held, so a second down must not count as a
    // new press.
    f.frame({down("g")});
    EXPECT_FALSE(f.input.getKeyDown("g"));
    EXPECT_TRUE(f.input.getKey("g"));
}

TEST(InputKeys, JumpAndBackKeyFollowTheirKeys) {
    Frames f;
    f.frame({down("controller a"), down("escape")});
    EXPECT_TRUE(f.input.getButtonDown("Jump"));
    EXPECT_TRUE(f.input.getButton("Jump"));
    EXPECT_TRUE(f.input.backKeyDown());
    // Two keys drive Jump. The number held goes from one to two and back to one, never to none, so
    // the button shows no edge at all.
    f.frame({down("space"), up("controller a")});
    EXPECT_FALSE(f.input.getButtonDown("Jump")) << "space went down but the button was already held";
    EXPECT_FALSE(f.input.getButtonUp("Jump")) << "space still holds it";
    EXPECT_TRUE(f.input.getButton("Jump"));
    EXPECT_FALSE(f.input.backKeyDown());
    // Escape is still held here, yet controller back counts as a fresh press. The back key reports
    // a press of either key, unlike Jump, which stays silent while another of its keys is down.
    f.frame({up("space"), down("controller back")});
    EXPECT_TRUE(f.input.getButtonUp("Jump"));
    EXPECT_TRUE(f.input.backKeyDown());
}

TEST(InputKeys, UnknownNamesReadNothingAndLogOnce) {
    log::Capture capture;
    Frames f;
    f.frame({down("page up")});
    // Each wrong name is asked for three times, so the counts of 1 below prove that a repeat stays
    // quiet. Code that polls once a frame would otherwise flood the log.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(f.input.getKey("pageup"));
        EXPECT_EQ(f.input.getAxis("Steer"), 0);
        EXPECT_FALSE(f.input.getButton("Fire1"));
    }
    EXPECT_TRUE(f.input.getKey("page up"));
    EXPECT_EQ(capture.countContaining("'pageup'"), 1);
    EXPECT_EQ(capture.countContaining("'Steer'"), 1);
    EXPECT_EQ(capture.countContaining("'Fire1'"), 1);
    // The total also shows that the valid name 'page up' logged nothing.
    EXPECT_EQ(capture.lines().size(), 3u);
}

TEST(InputAxes, HeldKeyRampsAtThreePerSecondAndReleasedReturnsAtThree) {
    Frames f;
    f.frame({down("right")});
    EXPECT_NEAR(f.input.getAxis("Horizontal"), 0.3f, 1e-6f);
    EXPECT_EQ(f.input.getAxisRaw("Horizontal"), 1);
    f.frame();
    f.frame();
    EXPECT_NEAR(f.input.getAxis("Horizontal"), 0.9f, 1e-6f);
    // The fourth step would reach 1.2 and is cut to 1. A clamped end is exact, so it is compared
    // with EXPECT_EQ, while sums of float steps need EXPECT_NEAR.
    f.frame();
    EXPECT_EQ(f.input.getAxis("Horizontal"), 1) << "never past 1";
    f.frame({up("right")});
    EXPECT_NEAR(f.input.getAxis("Horizontal"), 0.7f, 1e-6f);
    EXPECT_EQ(f.input.getAxisRaw("Horizontal"), 0);
    // From 0.7 the steps give 0.4, 0.1 and then -0.2, which is cut to 0 so that the axis does not
    // swing to the other side.
    for (int i = 0; i < 3; ++i)
        f.frame();
    EXPECT_EQ(f.input.getAxis("Horizontal"), 0) << "never past 0";
}

TEST(InputAxes, OppositeKeySnapsToZeroBeforeRamping) {
    Frames f;
    f.frame({down("w")});
    f.frame();
    EXPECT_NEAR(f.input.getAxis("Vertical"), 0.6f, 1e-6f);
    // Without the snap the axis would read 0.6 - 0.3 = 0.3 and still push forwards while the
    // player holds back.
    f.frame({up("w"), down("s")});
    EXPECT_NEAR(f.input.getAxis("Vertical"), -0.3f, 1e-6f) << "0.6 snapped to 0, then one step down";
    EXPECT_EQ(f.input.getAxisRaw("Vertical"), -1);
}

TEST(InputAxes, BothDirectionsHeldFallBackToZero) {
    Frames f;
    f.frame({down("a")});
    // A letter and an arrow feed the same axis. Held together they cancel, so the target is 0 and
    // the -0.3 of the first frame is used up in one step.
    f.frame({down("right")});
    EXPECT_EQ(f.input.getAxisRaw("Horizontal"), 0);
    EXPECT_EQ(f.input.getAxis("Horizontal"), 0) << "-0.3 returns at gravity 3/s";
}

TEST(InputAxes, AnalogValueHoldsAndTheLargerOfKeysAndStickWins) {
    Frames f;
    // A stick value is taken as it is, without a ramp, so the smoothed and the raw reading agree
    // at once.
    f.frame({AxisEvent{AxisName::Horizontal, -0.5f}});
    EXPECT_EQ(f.input.getAxis("Horizontal"), -0.5f);
    EXPECT_EQ(f.input.getAxisRaw("Horizontal"), -0.5f);
    f.frame();
    EXPECT_EQ(f.input.getAxis("Horizontal"), -0.5f) << "held until changed";
    // The larger magnitude wins, whatever its sign. Smoothed, 0.5 from the stick beats 0.3 from
    // the key; raw, the key's full 1 beats 0.5.
    f.frame({down("right")});
    EXPECT_EQ(f.input.getAxis("Horizontal"), -0.5f) << "the ramp is only 0.3";
    EXPECT_EQ(f.input.getAxisRaw("Horizontal"), 1);
    f.frame();
    EXPECT_NEAR(f.input.getAxis("Horizontal"), 0.6f, 1e-6f);
    // The key's ramp kept running while the stick was ahead, so centring the stick leaves 0.9 and
    // not a fresh 0.3.
    f.frame({AxisEvent{AxisName::Horizontal, 0}});
    EXPECT_NEAR(f.input.getAxis("Horizontal"), 0.9f, 1e-6f);
    EXPECT_EQ(f.input.getAxis("Vertical"), 0) << "the other axis untouched";
}

TEST(InputAxes, MouseXIsPixelsTimesATenthForOneFrame) {
    Frames f;
    // Moves within a frame add up: 10 - 3 = 7 pixels give 0.7. The 4 pixels of y point down the
    // screen, hence -0.4.
    f.frame({MouseMoveEvent{10, 4}, MouseMoveEvent{-3, 0}});
    EXPECT_FLOAT_EQ(f.input.getAxis("Mouse X"), 0.7f);
    EXPECT_FLOAT_EQ(f.input.getAxis("Mouse Y"), -0.4f) << "up is positive";
    f.frame();
    EXPECT_EQ(f.input.getAxis("Mouse X"), 0);
}

TEST(InputAxes, FingerZeroDragsMouseXLikeAPhone) {
    Frames f;
    f.input.setScreenSize(1000, 500);
    f.frame({touch(TouchAction::Down, 0, 0.5f, 0.5f), touch(TouchAction::Down, 1, 0.1f, 0.1f)});
    // Finger 0 moves 0.02 * 1000 = 20 pixels, times a tenth is 2. Finger 1 moves 800 pixels and
    // would add 80 if it counted.
    f.frame({touch(TouchAction::Move, 0, 0.52f, 0.5f), touch(TouchAction::Move, 1, 0.9f, 0.1f)});
    EXPECT_NEAR(f.input.getAxis("Mouse X"), 2.0f, 1e-4f) << "20 pixels of finger 0 only";
}

TEST(InputTilt, RestsFlatAndFollowsTheDevice) {
    Frames f;
    f.frame();
    // With no reading yet the device counts as lying flat, with 1 g along -z.
    EXPECT_EQ(f.input.acceleration(), Vec3(0, 0, -1));
    f.frame({TiltEvent{Vec3(0.25f, -0.5f, -0.8f)}});
    EXPECT_EQ(f.input.acceleration(), Vec3(0.25f, -0.5f, -0.8f));
    f.frame();
    EXPECT_EQ(f.input.acceleration(), Vec3(0.25f, -0.5f, -0.8f)) << "held until the next reading";
}

TEST(InputTilt, TiltKeysRampXLikeAnAxis) {
    Frames f;
    f.frame({down("l")});
    f.frame();
    EXPECT_NEAR(f.input.acceleration().x, 0.6f, 1e-6f);
    // The same snap as on an axis: 0.6 drops to 0 before the step to -0.3. The keys touch x alone,
    // so z keeps its resting -1.
    f.frame({up("l"), down("j")});
    EXPECT_NEAR(f.input.acceleration().x, -0.3f, 1e-6f);
    EXPECT_EQ(f.input.acceleration().z, -1);

    InputSettings off;
    off.tiltKeys = false;
    Frames g{InputState(off)};
    g.frame({down("l")});
    EXPECT_EQ(g.input.acceleration().x, 0);
}

TEST(InputTouches, PhasesBeganMovedStationaryEnded) {
    Frames f;
    f.input.setScreenSize(200, 100);
    f.frame({touch(TouchAction::Down, 0, 0.5f, 0.5f)});
    ASSERT_EQ(f.input.touchCount(), 1);
    EXPECT_EQ(f.input.getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(f.input.getTouch(0).position, Vec2(100, 50));
    EXPECT_EQ(f.input.getTouch(0).deltaPosition, Vec2(0, 0));

    // 0.6 * 200 = 120 and 0.25 * 100 = 25, which is 20 right and 25 less in y than the (100, 50)
    // before.
    f.frame({touch(TouchAction::Move, 0, 0.6f, 0.25f)});
    EXPECT_EQ(f.input.getTouch(0).phase, TouchPhase::Moved);
    EXPECT_NEAR(f.input.getTouch(0).deltaPosition.x, 20, 1e-4f);
    EXPECT_NEAR(f.input.getTouch(0).deltaPosition.y, -25, 1e-4f);

    f.frame();
    EXPECT_EQ(f.input.getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(f.input.getTouch(0).deltaPosition, Vec2(0, 0));

    // The phase follows from the change in position, not from the arrival of a move event.
    f.frame({touch(TouchAction::Move, 0, 0.6f, 0.25f)});
    EXPECT_EQ(f.input.getTouch(0).phase, TouchPhase::Stationary) << "a move to where it is moves nothing";

    // The up event brings its own position, 0.7 * 200 = 140. The touch stays listed for this one
    // frame so that callers can see it end.
    f.frame({touch(TouchAction::Up, 0, 0.7f, 0.25f)});
    ASSERT_EQ(f.input.touchCount(), 1);
    EXPECT_EQ(f.input.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_NEAR(f.input.getTouch(0).position.x, 140, 1e-4f);

    f.frame();
    EXPECT_EQ(f.input.touchCount(), 0);
}

TEST(InputTouches, TapInOneFrameShowsBeganThenEnded) {
    Frames f;
    // A touch shows one phase per frame, so the end waits for the next frame and the tap takes two
    // frames to play out.
    f.frame({touch(TouchAction::Down, 3, 0.1f, 0.1f), touch(TouchAction::Up, 3, 0.2f, 0.1f)});
    ASSERT_EQ(f.input.touchCount(), 1);
    EXPECT_EQ(f.input.getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(f.input.getTouch(0).fingerId, 3);
    f.frame();
    ASSERT_EQ(f.input.touchCount(), 1);
    EXPECT_EQ(f.input.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_NEAR(f.input.getTouch(0).position.x, 256, 1e-3f) << "0.2 of the default 1280";
    f.frame();
    EXPECT_EQ(f.input.touchCount(), 0);
}

TEST(InputTouches, FingersKeepTheirOrderAndCancelEnds) {
    Frames f;
    f.frame({touch(TouchAction::Down, 1, 0.1f, 0.1f)});
    // The index in the list is not the finger id: finger 1 came first and keeps slot 0, although
    // finger 0 has the lower id.
    f.frame({touch(TouchAction::Down, 0, 0.9f, 0.9f), touch(TouchAction::Cancel, 1, 0.1f, 0.1f)});
    ASSERT_EQ(f.input.touchCount(), 2);
    EXPECT_EQ(f.input.getTouch(0).fingerId, 1);
    EXPECT_EQ(f.input.getTouch(0).phase, TouchPhase::Cancelled);
    EXPECT_EQ(f.input.getTouch(1).fingerId, 0);
    EXPECT_EQ(f.input.getTouch(1).phase, TouchPhase::Began);
    f.frame({touch(TouchAction::Move, 1, 0.5f, 0.5f)});
    ASSERT_EQ(f.input.touchCount(), 1) << "a move of a lifted finger is nothing";
    EXPECT_EQ(f.input.getTouch(0).fingerId, 0);
}

TEST(InputTouches, OutOfRangeTouchLogsAndReadsDefault) {
    log::Capture capture;
    Frames f;
    f.frame();
    EXPECT_EQ(f.input.getTouch(0).fingerId, 0);
    EXPECT_EQ(capture.countContaining("touchCount()"), 1);
}

TEST(InputUi, ClicksAndSlidersGoToTheSinkOrAreDroppedWithAWarning) {
    log::Capture capture;
    Frames f;
    // No sink is set yet, so the click has nowhere to go and the warning names its path.
    f.frame({ClickEvent{"Canvas/Menu/Play"}});
    EXPECT_EQ(capture.countContaining("Canvas/Menu/Play"), 1);

    std::vector<InputEvent> seen;
    // The sink holds a reference to seen, which must stay alive while frames run.
    f.input.setUiSink([&](const InputEvent& e) { seen.push_back(e); });
    // The key press is not a UI event, so the sink gets two of the three, in the order they were
    // applied.
    f.frame({ClickEvent{"Canvas/Menu/Play"}, SliderEvent{"Canvas/Settings/Music", 0.5f}, down("space")});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], InputEvent(ClickEvent{"Canvas/Menu/Play"}));
    EXPECT_EQ(seen[1], InputEvent(SliderEvent{"Canvas/Settings/Music", 0.5f}));
}
