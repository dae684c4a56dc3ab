#pragma once
// The ad networks as a runtime service: components reach them through runtime().service<AdsService>().
// It owns both networks (the desktop stand-ins unless a phone build hands in real ones) and ticks them with
// the real frame time at the start of every frame, so ads count down while the game's time scale is 0.
//
// The loop that draws the frame copies overlay() over the game's UI and sends every press to press()
// first; while showingFullScreen() the game behind should neither run its clock nor hear input.
#include "engine/core/service.h"
#include "engine/platform/ads_network.h"
#include "engine/platform/ads_overlay.h"
#include "engine/platform/ads_settings.h"

#include <memory>

namespace tg {

class StandInBannerNetwork;
class StandInVideoNetwork;

class AdsService : public Service {
public:
    // The desktop stand-ins, behaving as the settings' standIn block says.
    explicit AdsService(AdSettings settings = {});
    // Networks of the platform's own; either may also be an AdSurface (drawn, pressed and ticked here).
    AdsService(AdSettings settings, std::unique_ptr<BannerNetwork> banners,
               std::unique_ptr<VideoNetwork> video);
    ~AdsService() override;

    const AdSettings& settings() const { return settings_; }
    BannerNetwork& banners() { return *banners_; }
    VideoNetwork& video() { return *video_; }
    // The stand-ins, or nullptr when the network is a real one (tests look inside them).
    StandInBannerNetwork* standInBanners() const;
    StandInVideoNetwork* standInVideo() const;

    // The screen the overlay is laid out for; usually the window's drawable size, 1280 x 720 until set.
    void setScreenSize(int width, int height) { screen_ = {width, height}; }
    const AdScreen& screen() const { return screen_; }

    // Advances both networks by realDt (unscaled seconds); beginFrame calls it.
    void tick(float realDt);
    // Banners first, then the interstitial, then a video on top.
    AdOverlay overlay() const;
    void drawOverlay(AdOverlay& out) const;
    // A press at a screen point (pixels, top-left origin): true when an ad took it, topmost ad first.
    bool press(Vec2 point);
    // An interstitial or a video covers the screen.
    bool showingFullScreen() const;

    void beginFrame(Runtime&, float realDt) override { tick(realDt); }

private:
    AdSettings settings_;
    std::unique_ptr<BannerNetwork> banners_;
    std::unique_ptr<VideoNetwork> video_;
    AdSurface* bannerSurface_ = nullptr;
    AdSurface* videoSurface_ = nullptr;
    AdScreen screen_;
};

} // namespace tg
