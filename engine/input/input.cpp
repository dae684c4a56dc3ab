/*
 * Turns the events of a frame into state that can be polled. beginFrame clears the last frame's
 * key edges and moves touches on, apply records each event, and endEvents derives the ramped axes,
 * the acceleration, the mouse axes and the touch list. The three must run in that order. Key
 * queries follow keys_ at once, while ramped and pixel values keep the previous result until
 * endEvents. Clicks and sliders are not stored but handed to uiSink_.
 */
#include "engine/input/input.h"

#include "engine/core/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tg {

namespace {

using Names = std::array<std::string_view, 3>;
// These names go through findKey like a caller's own, so each must be one isKeyName accepts or it
// is logged as an error.
constexpr Names kHorizontalNegative{"left", "a", "controller dpleft"};
constexpr Names kHorizontalPositive{"right", "d", "controller dpright"};
constexpr Names kVerticalNegative{"down", "s", "controller dpdown"};
constexpr Names kVerticalPositive{"up", "w", "controller dpup"};
constexpr std::array<std::string_view, 2> kJump{"space", "controller a"};
constexpr Names kBack{"escape", "ac back", "controller back"};
constexpr std::string_view kTiltLeft = "j";
constexpr std::string_view kTiltRight = "l";

// The larger in size wins, so a stick at rest never hides the keys and the other way round.
float larger(float digital, float analog) {
    // On a tie the digital value wins: keys at -1 against a stick at 1 give -1.
    return std::fabs(analog) > std::fabs(digital) ? analog : digital;
}

// Digital ramp: towards the held direction at sensitivity, back to 0 at gravity.
float ramp(float value, int direction, float dt, const InputSettings& s) {
    // direction is -1, 0 or 1. With sensitivity 3 and dt 0.1, a held key moves the value by 0.3 a
    // frame until it reaches the direction.
    if (direction == 0) return moveTowards(value, 0, s.gravity * dt);
    // With snap, turning from 0.8 to the left starts at 0 instead of first working off the 0.8.
    if (s.snap && value * static_cast<float>(direction) < 0) value = 0;
    return moveTowards(value, static_cast<float>(direction), s.sensitivity * dt);
}

std::string_view phaseText(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began:
        return "began";
    case TouchPhase::Moved:
        return "moved";
    case TouchPhase::Stationary:
        return "stationary";
    case TouchPhase::Ended:
        return "ended";
    case TouchPhase::Cancelled:
        return "cancelled";
    }
    return "?";
}

// Both phases last one frame; the next beginFrame erases the slot.
bool ended(TouchPhase phase) {
    return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
}

} // namespace

std::string_view axisNameText(AxisName axis) {
    return axis == AxisName::Horizontal ? "Horizontal" : "Vertical";
}

// The match is exact in case and covers only the axes that have an AxisName, so "Mouse X" gives
// nullopt.
std::optional<AxisName> axisNameFromText(std::string_view text) {
    if (text == "Horizontal") return AxisName::Horizontal;
    if (text == "Vertical") return AxisName::Vertical;
    return std::nullopt;
}

InputState::InputState(InputSettings settings) : settings_(settings) {}

void InputState::beginFrame(float realDt) {
    // A negative duration would run the ramps backwards.
    realDt_ = std::max(realDt, 0.0f);
    for (auto it = keys_.begin(); it != keys_.end();) {
        it->second.down = it->second.up = false;
        // Copied before this frame's events arrive, so getButtonDown can tell a first press from a
        // second key joining one already held.
        it->second.heldAtStart = it->second.held;
        // A key released last frame has had its one frame of up and goes now. Queries then miss it
        // and read false.
        it = it->second.held ? std::next(it) : keys_.erase(it);
    }
    mouseDx_ = mouseDy_ = 0;
    // Must come before the loop below, which turns pending ends into real ones; afterwards, it
    // would erase those before they were seen.
    std::erase_if(slots_, [](const TouchSlot& t) { return ended(t.phase); });
    for (TouchSlot& t : slots_) {
        t.framePosition = t.position;
        // A tap with down and up both in frame 5 shows Began in 5 and its end in 6, and is erased
        // at the start of 7. The position changes after framePosition is set, so the last movement
        // counts in frame 6's delta.
        if (t.pendingEnd) {
            t.phase = *t.pendingEnd;
            t.position = t.pendingPosition;
            t.pendingEnd.reset();
        } else {
            t.phase = TouchPhase::Stationary;
        }
    }
}

