/*
 * Feeds hand-made SDL events to SdlInput and compares the engine events that come out. The
 * translator remembers things between calls, such as keys held, fingers down, the last value of an
 * axis and the window size, so the order of events within a test matters and each test starts with
 * a new Translate. Mouse positions arrive in pixels and leave as fractions of the window, while
 * finger positions are fractions already. An event without meaning for the game gives an empty
 * list.
 */
#include "engine/input/input_sdl.h"
#include "tests/engine/input/sdl_events.h"

#include <gtest/gtest.h>

using namespace tg;
using namespace tg::testing;

namespace {

// SDL packs window changes into one event type with the actual kind in window.event. For a size
// change data1 and data2 are the new width and height; otherwise they can stay zero.
SDL_Event windowEvent(SDL_WindowEventID id, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// Turns one SDL event into a list of its own, so a test sees exactly what that event caused, while
// sdl carries the state on to the next call. The 800 by 400 window is the base of the fractions
// expected below.
struct Translate {
    SdlInput sdl;
    Translate() { sdl.setWindowSize(800, 400); }
    std::vector<InputEvent> operator()(const SDL_Event& e) {
        std::vector<InputEvent> out;
        sdl.translate(e, out);
        return out;
    }
};

using Events = std::vector<InputEvent>;

} // namespace

TEST(SdlKeyNames, AreSdlsNamesInLowerCaseWithTwoWordExceptions) {
    const std::pair<SDL_Keycode, const char*> cases[] = {{SDLK_SPACE, "space"},
                                                         {SDLK_LSHIFT, "left shift"},
                                                         {SDLK_RSHIFT, "right shift"},
                                                         {SDLK_ESCAPE, "escape"},
                                                         {SDLK_PAGEUP, "page up"},
                                                         {SDLK_PAGEDOWN, "page down"},
                                                         {SDLK_F9, "f9"},
                                                         {SDLK_g, "g"},
                                                         {SDLK_UP, "up"},
                                                         {SDLK_a, "a"},
                                                         {SDLK_RETURN, "return"},
                                                         {SDLK_AC_BACK, "ac back"},
                                                         {SDLK_CAPSLOCK, "caps lock"}};
    for (const auto& [key, name] : cases) {
        EXPECT_EQ(keyName(key), name);
        // The two functions must agree: each name that keyName gives out has to be accepted by
        // isKeyName.
        EXPECT_TRUE(isKeyName(name)) << name;
    }
}

TEST(SdlKeyNames, OnlyOurSpellingsAreKeyNames) {
    // Matching is exact: capitals, a doubled space, a missing space and the empty name are all
    // refused, as is "shift" without its side.
    for (const char* name : {"pageup", "Space", "left  shift", "", "spaec", "controller", "controller A",
                             "controller z", "shift"})
        EXPECT_FALSE(isKeyName(name)) << name;
    for (const char* name : {"controller a", "controller back", "controller dpleft", "controller start"})
        EXPECT_TRUE(isKeyName(name)) << name;
}

TEST(SdlTranslate, KeysWithoutRepeats) {
    Translate t;
    EXPECT_EQ(t(keyEvent(SDL_KEYDOWN, SDLK_LSHIFT)), (Events{KeyEvent{"left shift", true}}));
    // SDL keeps sending key-down while a key is held; the repeats must not look like new presses.
    EXPECT_EQ(t(keyEvent(SDL_KEYDOWN, SDLK_LSHIFT, true)), (Events{}));
    EXPECT_EQ(t(keyEvent(SDL_KEYUP, SDLK_LSHIFT)), (Events{KeyEvent{"left shift", false}}));
}

TEST(SdlTranslate, MouseLeftButtonIsFingerZeroAndPlainMotionIsMouse) {
    Translate t;
    EXPECT_EQ(t(mouseMotion(10, 10, 4, -2)), (Events{MouseMoveEvent{4, -2}}));
    // 400 of 800 pixels is 0.5 across and 100 of 400 is 0.25 down.
    EXPECT_EQ(t(mouseButton(SDL_MOUSEBUTTONDOWN, 400, 100)),
              (Events{TouchEvent{TouchAction::Down, 0, 0.5f, 0.25f}}));
    // With the left button held, motion becomes a finger move by position (600 / 800 = 0.75) and
    // no longer gives a mouse move.
    EXPECT_EQ(t(mouseMotion(600, 100, 200, 0)), (Events{TouchEvent{TouchAction::Move, 0, 0.75f, 0.25f}}));
    EXPECT_EQ(t(mouseButton(SDL_MOUSEBUTTONDOWN, 600, 100, SDL_BUTTON_RIGHT)), (Events{}));
    EXPECT_EQ(t(mouseButton(SDL_MOUSEBUTTONUP, 900, 500)), (Events{TouchEvent{TouchAction::Up, 0, 1, 1}}))
        << "outside the window clamps to its edge";
    EXPECT_EQ(t(mouseButton(SDL_MOUSEBUTTONUP, 900, 500)), (Events{})) << "no second up";
}

TEST(SdlTranslate, MouseMadeFromTouchIsIgnored) {
    Translate t;
    // SDL also makes mouse events out of touches and marks them with this id. Passing them on
    // would count each touch twice.
    EXPECT_EQ(t(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)), (Events{}));
    EXPECT_EQ(t(mouseMotion(1, 1, 1, 1, SDL_TOUCH_MOUSEID)), (Events{}));
}

