/*
 * Turns each input event into the events the game gets for it, and holds game time under a
 * full-screen ad. PressRoute::route makes replayed clicks and ad controls into touches through
 * pressAt, and hands other events over as they are; both ways end in AdInputGate::pass. The gate's
 * sets remember who owns a key or finger between its down and its up, so events must reach the
 * same gate in order. AdClockHold works apart from this, once a frame.
 */
#include "app/ad_gate.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/ads_service.h"
#include "engine/ui/ui_service.h"

#include <algorithm>

namespace tg::app {

bool AdInputGate::pass(const InputEvent& event, AdsService& ads, int screenWidth, int screenHeight) {
    bool blocked = ads.showingFullScreen();
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
        if (key->down) {
            if (blocked) return false;
            heldKeys_.insert(key->name);
            return true;
        }
        // The erase runs first, so the key is forgotten either way. A key pressed and let go
        // behind the ad gives 0 erased and blocked, so the game hears neither half.
        return heldKeys_.erase(key->name) > 0 || !blocked;
    }
    if (const auto* touch = std::get_if<TouchEvent>(&event)) {
        int finger = touch->finger;
        if (touch->action == TouchAction::Down) {
            // Touches carry fractions of the screen while ads are hit in pixels: x 0.5 on a width
            // of 1280 is 640.
            Vec2 point(touch->x * static_cast<float>(screenWidth),
                       touch->y * static_cast<float>(screenHeight));
            // The ad's state is asked again after the press, not taken from blocked, so a change
            // made by the press counts.
            if (ads.press(point) || ads.showingFullScreen()) {
                adFingers_.insert(finger);
                return false;
            }
            gameFingers_.insert(finger);
            return true;
        }
        bool ends = touch->action == TouchAction::Up || touch->action == TouchAction::Cancel;
        // The owner is fixed at the Down: the Up of a finger that closed an ad is dropped here
        // even though no ad shows any more.
        if (adFingers_.count(finger)) {
            if (ends) adFingers_.erase(finger);
            return false;
        }
        // A finger in neither set never went down for the game, so its moves and release are
        // dropped. One in gameFingers_ keeps both, even under an ad.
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

namespace {
constexpr int kFingers = 32; // as many as a replay may name
} // namespace

bool PressRoute::adsShowingFullScreen() const {
    return ads_.showingFullScreen();
}

// Only chooses the warning in click; who really gets the press is settled by the gate.
bool PressRoute::adDrawnAt(Vec2 pixel) const {
    AdOverlay overlay = ads_.overlay();
    return std::any_of(overlay.items.begin(), overlay.items.end(), [&](const AdOverlayItem& item) {
        const auto* box = std::get_if<AdBox>(&item);
        return box && box->rect.contains(pixel);
    });
}

void PressRoute::pressAt(Vec2 pixel, std::vector<InputEvent>& out) {
    // The highest finger that is free, away from the low ones a replay's own touches use.
    int finger = kFingers - 1;
    while (finger > 0 && input_.fingerInUse(finger))
        --finger;
    float w = static_cast<float>(input_.screenWidth()), h = static_cast<float>(input_.screenHeight());
    // Back to the fractions a touch carries; a point at 1400 on a width of 1280 is held at 1.
    float x = std::clamp(pixel.x / w, 0.0f, 1.0f), y = std::clamp(pixel.y / h, 0.0f, 1.0f);
    // The gate notes the owner at the Down and looks it up at the Up, so out gets both halves or
    // neither.
    for (TouchAction action : {TouchAction::Down, TouchAction::Up}) {
        InputEvent touch = TouchEvent{action, finger, x, y};
        if (gate_.pass(touch, ads_, input_.screenWidth(), input_.screenHeight())) out.push_back(touch);
    }
}

void PressRoute::click(const ClickEvent& click, std::vector<InputEvent>& out) {
    std::optional<Vec2> at = ui_.pressPoint(click.path);
    if (!at) return;
    GameObject* button = runtime_.findPath(click.path);
    // These branches differ only in what they log; the press is made in each case.
    if (adDrawnAt(*at)) {
        log::warningf("click \"{}\": the press lands on an ad", click.path);
    } else if (GameObject* taker = ui_.widgetAt(*at); taker != button) {
        GameObject* hit = ui_.objectAt(*at);
        log::warningf("click \"{}\": the press lands on {}", click.path,
                      hit ? "\"" + hit->path() + "\"" : std::string("nothing that takes presses"));
    } else if (auto* b = button->getComponent<Button>(); b && !b->interactable) {
        log::warningf("click \"{}\": the button is not interactable", click.path);
    }
    pressAt(*at, out);
}

void PressRoute::adControl(const AdControlEvent& control, std::vector<InputEvent>& out) {
    const char* what = control.skip ? "ad skip" : "ad close";
    if (!ads_.showingFullScreen()) {
        log::warningf("{}: no full-screen ad shows", what);
        return;
    }
    AdRect r = fullScreenControlRect(ads_.screen());
    pressAt({r.x + r.width / 2, r.y + r.height / 2}, out);
    if (ads_.showingFullScreen()) log::warningf("{}: the ad's control is not ready yet", what);
}

void PressRoute::route(const InputEvent& event, std::vector<InputEvent>& out) {
    if (const auto* c = std::get_if<ClickEvent>(&event)) return click(*c, out);
    if (const auto* a = std::get_if<AdControlEvent>(&event)) return adControl(*a, out);
    if (gate_.pass(event, ads_, input_.screenWidth(), input_.screenHeight())) out.push_back(event);
}

} // namespace tg::app
