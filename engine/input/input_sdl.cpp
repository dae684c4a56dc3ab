// The SDL backend of input: key names and SDL_Event translation.
#include "engine/input/input_sdl.h"

#include "engine/core/log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tg {

namespace {

// Turns SDL events into InputEvents appended to the caller's vector, and maps SDL's key and button
// names to the lower-case names the game uses. translate() dispatches by event type to small
// helpers for keys, fingers and sticks. Those helpers also keep what is currently held (key names,
// fingers, last stick values), so that releaseAll() can end all of it when the focus goes, or the
// controller's share when it is unplugged. open() has to succeed before controllers and the
// accelerometer can report; keyboard, mouse and touch translation don't depend on it.
constexpr std::string_view kControllerPrefix = "controller ";

// SDL writes these as one word; players and level designers say two.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kTwoWordNames{{
    {"pageup", "page up"},
    {"pagedown", "page down"},
    {"capslock", "caps lock"},
    {"scrolllock", "scroll lock"},
    {"printscreen", "print screen"},
}};

// Changes A to Z and leaves other bytes alone, so UTF-8 key names pass through intact whatever the
// locale.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

// SDL's "PageUp" becomes "pageup" and then "page up". A key without a name gives "", which key()
// drops.
std::string keyName(SDL_Keycode key) {
    std::string name = lowerAscii(SDL_GetKeyName(key));
    for (const auto& [sdl, ours] : kTwoWordNames)
        if (name == sdl) return std::string(ours);
    return name;
}

// Accepts a name only in the exact spelling that translate() produces, by looking it up in SDL and
// converting the result back.
bool isKeyName(std::string_view name) {
    if (name.starts_with(kControllerPrefix)) {
        const std::string button(name.substr(kControllerPrefix.size()));
        const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(button.c_str());
        const char* canonical =
            b == SDL_CONTROLLER_BUTTON_INVALID ? nullptr : SDL_GameControllerGetStringForButton(b);
        // SDL's lookup ignores case, so the comparison is what rejects "controller A" while
        // "controller a" passes.
        return canonical && button == canonical;
    }
    std::string sdlName(name);
    for (const auto& [sdl, ours] : kTwoWordNames)
        if (name == ours) sdlName = sdl;
    const SDL_Keycode key = SDL_GetKeyFromName(sdlName.c_str());
    // The round trip rejects other spellings SDL would accept: "pageup" finds the key, but
    // keyName() gives "page up", so the answer is false.
    return key != SDLK_UNKNOWN && keyName(key) == name;
}

SdlInput::SdlInput(float deadZone) : deadZone_(deadZone) {}

// The devices are closed before the subsystems they belong to are shut down.
SdlInput::~SdlInput() {
    if (controller_) SDL_GameControllerClose(controller_);
    if (accelerometer_) SDL_SensorClose(accelerometer_);
    if (subsystemsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

// Does nothing once started; after a failure the flag stays false, so a later call tries again.
void SdlInput::open() {
    if (subsystemsStarted_) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
        log::warningf("input: no controllers or sensors ({})", SDL_GetError());
        return;
    }
    subsystemsStarted_ = true;
    // Stops at the first accelerometer that opens; one that fails to open is passed over for the
    // next.
    for (int i = 0; i < SDL_NumSensors() && !accelerometer_; ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        accelerometer_ = SDL_SensorOpen(i);
        if (accelerometer_) accelerometerId_ = SDL_SensorGetInstanceID(accelerometer_);
    }
}

// Sizes of zero or less are ignored and the last good size stays, which keeps the divisions in
// windowX() and windowY() valid.
void SdlInput::setWindowSize(int width, int height) {
    if (width > 0 && height > 0) {
        windowWidth_ = width;
        windowHeight_ = height;
    }
}

// In a window 1280 wide, x = 640 gives 0.5; a drag that leaves the window stays clamped at 0 or 1.
float SdlInput::windowX(int x) const {
    return clamp01(static_cast<float>(x) / static_cast<float>(windowWidth_));
}
float SdlInput::windowY(int y) const {
    return clamp01(static_cast<float>(y) / static_cast<float>(windowHeight_));
}

// There is one mouse finger at most, so its SDL ids are not compared. The pointer is into fingers_
// and holds only until that vector changes.
SdlInput::Finger* SdlInput::findFinger(bool mouse, SDL_TouchID touch, SDL_FingerID finger) {
    for (Finger& f : fingers_)
        if (f.mouse == mouse && (mouse || (f.touch == touch && f.finger == finger))) return &f;
    return nullptr;
}

void SdlInput::fingerDown(bool mouse, SDL_TouchID touch, SDL_FingerID finger, float x, float y,
                          std::vector<InputEvent>& out) {
    // A second down without an up ends the old touch first, so one SDL finger never holds two ids.
    if (Finger* stale = findFinger(mouse, touch, finger))
        fingerUp(*stale, stale->x, stale->y, TouchAction::Up, out);
    // Like a phone: each new finger takes the lowest id not in use, so the first finger down is 0.
    int id = 0;
    // With fingers 0 and 1 down, lifting 0 frees it, and the next finger becomes 0 again while 1
    // keeps its id.
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }))
        ++id;
    fingers_.push_back({id, mouse, touch, finger, x, y});
    out.push_back(TouchEvent{TouchAction::Down, id, x, y});
}

