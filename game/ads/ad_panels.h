#pragma once
// Small components that tie banners to a user-interface panel: put on the panel, they show their banners
// while it shows and hide them when it goes (which includes its scene being unloaded). DemoScript gives
// buttons a few manager calls to bind to.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"

namespace tg::game {

// The bottom-right banner while the panel shows.
class AdsBannerss : public Component {
public:
    void onEnable() override;
    void onDisable() override;
    static const ClassDesc& describe();
};

// An interstitial when the panel opens, and the large bottom-right and the bottom-left banners while it
// shows.
class MediumbannerAdd : public Component {
public:
    void onEnable() override;
    void onDisable() override;
    static const ClassDesc& describe();
};

// Hides the large bottom-right and the bottom-left banners when the panel goes; shows nothing itself.
class GamePlayScri : public Component {
public:
    void onDisable() override;
    static const ClassDesc& describe();
};

// Button bindings for trying the ads out.
class DemoScript : public Component {
public:
    void ShowInterstitial();
    void ShowBanner();      // the top-left banner
    void ShowBannerLarge(); // the large top-right banner
    void HideBanner();      // the top-left banner
    void HideBannerLarge(); // the large top-right banner
    static const ClassDesc& describe();
};

} // namespace tg::game
