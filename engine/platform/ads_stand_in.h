#pragma once
// Desktop stand-ins for the two ad networks. They never touch the network: loads fill (or not) after the
// settings' delay, and the ads they show are plainly marked test ads. Banners are labelled boxes at their
// slots ("TEST AD" and the unit id); an interstitial or a video covers the screen with a countdown and a
// close or skip control in the top-right corner. A video that plays to the end is Finished, one whose skip
// is pressed is Skipped. Every press while a full-screen ad shows belongs to the ad.
//
// Time is real (unscaled) seconds given to tick, so ads go on while the game behind them is paused.
#include "engine/platform/ads_network.h"
#include "engine/platform/ads_overlay.h"
#include "engine/platform/ads_settings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tg {

class StandInBannerNetwork : public BannerNetwork, public AdSurface {
public:
    // What a banner is doing, for tests and the state dump.
    struct Banner {
        std::string unitId;
        AdSize size;
        AdPosition position = AdPosition::Top;
        bool visible = true; // shown (it draws only once loaded)
        bool loaded = false; // a load filled
        float loadLeft = -1; // seconds until the pending load answers; negative: none pending
        int loads = 0;       // load requests so far
        bool destroyed = false;
    };
    struct Interstitial {
        std::string unitId;
        bool loaded = false;
        float loadLeft = -1;
        int loads = 0;
        int shows = 0;
        bool destroyed = false;
        std::function<void()> onClosed;
    };

    explicit StandInBannerNetwork(AdStandInSettings settings = {}) : settings_(std::move(settings)) {}

    void initialize(std::string_view applicationId) override;
    std::string testBannerUnit() const override { return "twistgrip-test-banner"; }
    std::string testInterstitialUnit() const override { return "twistgrip-test-interstitial"; }
    BannerId createBanner(std::string_view unitId, AdSize size, AdPosition position) override;
    void loadBanner(BannerId banner, const AdRequest& request) override;
    void showBanner(BannerId banner) override;
    void hideBanner(BannerId banner) override;
    void destroyBanner(BannerId banner) override;
    InterstitialId createInterstitial(std::string_view unitId) override;
    void loadInterstitial(InterstitialId interstitial, const AdRequest& request) override;
    bool isInterstitialLoaded(InterstitialId interstitial) const override;
    void showInterstitial(InterstitialId interstitial) override;
    void destroyInterstitial(InterstitialId interstitial) override;
    void setInterstitialClosed(InterstitialId interstitial, std::function<void()> onClosed) override;

    void tick(float realDt) override;
    void draw(const AdScreen& screen, AdOverlay& out) const override;
    bool press(const AdScreen& screen, Vec2 point) override;
    bool showingFullScreen() const override { return showing_.has_value(); }

    // The application id given to initialize ("" before).
    const std::string& applicationId() const { return applicationId_; }
    // A banner or interstitial by id (destroyed ones stay readable); nullptr for an id never given out.
    const Banner* banner(BannerId id) const;
    const Interstitial* interstitial(InterstitialId id) const;
    // Every banner in the order created.
    size_t bannerCount() const { return banners_.size(); }
    // The interstitial on the screen, if any.
    std::optional<InterstitialId> showingInterstitial() const { return showing_; }

private:
    Banner* liveBanner(BannerId id);
    Interstitial* liveInterstitial(InterstitialId id);
    const Interstitial* liveInterstitial(InterstitialId id) const;

    AdStandInSettings settings_;
    std::string applicationId_;
    std::vector<Banner> banners_;             // id value - 1
    std::vector<Interstitial> interstitials_; // id value - 1
    std::optional<InterstitialId> showing_;
    float shownFor_ = 0;                     // seconds the showing interstitial has been up
    std::vector<std::function<void()>> due_; // close events for the next tick
};

class StandInVideoNetwork : public VideoNetwork, public AdSurface {
public:
    explicit StandInVideoNetwork(AdStandInSettings settings = {}) : settings_(std::move(settings)) {}

    void initialize(std::string_view gameId, bool testMode) override;
    bool isInitialized() const override { return initialized_; }
    bool isReady(std::string_view placement) const override;
    void show(std::string_view placement, std::function<void(ShowResult)> onResult) override;

    void tick(float realDt) override;
    void draw(const AdScreen& screen, AdOverlay& out) const override;
    bool press(const AdScreen& screen, Vec2 point) override;
    bool showingFullScreen() const override { return playing_.has_value(); }

    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    // The placement playing now, if any.
    std::optional<std::string> playing() const;
    // Videos started so far.
    int shows() const { return shows_; }

private:
    struct Playing {
        std::string placement;
        float elapsed = 0;
        std::function<void(ShowResult)> onResult;
    };
    void end(ShowResult result);

    AdStandInSettings settings_;
    bool initialized_ = false;
    bool testMode_ = false;
    std::string gameId_;
    double clock_ = 0;                                  // real seconds since construction
    double readyAt_ = 0;                                // placements not shown yet are ready from then on
    std::map<std::string, double, std::less<>> refill_; // a shown placement is ready again from then on
    std::optional<Playing> playing_;
    std::vector<std::pair<std::function<void(ShowResult)>, ShowResult>> due_; // results for the next tick
    int shows_ = 0;
};

} // namespace tg
