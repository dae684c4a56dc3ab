#include "app/ad_gate.h"

#include "engine/core/runtime.h"
#include "engine/platform/ads_service.h"

namespace tg::app {

bool AdInputGate::pass(const InputEvent& event, AdsService& ads, int screenWidth, int screenHeight) {
    bool blocked = ads.showingFullScreen();
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
        if (key->down) {
            if (blocked) return false;
            heldKeys_.insert(key->name);
            return true;
        }
        return heldKeys_.erase(key->name) > 0 || !blocked;
    }
    if (const auto* touch = std::get_if<TouchEvent>(&event)) {
        int finger = touch->finger;
        if (touch->action == TouchAction::Down) {
            Vec2 point(touch->x * static_cast<float>(screenWidth),
                       touch->y * static_cast<float>(screenHeight));
            if (ads.press(point) || ads.showingFullScreen()) {
                adFingers_.insert(finger);
                return false;
            }
            gameFingers_.insert(finger);
            return true;
        }
        bool ends = touch->action == TouchAction::Up || touch->action == TouchAction::Cancel;
        if (adFingers_.count(finger)) {
            if (ends) adFingers_.erase(finger);
            return false;
        }
        if (ends) return gameFingers_.erase(finger) > 0;
        return gameFingers_.count(finger) > 0;
    }
    // A stick let go behind the ad must not stay pushed for the game.
    if (const auto* axis = std::get_if<AxisEvent>(&event)) return !blocked || axis->value == 0;
    // Tilt and pointer motion carry whole values that the next event replaces.
    return !blocked;
}

void AdClockHold::update(Runtime& runtime, bool fullScreenAd) {
    if (fullScreenAd) {
        if (!holding_) {
            holding_ = true;
            kept_ = runtime.timeScale();
        } else if (runtime.timeScale() != 0) {
            kept_ = runtime.timeScale();
        }
        runtime.setTimeScale(0);
    } else if (holding_) {
        holding_ = false;
        runtime.setTimeScale(kept_);
    }
}

} // namespace tg::app
