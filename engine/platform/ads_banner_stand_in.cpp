/*
 * Imitates a banner and full-screen ad network by drawing test ads and timing their loads itself.
 * An id is a slot number plus one in a list that never shrinks, so destroyed ads keep their slot
 * and no id is used twice. Loads only start a countdown; tick() has to run for them to finish and
 * for close handlers to be called. draw() and press() apply the same visibility and timing
 * conditions, so what takes a press is what is on screen.
 */
#include "engine/platform/ads_stand_in.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tg {

namespace {
const Color kBanner{1, 0.8f, 0.25f, 0.95f};
const Color kBannerText{0.1f, 0.08f, 0.05f, 1};

// Rounds up so the count shows 1 until the time is really over: 4.2 seconds left reads as 5, and
// negative time is held at 0.
std::string secondsLeft(std::string_view what, float seconds) {
    return fmt::format("{} in {}", what, static_cast<int>(std::ceil(std::max(0.0f, seconds))));
}
} // namespace

void StandInBannerNetwork::initialize(std::string_view applicationId) {
    applicationId_ = applicationId;
}

// Id 1 is slot 0, so an empty id must be turned away before the subtraction. The pointer goes into
// the vector and holds only until the next createBanner, which may move the elements.
StandInBannerNetwork::Banner* StandInBannerNetwork::liveBanner(BannerId id) {
    if (!id || id.value > banners_.size()) return nullptr;
    Banner& b = banners_[id.value - 1];
    return b.destroyed ? nullptr : &b;
}

StandInBannerNetwork::Interstitial* StandInBannerNetwork::liveInterstitial(InterstitialId id) {
    if (!id || id.value > interstitials_.size()) return nullptr;
    Interstitial& i = interstitials_[id.value - 1];
    return i.destroyed ? nullptr : &i;
}

const StandInBannerNetwork::Interstitial* StandInBannerNetwork::liveInterstitial(InterstitialId id) const {
    return const_cast<StandInBannerNetwork*>(this)->liveInterstitial(id);
}

// Unlike liveBanner, this also returns destroyed banners, so their record can still be read.
const StandInBannerNetwork::Banner* StandInBannerNetwork::banner(BannerId id) const {
    return id && id.value <= banners_.size() ? &banners_[id.value - 1] : nullptr;
}

const StandInBannerNetwork::Interstitial* StandInBannerNetwork::interstitial(InterstitialId id) const {
    return id && id.value <= interstitials_.size() ? &interstitials_[id.value - 1] : nullptr;
}

BannerId StandInBannerNetwork::createBanner(std::string_view unitId, AdSize size, AdPosition position) {
    Banner b;
    b.unitId = unitId;
    b.size = size;
    b.position = position;
    banners_.push_back(std::move(b));
    return {static_cast<uint32_t>(banners_.size())};
}

void StandInBannerNetwork::loadBanner(BannerId id, const AdRequest&) {
    if (Banner* b = liveBanner(id)) {
        ++b->loads;
        // loaded is left as it was, so a banner already on screen stays there during a reload;
        // asking again restarts the countdown.
        b->loadLeft = settings_.loadDelaySeconds;
    }
}

void StandInBannerNetwork::showBanner(BannerId id) {
    if (Banner* b = liveBanner(id)) b->visible = true;
}

void StandInBannerNetwork::hideBanner(BannerId id) {
    if (Banner* b = liveBanner(id)) b->visible = false;
}

void StandInBannerNetwork::destroyBanner(BannerId id) {
    if (Banner* b = liveBanner(id)) {
        b->destroyed = true;
        b->visible = false;
    }
}

InterstitialId StandInBannerNetwork::createInterstitial(std::string_view unitId) {
    Interstitial i;
    i.unitId = unitId;
    interstitials_.push_back(std::move(i));
    return {static_cast<uint32_t>(interstitials_.size())};
}

void StandInBannerNetwork::loadInterstitial(InterstitialId id, const AdRequest&) {
    if (Interstitial* i = liveInterstitial(id)) {
        ++i->loads;
        // An interstitial being reloaded cannot be shown until the new load has been filled,
        // unlike a banner.
        i->loaded = false;
        i->loadLeft = settings_.loadDelaySeconds;
    }
}

