#pragma once
// What game code reads about the player's hands each frame: keys, the named axes, the button "Jump", the
// back key, touches, tilt and the pointer axis "Mouse X".
//
// Everything reaches an InputState as plain InputEvents, from the SDL translation (input_sdl.h) or from a
// replay (replay.h), so a recording replays to the same state frame by frame. One frame, in this order:
//   input.beginFrame(realDt);          // forgets last frame's edges, advances touch phases
//   input.apply(event) ...             // this frame's events: the device's, then the replay's
//   input.endEvents();                 // ramps the axes and the emulated tilt over realDt
//   ... game code reads the state ...
// realDt is the unscaled frame duration, so the axes still move while the game is paused.
//
// Names: keys go by SDL's key names in lower case ("space", "left shift", "escape", "f9", "g", "up"), with
// "page up", "page down", "caps lock", "scroll lock" and "print screen" in two words. Game-controller buttons
// are keys too: "controller " + SDL's button name ("controller a", "controller back", "controller dpleft").
// Screen positions run from the top-left corner, x right, y down.
#include "engine/core/math.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tg {

// ---- Events --------------------------------------------------------------------------------------------

// A key or controller button went down or up. Repeats from a held key are not events.
struct KeyEvent {
    std::string name; // lower case, "left shift"; see isKeyName
    bool down = true;
    bool operator==(const KeyEvent&) const = default;
};

// The two axes that events can set.
enum class AxisName { Horizontal, Vertical };

// The analog part of an axis (a controller stick, or a replay's value), held until the next AxisEvent of
// that axis. It replaces the stick's value; the axis reads whichever of it and the keys' ramp is larger.
struct AxisEvent {
    AxisName axis = AxisName::Horizontal;
    float value = 0; // -1..1, dead zone already applied
    bool operator==(const AxisEvent&) const = default;
};

enum class TouchAction { Down, Move, Up, Cancel };

// A finger (or the mouse's left button, finger 0) on the screen.
struct TouchEvent {
    TouchAction action = TouchAction::Down;
    int finger = 0; // small id: the lowest free one when the finger went down
    float x = 0;    // 0..1 of the screen width, from the left
    float y = 0;    // 0..1 of the screen height, from the top
    bool operator==(const TouchEvent&) const = default;
};

// The mouse moved with its left button up (with the button down it moves finger 0 instead).
struct MouseMoveEvent {
    float dx = 0; // pixels, right is positive
    float dy = 0; // pixels, down is positive
    bool operator==(const MouseMoveEvent&) const = default;
};

// The device's acceleration, held until the next TiltEvent.
struct TiltEvent {
    Vec3 acceleration{0, 0, -1}; // g units; x right, y up, z out of the screen; lying face up is (0, 0, -1)
    bool operator==(const TiltEvent&) const = default;
};

// Press and release of a UI button, by its object path ("Canvas/Menu/Play"). Handed to the UI sink.
struct ClickEvent {
    std::string path;
    bool operator==(const ClickEvent&) const = default;
};

// A UI slider set to a value, by its object path. Handed to the UI sink.
struct SliderEvent {
    std::string path;
    float value = 0;
    bool operator==(const SliderEvent&) const = default;
};

// A press on the close or skip control of the full-screen ad that shows ("ad close", "ad skip" in a replay).
struct AdControlEvent {
    bool skip = false; // a video's skip rather than an interstitial's close; both press the same control
    bool operator==(const AdControlEvent&) const = default;
};

// One thing the player (or a replay) did.
using InputEvent = std::variant<KeyEvent, AxisEvent, TouchEvent, MouseMoveEvent, TiltEvent, ClickEvent,
                                SliderEvent, AdControlEvent>;

// Receives the click and slider events; the UI installs one.
using UiSink = std::function<void(const InputEvent&)>;

// True for a key name InputState knows: SDL's key names lower-cased (with the two-word exceptions above)
// and "controller " + an SDL controller button name. Implemented with the SDL translation.
bool isKeyName(std::string_view name);

// "Horizontal" / "Vertical".
std::string_view axisNameText(AxisName axis);
std::optional<AxisName> axisNameFromText(std::string_view text);

// ---- State ---------------------------------------------------------------------------------------------

// Tunables; the defaults are what players expect from desktop axes.
struct InputSettings {
    float sensitivity = 3;         // units/s a held key moves its axis towards +-1
    float gravity = 3;             // units/s a released axis returns to 0
    bool snap = true;              // the opposite key drops the axis to 0 at once before it ramps
    float mouseSensitivity = 0.1f; // "Mouse X" per pixel of pointer motion in a frame
    bool tiltKeys = true;          // "j" / "l" tilt left / right on the desktop, ramped like an axis
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger as game code sees it this frame.
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0, 0};      // pixels from the top-left corner
    Vec2 deltaPosition{0, 0}; // pixels moved since the last frame (since going down, in its first frame)
};