void InputState::apply(const InputEvent& event) {
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
        KeyState& k = keys_[key->name];
        if (key->down) {
            // A down while held means SDL lost the up (focus change); it is no new press.
            if (!k.held) k.down = true;
            k.held = true;
        } else if (k.held) {
            k.held = false;
            // down is left alone: a key pressed and released within one frame reports both edges
            // though it is no longer held.
            k.up = true;
        }
    } else if (const auto* axis = std::get_if<AxisEvent>(&event)) {
        (axis->axis == AxisName::Horizontal ? horizontal_ : vertical_).analog =
            std::clamp(axis->value, -1.0f, 1.0f);
    } else if (const auto* touch = std::get_if<TouchEvent>(&event)) {
        applyTouch(*touch);
    } else if (const auto* mouse = std::get_if<MouseMoveEvent>(&event)) {
        // Moves add up over the frame, whereas for axis and tilt events the last one stands and
        // holds until another arrives.
        mouseDx_ += mouse->dx;
        mouseDy_ += mouse->dy;
    } else if (const auto* tilt = std::get_if<TiltEvent>(&event)) {
        deviceTilt_ = tilt->acceleration;
    } else if (const auto* ad = std::get_if<AdControlEvent>(&event)) {
        log::warningf("input: no ad takes the ad {} here; dropped", ad->skip ? "skip" : "close");
    } else if (uiSink_) {
        uiSink_(event);
    } else {
        // The branches above must take every kind but clicks and sliders: std::get throws if
        // anything else gets here.
        const auto* click = std::get_if<ClickEvent>(&event);
        log::warningf("input: no UI takes the {} of {}; dropped", click ? "click" : "slider",
                      click ? click->path : std::get<SliderEvent>(event).path);
    }
}

// Counts a touch until its slot is erased, so a finger is still in use during the frame that shows
// its end.
bool InputState::fingerInUse(int finger) const {
    return std::any_of(slots_.begin(), slots_.end(), [&](const TouchSlot& t) { return t.finger == finger; });
}

// Skips a touch whose end is pending. A second down in the same frame as a tap therefore opens
// another slot, and one finger can appear twice in the list.
InputState::TouchSlot* InputState::activeTouch(int finger) {
    for (TouchSlot& t : slots_)
        if (t.finger == finger && !ended(t.phase) && !t.pendingEnd) return &t;
    return nullptr;
}

void InputState::applyTouch(const TouchEvent& e) {
    const Vec2 at{e.x, e.y};
    TouchSlot* slot = activeTouch(e.finger);
    switch (e.action) {
    case TouchAction::Down:
        if (slot) {
            // The up went missing: the finger starts over where it is now.
            slot->phase = TouchPhase::Began;
            // Moving framePosition as well keeps the jump out of this frame's delta.
            slot->position = slot->framePosition = at;
        } else {
            slots_.push_back({e.finger, TouchPhase::Began, at, at, std::nullopt, at});
        }
        break;
    case TouchAction::Move:
        // The phase stays as it is; endEvents decides between Moved and Stationary from the
        // positions.
        if (slot) slot->position = at;
        break;
    case TouchAction::Up:
    case TouchAction::Cancel: {
        // An up or cancel with no active touch has nothing to end.
        if (!slot) break;
        const TouchPhase end = e.action == TouchAction::Up ? TouchPhase::Ended : TouchPhase::Cancelled;
        if (slot->phase == TouchPhase::Began) {
            // Keep the Began visible for one frame; the end shows in the next.
            slot->pendingEnd = end;
            slot->pendingPosition = at;
        } else {
            slot->phase = end;
            slot->position = at;
        }
        break;
    }
    }
}