bool StandInBannerNetwork::isInterstitialLoaded(InterstitialId id) const {
    const Interstitial* i = liveInterstitial(id);
    return i && i->loaded;
}

void StandInBannerNetwork::showInterstitial(InterstitialId id) {
    Interstitial* i = liveInterstitial(id);
    // Only one interstitial is up at a time, and a request that comes too early is dropped, not
    // queued. Showing uses up the load, so the next show needs another loadInterstitial.
    if (!i || !i->loaded || showing_) return;
    i->loaded = false;
    ++i->shows;
    showing_ = id;
    shownFor_ = 0;
}

void StandInBannerNetwork::destroyInterstitial(InterstitialId id) {
    Interstitial* i = liveInterstitial(id);
    if (!i) return;
    i->destroyed = true;
    i->loaded = false;
    i->loadLeft = -1;
    i->onClosed = {};
    // Taking the ad down this way queues no close handler. One already queued by press() is a copy
    // and still runs on the next tick.
    if (showing_ == id) showing_.reset();
}

void StandInBannerNetwork::setInterstitialClosed(InterstitialId id, std::function<void()> onClosed) {
    if (Interstitial* i = liveInterstitial(id)) i->onClosed = std::move(onClosed);
}

void StandInBannerNetwork::tick(float realDt) {
    for (Banner& b : banners_) {
        // A negative loadLeft means no load is pending. With a delay of 0.5 and ticks of 0.2 it
        // goes 0.3, 0.1, −0.1 and finishes on the third tick; a delay of 0 finishes on the next
        // one.
        if (b.destroyed || b.loadLeft < 0) continue;
        b.loadLeft -= realDt;
        if (b.loadLeft <= 0) {
            b.loadLeft = -1;
            b.loaded = settings_.fill(b.unitId);
        }
    }
    for (Interstitial& i : interstitials_) {
        if (i.destroyed || i.loadLeft < 0) continue;
        i.loadLeft -= realDt;
        if (i.loadLeft <= 0) {
            i.loadLeft = -1;
            i.loaded = settings_.fill(i.unitId);
        }
    }
    // Counted before the handlers run, so an interstitial that a handler shows starts from zero
    // and is not charged for this tick.
    if (showing_) shownFor_ += realDt;
    // Handlers may load or show again; they run on a list of their own.
    auto due = std::move(due_);
    // A moved-from vector has no promised content, so it is emptied explicitly before handlers can
    // lead to new entries.
    due_.clear();
    for (auto& onClosed : due)
        if (onClosed) onClosed();
}

void StandInBannerNetwork::draw(const AdScreen& screen, AdOverlay& out) const {
    float dp = screen.pixelsPerDp();
    for (const Banner& b : banners_) {
        if (b.destroyed || !b.visible || !b.loaded) continue;
        AdRect r = bannerRect(screen, b.size, b.position);
        // Text takes 30% of the box height but at most 14 dp: at 2 pixels per dp a box 100 high
        // would give 30 and is held to 28.
        out.box(r, kBanner);
        out.label("TEST AD\n" + b.unitId, r, std::min(r.height * 0.3f, 14 * dp), kBannerText);
    }
    if (showing_) {
        // The slot needs no check: only a live ad becomes showing_, and destroying it resets
        // showing_.
        const Interstitial& i = interstitials_[showing_->value - 1];
        float left = settings_.interstitialCloseAfterSeconds - shownFor_;
        drawFullScreenAd(screen, {i.unitId, "Close", left <= 0, secondsLeft("Close", left), "", -1}, out);
    }
}

bool StandInBannerNetwork::press(const AdScreen& screen, Vec2 point) {
    if (showing_) {
        bool ready = shownFor_ >= settings_.interstitialCloseAfterSeconds;
        if (ready && fullScreenControlRect(screen).contains(point)) {
            // The handler is queued as a copy and runs in tick(), not inside the press. While the
            // ad is up every press is swallowed, whether or not it closes anything.
            due_.push_back(interstitials_[showing_->value - 1].onClosed);
            showing_.reset();
        }
        return true;
    }
    // A test banner opens nothing, but a press on it is still the banner's, as on a phone.
    return std::any_of(banners_.begin(), banners_.end(), [&](const Banner& b) {
        return !b.destroyed && b.visible && b.loaded &&
               bannerRect(screen, b.size, b.position).contains(point);
    });
}

} // namespace tg
