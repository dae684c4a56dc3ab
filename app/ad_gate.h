#pragma once
// What stands between the device and the game while ads are up. Presses go to the ads first; while a
// full-screen ad shows, the game hears nothing new from the device and its clock holds.
#include "engine/input/input.h"

#include <set>
#include <string>

namespace tg {
class AdsService;
class Runtime;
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

} // namespace tg::app