// Touch coordinates are fractions of the screen: x 0.25 on a width of 1280 is pixel 320.
Vec2 InputState::toPixels(Vec2 normalized) const {
    return {normalized.x * static_cast<float>(screenWidth_),
            normalized.y * static_cast<float>(screenHeight_)};
}

void InputState::endEvents() {
    // Only the keys are ramped. The stick's value is joined in when getAxis reads, so it gets no
    // smoothing here.
    horizontal_.value = ramp(horizontal_.value, digitalDirection(AxisName::Horizontal), realDt_, settings_);
    vertical_.value = ramp(vertical_.value, digitalDirection(AxisName::Vertical), realDt_, settings_);

    if (settings_.tiltKeys) {
        const int direction = (getKey(kTiltRight) ? 1 : 0) - (getKey(kTiltLeft) ? 1 : 0);
        tiltRamp_ = ramp(tiltRamp_, direction, realDt_, settings_);
    }
    acceleration_ = deviceTilt_;
    // The keys tilt along x alone; y and z stay the device's.
    acceleration_.x = larger(tiltRamp_, deviceTilt_.x);

    touches_.clear();
    Vec2 primaryDelta{0, 0};
    for (const TouchSlot& t : slots_) {
        const Vec2 delta = toPixels(t.position) - toPixels(t.framePosition);
        TouchPhase phase = t.phase;
        // Began and the two ends are kept as they are. Otherwise net movement decides: a finger
        // that moves away and returns within the frame is Stationary.
        if (phase == TouchPhase::Stationary || phase == TouchPhase::Moved)
            phase = t.position != t.framePosition ? TouchPhase::Moved : TouchPhase::Stationary;
        touches_.push_back({t.finger, phase, toPixels(t.position), delta});
        // Finger 0 is the pointer on a touch screen, as the mouse's left button is on the desktop.
        if (t.finger == 0) primaryDelta += delta;
    }
    mouseX_ = (mouseDx_ + primaryDelta.x) * settings_.mouseSensitivity;
    // The sign is flipped: dy 10 at sensitivity 0.1 reads as -1.
    mouseY_ = 0.0f - (mouseDy_ + primaryDelta.y) * settings_.mouseSensitivity; // no -0 in dumps
}

const InputState::KeyState* InputState::findKey(std::string_view name) const {
    auto it = keys_.find(name);
    if (it != keys_.end()) return &it->second;
    // A miss is normal, since keys_ drops keys at rest. Remembering the name limits the validity
    // check and its error to once per name, even when it is polled each frame.
    if (!checkedKeys_.contains(name)) {
        checkedKeys_.emplace(name);
        if (!isKeyName(name))
            log::errorf("input: no key is named '{}'; key names are SDL's in lower case, like 'left shift'",
                        name);
    }
    return nullptr;
}

bool InputState::getKeyDown(std::string_view name) const {
    const KeyState* k = findKey(name);
    return k && k->down;
}
bool InputState::getKey(std::string_view name) const {
    const KeyState* k = findKey(name);
    return k && k->held;
}
bool InputState::getKeyUp(std::string_view name) const {
    const KeyState* k = findKey(name);
    return k && k->up;
}

bool InputState::anyHeld(std::span<const std::string_view> names) const {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return getKey(n); });
}
bool InputState::anyDown(std::span<const std::string_view> names) const {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return getKeyDown(n); });
}
bool InputState::anyHeldAtStart(std::span<const std::string_view> names) const {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) {
        const KeyState* k = findKey(n);
        return k && k->heldAtStart;
    });
}

int InputState::digitalDirection(AxisName axis) const {
    const bool horizontal = axis == AxisName::Horizontal;
    const bool positive = anyHeld(horizontal ? kHorizontalPositive : kVerticalPositive);
    const bool negative = anyHeld(horizontal ? kHorizontalNegative : kVerticalNegative);
    // Opposite keys held together cancel to 0.
    return (positive ? 1 : 0) - (negative ? 1 : 0);
}

