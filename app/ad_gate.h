#pragma once
// What stands between the device and the game while ads are up. Presses go to the ads first; while a
// full-screen ad shows, the game hears nothing new from the device and its clock holds.
#include "engine/core/service.h"
#include "engine/input/input.h"

#include <set>
#include <string>

namespace tg {
class AdsService;
class InputState;
class Runtime;
class UiService;
} // namespace tg

namespace tg::app {

// Decides, event by event, whether a device event reaches the game. A touch that goes down on an ad
// belongs to the ad until it lifts. While a full-screen ad shows, only releases of keys and fingers the
// game saw go down get through, so nothing stays held behind the ad.
class AdInputGate {
public:
    // True when the game should get the event. screenWidth / screenHeight: the drawable in pixels, which
    // the ads are laid out for.
    bool pass(const InputEvent& event, AdsService& ads, int screenWidth, int screenHeight);

private:
    std::set<std::string> heldKeys_; // down as the game saw it
    std::set<int> gameFingers_;      // down on the game
    std::set<int> adFingers_;        // went down on an ad
};

// Stops the game's clock while a full-screen ad shows and gives it back after. The game's own time scale is
// kept: one it sets while the ad is up (a reward that resumes play) is the one restored.
class AdClockHold {
public:
    // Once a frame, before Runtime::frame.
    void update(Runtime& runtime, bool fullScreenAd);
    bool holding() const { return holding_; }

private:
    bool holding_ = false;
    float kept_ = 1;
};

// The way every press takes, from the device or from a replay, headless and windowed alike. A replayed
// click becomes a finger's press and release on the button's centre, and an "ad close" or "ad skip" one on
// the full-screen ad's control, so whatever shows on top takes them as it would from a player; then every
// event goes through the ad gate. A click that some other thing takes logs one line naming it.
//
// As a service it holds the game's clock while a full-screen ad shows: add it after the ads' service.
class PressRoute : public Service {
public:
    PressRoute(Runtime& runtime, InputState& input, UiService& ui, AdsService& ads)
        : runtime_(runtime), input_(input), ui_(ui), ads_(ads) {}
    // The events the game gets for this one (InputService's route).
    void route(const InputEvent& event, std::vector<InputEvent>& out);
    void beginFrame(Runtime&, float) override { clockHold_.update(runtime_, adsShowingFullScreen()); }

private:
    bool adsShowingFullScreen() const;
    void pressAt(Vec2 pixel, std::vector<InputEvent>& out);
    void click(const ClickEvent& click, std::vector<InputEvent>& out);
    void adControl(const AdControlEvent& control, std::vector<InputEvent>& out);
    bool adDrawnAt(Vec2 pixel) const;

    Runtime& runtime_;
    InputState& input_;
    UiService& ui_;
    AdsService& ads_;
    AdInputGate gate_;
    AdClockHold clockHold_;
};

} // namespace tg::app