void SdlInput::fingerMove(Finger& f, float x, float y, std::vector<InputEvent>& out) {
    if (f.x == x && f.y == y) return;
    f.x = x;
    f.y = y;
    out.push_back(TouchEvent{TouchAction::Move, f.id, x, y});
}

void SdlInput::fingerUp(Finger& f, float x, float y, TouchAction action, std::vector<InputEvent>& out) {
    out.push_back(TouchEvent{action, f.id, x, y});
    // The id is copied because erasing shifts the elements of fingers_, and f refers to one of
    // them.
    const int id = f.id;
    std::erase_if(fingers_, [id](const Finger& g) { return g.id == id; });
}

// heldKeys_ lists each held name once, for releaseAll(). The event goes out even when the list
// doesn't change.
void SdlInput::key(const std::string& name, bool down, std::vector<InputEvent>& out) {
    if (name.empty()) return;
    auto held = std::find(heldKeys_.begin(), heldKeys_.end(), name);
    if (down && held == heldKeys_.end()) heldKeys_.push_back(name);
    if (!down && held != heldKeys_.end()) heldKeys_.erase(held);
    out.push_back(KeyEvent{name, down});
}

// Sends an event only when the filtered value changes, so jitter inside the dead zone stays
// silent. The range isn't rescaled: with 0.19, raw 6000 (0.183) reads 0, while raw 6554 reads
// about 0.2. The clamp is for raw -32768, which would fall just below -1.
void SdlInput::stick(SDL_GameControllerAxis axis, Sint16 raw, std::vector<InputEvent>& out) {
    float value = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::fabs(value) < deadZone_) value = 0;
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        if (value != stickHorizontal_)
            out.push_back(AxisEvent{AxisName::Horizontal, stickHorizontal_ = value});
        break;
    case SDL_CONTROLLER_AXIS_LEFTY:
        // SDL's y grows downwards; pushing the stick forward means throttle.
        value = -value;
        if (value != stickVertical_) out.push_back(AxisEvent{AxisName::Vertical, stickVertical_ = value});
        break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        // Without a real accelerometer the right stick stands in for tilting the phone.
        if (!accelerometer_ && value != stickTilt_) out.push_back(TiltEvent{Vec3(stickTilt_ = value, 0, -1)});
        break;
    default:
        break;
    }
}

void SdlInput::releaseAll(bool controllerOnly, std::vector<InputEvent>& out) {
    // A copy, because key() erases from heldKeys_ during the loop.
    const std::vector<std::string> held = heldKeys_;
    for (const std::string& name : held)
        if (!controllerOnly || name.starts_with(kControllerPrefix)) key(name, false, out);
    if (stickHorizontal_ != 0) out.push_back(AxisEvent{AxisName::Horizontal, stickHorizontal_ = 0});
    if (stickVertical_ != 0) out.push_back(AxisEvent{AxisName::Vertical, stickVertical_ = 0});
    if (stickTilt_ != 0) out.push_back(TiltEvent{Vec3(stickTilt_ = 0, 0, -1)});
    if (controllerOnly) return;
    // Each pass removes the front finger, which ends the loop. Cancel tells these touches from
    // ones the player lifted.
    while (!fingers_.empty())
        fingerUp(fingers_.front(), fingers_.front().x, fingers_.front().y, TouchAction::Cancel, out);
}