void InputState::complainOnce(std::string_view kind, std::string_view name) const {
    // insert reports false for a pair already stored, so a wrong name polled each frame is logged
    // once.
    if (!complained_.insert(fmt::format("{} {}", kind, name)).second) return;
    if (kind == "axis")
        log::errorf("input: no axis is named '{}'; use Horizontal, Vertical, Mouse X or Mouse Y", name);
    else
        log::errorf("input: no button is named '{}'; the only button is Jump", name);
}

// Returns null without logging, because the caller still has the mouse axes to try.
const InputState::AxisState* InputState::findAxis(std::string_view name) const {
    if (name == "Horizontal") return &horizontal_;
    if (name == "Vertical") return &vertical_;
    return nullptr;
}

float InputState::getAxis(std::string_view name) const {
    if (const AxisState* a = findAxis(name)) return larger(a->value, a->analog);
    if (name == "Mouse X") return mouseX_;
    if (name == "Mouse Y") return mouseY_;
    complainOnce("axis", name);
    return 0;
}

float InputState::getAxisRaw(std::string_view name) const {
    if (const AxisState* a = findAxis(name)) {
        const int direction =
            digitalDirection(name == "Horizontal" ? AxisName::Horizontal : AxisName::Vertical);
        // Skips the ramp: a held key gives a full -1 or 1 from its first frame.
        return larger(static_cast<float>(direction), a->analog);
    }
    return getAxis(name);
}

bool InputState::knownButton(std::string_view name) const {
    if (name == "Jump") return true;
    complainOnce("button", name);
    return false;
}

bool InputState::getButtonDown(std::string_view name) const {
    // All the Jump keys act as one button: pressing the controller's while space is held is not a
    // new press.
    return knownButton(name) && anyDown(kJump) && !anyHeldAtStart(kJump);
}
bool InputState::getButton(std::string_view name) const {
    return knownButton(name) && anyHeld(kJump);
}
bool InputState::getButtonUp(std::string_view name) const {
    const bool wentUp =
        std::any_of(kJump.begin(), kJump.end(), [&](std::string_view n) { return getKeyUp(n); });
    // For the same reason, releasing space while the controller's key stays held does not count as
    // up.
    return knownButton(name) && wentUp && !anyHeld(kJump);
}

bool InputState::backKeyDown() const {
    // Unlike Jump, this ignores what was already held, so a second back key pressed during the
    // first counts again.
    return anyDown(kBack);
}

Touch InputState::getTouch(int i) const {
    // Testing for negatives first matters, as the cast below would turn -1 into a huge index. A
    // bad index yields a default Touch.
    if (i < 0 || i >= touchCount()) {
        log::errorf("input: getTouch({}) with {} touches; check touchCount() first", i, touchCount());
        return {};
    }
    return touches_[static_cast<size_t>(i)];
}

void InputState::setScreenSize(int width, int height) {
    // A size of 0 would flatten touch positions and deltas to 0 in toPixels.
    if (width <= 0 || height <= 0) {
        log::warningf("input: screen size {}x{} ignored; keeping {}x{}", width, height, screenWidth_,
                      screenHeight_);
        return;
    }
    screenWidth_ = width;
    screenHeight_ = height;
}

// The axes go through getAxis and getAxisRaw, so they print as a caller would read them; touches
// and tilt are those of the latest endEvents.
std::string InputState::dump() const {
    std::string out = "keys";
    for (const auto& [name, k] : keys_)
        out +=
            fmt::format(" [{}{}{}{}]", name, k.down ? " down" : "", k.held ? " held" : "", k.up ? " up" : "");
    out += fmt::format("; Horizontal {} raw {}; Vertical {} raw {}; Mouse X {}; Mouse Y {}",
                       getAxis("Horizontal"), getAxisRaw("Horizontal"), getAxis("Vertical"),
                       getAxisRaw("Vertical"), mouseX_, mouseY_);
    out += fmt::format("; tilt {} {} {}; touches", acceleration_.x, acceleration_.y, acceleration_.z);
    for (const Touch& t : touches_)
        out += fmt::format(" [{} {} {} {} {} {}]", t.fingerId, phaseText(t.phase), t.position.x, t.position.y,
                           t.deltaPosition.x, t.deltaPosition.y);
    return out;
}

} // namespace tg
