/*
 * Owns the two networks and passes each frame's tick, drawing and presses to whichever of them
 * also implement AdSurface. Drawing goes banners then video, and presses go the other way, so the
 * topmost ad answers first.
 */
#include "engine/platform/ads_service.h"

#include "engine/platform/ads_stand_in.h"

namespace tg {

// The settings are copied, not moved, because the other arguments read settings.standIn and
// argument evaluation order is unspecified.
AdsService::AdsService(AdSettings settings)
    : AdsService(settings, std::make_unique<StandInBannerNetwork>(settings.standIn),
                 std::make_unique<StandInVideoNetwork>(settings.standIn)) {}

AdsService::AdsService(AdSettings settings, std::unique_ptr<BannerNetwork> banners,
                       std::unique_ptr<VideoNetwork> video)
    : settings_(std::move(settings)), banners_(std::move(banners)), video_(std::move(video)) {
    // These are non-owning views of the objects held above, found by a cast across to the second
    // base. A network without a surface gives null, and every use below tests for that.
    bannerSurface_ = dynamic_cast<AdSurface*>(banners_.get());
    videoSurface_ = dynamic_cast<AdSurface*>(video_.get());
}

AdsService::~AdsService() = default;

StandInBannerNetwork* AdsService::standInBanners() const {
    return dynamic_cast<StandInBannerNetwork*>(banners_.get());
}

StandInVideoNetwork* AdsService::standInVideo() const {
    return dynamic_cast<StandInVideoNetwork*>(video_.get());
}

void AdsService::tick(float realDt) {
    if (bannerSurface_) bannerSurface_->tick(realDt);
    if (videoSurface_) videoSurface_->tick(realDt);
}

void AdsService::drawOverlay(AdOverlay& out) const {
    if (bannerSurface_) bannerSurface_->draw(screen_, out);
    if (videoSurface_) videoSurface_->draw(screen_, out);
}

AdOverlay AdsService::overlay() const {
    AdOverlay out;
    drawOverlay(out);
    return out;
}

bool AdsService::press(Vec2 point) {
    // A press the video takes returns here and never reaches the banner network.
    if (videoSurface_ && videoSurface_->press(screen_, point)) return true;
    return bannerSurface_ && bannerSurface_->press(screen_, point);
}

bool AdsService::showingFullScreen() const {
    return (bannerSurface_ && bannerSurface_->showingFullScreen()) ||
           (videoSurface_ && videoSurface_->showingFullScreen());
}

} // namespace tg