TEST(SdlTranslate, FingersTakeTheLowestFreeId) {
    Translate t;
    // SDL's own finger ids can be any number; 100 and 200 become 0 and 1 in the order they go
    // down.
    EXPECT_EQ(t(finger(SDL_FINGERDOWN, 100, 0.1f, 0.2f)),
              (Events{TouchEvent{TouchAction::Down, 0, 0.1f, 0.2f}}));
    EXPECT_EQ(t(finger(SDL_FINGERDOWN, 200, 0.3f, 0.4f)),
              (Events{TouchEvent{TouchAction::Down, 1, 0.3f, 0.4f}}));
    EXPECT_EQ(t(finger(SDL_FINGERUP, 100, 0.1f, 0.2f)), (Events{TouchEvent{TouchAction::Up, 0, 0.1f, 0.2f}}));
    EXPECT_EQ(t(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0)), (Events{TouchEvent{TouchAction::Down, 0, 0, 0}}))
        << "the mouse takes the freed 0";
    // Finger 200 keeps its 1 although 0 was freed and taken again in the meantime; an id is fixed
    // from down to up.
    EXPECT_EQ(t(finger(SDL_FINGERMOTION, 200, 0.3f, 0.5f)),
              (Events{TouchEvent{TouchAction::Move, 1, 0.3f, 0.5f}}));
    EXPECT_EQ(t(finger(SDL_FINGERMOTION, 999, 0.3f, 0.5f)), (Events{})) << "a finger we never saw go down";
}

TEST(SdlTranslate, ControllerButtonsAreKeysAndSticksAreAxesAndTilt) {
    Translate t;
    EXPECT_EQ(t(controllerButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)),
              (Events{KeyEvent{"controller a", true}}));
    EXPECT_EQ(t(controllerButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_BACK)),
              (Events{KeyEvent{"controller back", false}}));
    EXPECT_EQ(t(controllerAxis(SDL_CONTROLLER_AXIS_LEFTX, 6000)), (Events{}))
        << "0.18 is inside the dead zone";
    EXPECT_EQ(t(controllerAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767)),
              (Events{AxisEvent{AxisName::Horizontal, 1}}));
    EXPECT_EQ(t(controllerAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767)), (Events{})) << "no change, no event";
    // The range of the stick is lopsided: -32768 / 32767 lies just below -1 and has to come out as
    // exactly -1.
    EXPECT_EQ(t(controllerAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768)),
              (Events{AxisEvent{AxisName::Horizontal, -1}}));
    // Falling back into the dead zone gives a single event with 0, without which the game would go
    // on steering.
    EXPECT_EQ(t(controllerAxis(SDL_CONTROLLER_AXIS_LEFTX, 100)),
              (Events{AxisEvent{AxisName::Horizontal, 0}}));
    // SDL counts the vertical axis downward, so pushing forward is negative and the sign is turned
    // round.
    EXPECT_EQ(t(controllerAxis(SDL_CONTROLLER_AXIS_LEFTY, -32767)),
              (Events{AxisEvent{AxisName::Vertical, 1}}))
        << "stick forward is throttle";
    // The right stick stands in for tilting the device: x is the plain share of full travel, about
    // 0.5 here, with z held at -1.
    EXPECT_EQ(t(controllerAxis(SDL_CONTROLLER_AXIS_RIGHTX, 16384)),
              (Events{TiltEvent{Vec3(16384.0f / 32767, 0, -1)}}));
    EXPECT_EQ(t(controllerAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000)), (Events{}));
}

TEST(SdlTranslate, LosingFocusReleasesEverythingHeld) {
    Translate t;
    t(keyEvent(SDL_KEYDOWN, SDLK_SPACE));
    t(keyEvent(SDL_KEYDOWN, SDLK_a));
    // Let go before the focus is lost, so this key must not be released a second time.
    t(keyEvent(SDL_KEYUP, SDLK_a));
    t(controllerButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
    // Puts the vertical axis at an end, so that losing the focus has something to bring back to 0.
    t(controllerAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767));
    t(mouseButton(SDL_MOUSEBUTTONDOWN, 80, 40));
    // The order is part of the check: keys, then axes, then touches. The finger ends with Cancel
    // rather than Up, at its last position (80 / 800 and 40 / 400).
    const Events expected{KeyEvent{"space", false}, KeyEvent{"controller a", false},
                          AxisEvent{AxisName::Vertical, 0}, TouchEvent{TouchAction::Cancel, 0, 0.1f, 0.1f}};
    EXPECT_EQ(t(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), expected);
    EXPECT_EQ(t(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), (Events{})) << "nothing left to release";
}

TEST(SdlTranslate, ResizeChangesHowMousePositionsScale) {
    Translate t;
    // With the new size the point (50, 50) is 50 / 200 = 0.25 and 50 / 100 = 0.5; the old one
    // would give 0.0625 and 0.125.
    t(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 200, 100));
    EXPECT_EQ(t(mouseButton(SDL_MOUSEBUTTONDOWN, 50, 50)),
              (Events{TouchEvent{TouchAction::Down, 0, 0.25f, 0.5f}}));
}