// One controller at a time: while one is open, others are passed over.
void SdlInput::openController(int deviceIndex) {
    if (controller_ || !SDL_IsGameController(deviceIndex)) return;
    controller_ = SDL_GameControllerOpen(deviceIndex);
    if (!controller_) {
        log::warningf("input: controller {} cannot be opened ({})", deviceIndex, SDL_GetError());
        return;
    }
    controllerId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
    const char* name = SDL_GameControllerName(controller_);
    log::linef("input: controller {} connected", name ? name : "(unnamed)");
}

void SdlInput::translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Auto-repeats are dropped here, as KeyEvent requires.
        if (!e.key.repeat) key(keyName(e.key.keysym.sym), e.type == SDL_KEYDOWN, out);
        break;

    // SDL also makes mouse events out of touches; those arrive as fingers already.
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            fingerDown(true, 0, 0, windowX(e.button.x), windowY(e.button.y), out);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            if (Finger* f = findFinger(true, 0, 0))
                fingerUp(*f, windowX(e.button.x), windowY(e.button.y), TouchAction::Up, out);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        // A mouse finger exists just while the left button is held, so motion either drags that
        // finger or counts as plain pointer movement.
        if (Finger* f = findFinger(true, 0, 0))
            fingerMove(*f, windowX(e.motion.x), windowY(e.motion.y), out);
        else if (e.motion.xrel != 0 || e.motion.yrel != 0)
            out.push_back(
                MouseMoveEvent{static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)});
        break;

    case SDL_FINGERDOWN:
        // SDL already gives finger positions as fractions of the window, so the window size plays
        // no part.
        fingerDown(false, e.tfinger.touchId, e.tfinger.fingerId, clamp01(e.tfinger.x), clamp01(e.tfinger.y),
                   out);
        break;
    case SDL_FINGERMOTION:
        if (Finger* f = findFinger(false, e.tfinger.touchId, e.tfinger.fingerId))
            fingerMove(*f, clamp01(e.tfinger.x), clamp01(e.tfinger.y), out);
        break;
    case SDL_FINGERUP:
        if (Finger* f = findFinger(false, e.tfinger.touchId, e.tfinger.fingerId))
            fingerUp(*f, clamp01(e.tfinger.x), clamp01(e.tfinger.y), TouchAction::Up, out);
        break;

    case SDL_CONTROLLERDEVICEADDED:
        openController(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        // On removal, which is an instance id; on adding, it is a device index, hence the two ways
        // of using it.
        if (controller_ && e.cdevice.which == controllerId_) {
            // Releases first, so that no button or stick of the lost controller stays held in the
            // game.
            releaseAll(true, out);
            SDL_GameControllerClose(controller_);
            controller_ = nullptr;
            controllerId_ = -1;
            log::line("input: controller disconnected");
            // Another controller already plugged in takes over; the loop ends with the first that
            // opens.
            for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
                openController(i);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const char* button =
            SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
        // Buttons SDL has no name for are skipped.
        if (button) key(std::string(kControllerPrefix) + button, e.type == SDL_CONTROLLERBUTTONDOWN, out);
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        stick(static_cast<SDL_GameControllerAxis>(e.caxis.axis), e.caxis.value, out);
        break;

    case SDL_SENSORUPDATE:
        if (accelerometer_ && e.sensor.which == accelerometerId_) {
            // SDL gives m/s^2 pushing away from the earth; the game wants g along gravity.
            const float g = SDL_STANDARD_GRAVITY;
            // Lying face up, SDL reports about +9.81 on z, which becomes -1 here, matching
            // TiltEvent's resting value.
            out.push_back(
                TiltEvent{Vec3(-e.sensor.data[0] / g, -e.sensor.data[1] / g, -e.sensor.data[2] / g)});
        }
        break;

    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) setWindowSize(e.window.data1, e.window.data2);
        // Ups that happen while another window has the focus never reach us.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll(false, out);
        break;
    default:
        break;
    }
}

} // namespace tg