class InputState {
public:
    explicit InputState(InputSettings settings = {});

    // Start of a frame: last frame's went-down/went-up flags go, ended touches go, the rest turn stationary.
    // realDt is the unscaled frame duration in seconds (usually 1/60).
    void beginFrame(float realDt);
    // One event of this frame. Click and slider events go to the UI sink.
    void apply(const InputEvent& event);
    // After the frame's events: moves the axes and the emulated tilt over realDt, settles touch phases.
    void endEvents();

    // Click and slider events go here; without a sink they are dropped with a warning.
    void setUiSink(UiSink sink) { uiSink_ = std::move(sink); }

    // Key by name: went down this frame / is held / went up this frame. A name that is no key logs once.
    bool getKeyDown(std::string_view name) const;
    bool getKey(std::string_view name) const;
    bool getKeyUp(std::string_view name) const;

    // "Horizontal", "Vertical" (-1..1, ramped; arrows, WASD, d-pad, left stick), "Mouse X" and "Mouse Y"
    // (mouse motion plus finger 0's this frame, in pixels x mouseSensitivity; right and up are positive).
    // An unknown name reads 0 and logs once.
    float getAxis(std::string_view name) const;
    // Like getAxis with the keys unramped: -1, 0 or 1, or the analog value when that is larger.
    float getAxisRaw(std::string_view name) const;

    // The button "Jump" (space, controller A), held while any of its keys is; it goes down and up as a
    // whole, so pressing one key while the other is held is no new press. Another name reads false, logs
    // once.
    bool getButtonDown(std::string_view name) const;
    bool getButton(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;

    // The back key (escape, a phone's back button, controller back) went down this frame.
    bool backKeyDown() const;

    // Fingers on the screen this frame, in the order they went down. A finger that went down and up within
    // one frame shows Began in that frame and Ended in the next.
    std::span<const Touch> touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // i in 0..touchCount()-1; out of range gives a default Touch and logs.
    Touch getTouch(int i) const;
    // That finger is down (or lifted this frame and not yet gone), so a new press must take another.
    bool fingerInUse(int finger) const;

    // The device's acceleration in g (x right, y up, z out of the screen). Without a sensor: (0, 0, -1),
    // with x moved by the tilt keys or the controller's right stick.
    Vec3 acceleration() const { return acceleration_; }

    // Screen size in pixels, for touch positions. Usually the window's drawable size; 1280x720 until set.
    void setScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    // Every readable value in one line, exact to the bit: for replay comparisons and state dumps.
    std::string dump() const;

private:
    struct KeyState {
        bool down = false, held = false, up = false;
        bool heldAtStart = false; // held when the frame began
    };
    struct AxisState {
        float value = 0;  // ramped digital part
        float analog = 0; // stick or replayed value
    };
    struct TouchSlot {
        int finger = 0;
        TouchPhase phase = TouchPhase::Began;
        Vec2 position{0, 0};      // normalized 0..1
        Vec2 framePosition{0, 0}; // normalized, at the start of the frame (or at going down)
        std::optional<TouchPhase> pendingEnd;
        Vec2 pendingPosition{0, 0};
    };

    const KeyState* findKey(std::string_view name) const;
    bool anyHeld(std::span<const std::string_view> names) const;
    bool anyDown(std::span<const std::string_view> names) const;
    bool anyHeldAtStart(std::span<const std::string_view> names) const;
    int digitalDirection(AxisName axis) const;
    const AxisState* findAxis(std::string_view name) const;
    bool knownButton(std::string_view name) const;
    void complainOnce(std::string_view kind, std::string_view name) const;
    TouchSlot* activeTouch(int finger);
    void applyTouch(const TouchEvent& event);
    Vec2 toPixels(Vec2 normalized) const;

    InputSettings settings_;
    float realDt_ = 0;
    std::map<std::string, KeyState, std::less<>> keys_;
    AxisState horizontal_, vertical_;
    float tiltRamp_ = 0;
    Vec3 deviceTilt_{0, 0, -1};
    Vec3 acceleration_{0, 0, -1};
    float mouseDx_ = 0, mouseDy_ = 0;
    float mouseX_ = 0, mouseY_ = 0;
    std::vector<TouchSlot> slots_;
    std::vector<Touch> touches_;
    int screenWidth_ = 1280, screenHeight_ = 720;
    UiSink uiSink_;
    mutable std::set<std::string, std::less<>> checkedKeys_; // names looked up once with isKeyName
    mutable std::set<std::string> complained_;               // "axis Steer", "button Fire1": logged once
};

} // namespace tg
