#pragma once
// The two ad networks as the game sees them: one serves banners at fixed screen positions and
// interstitials, the other full-screen videos by placement with a result callback. A phone build puts a
// real network behind each interface; the desktop and the tests use the stand-ins (ads_stand_in.h), which
// never touch the network.
//
// Callbacks (an interstitial's close, a video's result) arrive on the main thread, from the network's tick
// at the start of a frame, never from inside the call that asked for the ad.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tg {

// A banner's size in density-independent points (dp; one dp is about 1/160 inch).
struct AdSize {
    int width = 320;    // dp; ignored for a smart banner, which takes the full screen width
    int height = 50;    // dp; a smart banner's height follows the screen height (32, 50 or 90)
    bool smart = false; // full-width banner

    // The standard banner, 320 x 50.
    static constexpr AdSize banner() { return {320, 50, false}; }
    // Full screen width, height by screen.
    static constexpr AdSize smartBanner() { return {0, 0, true}; }
    // Any other size, e.g. the large corner banner 280 x 250.
    static constexpr AdSize custom(int width, int height) { return {width, height, false}; }
    bool operator==(const AdSize&) const = default;
};

// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// What an ad is asked for with. The game always sends an empty one.
struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::string> testDevices;
    std::map<std::string, std::string> extras;
    bool empty() const { return keywords.empty() && testDevices.empty() && extras.empty(); }
};

// A banner view at its network; 0 names none. Calls with a destroyed or empty id do nothing.
struct BannerId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const BannerId&) const = default;
};

// An interstitial at its network; 0 names none. Calls with a destroyed or empty id do nothing.
struct InterstitialId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const InterstitialId&) const = default;
};

// Banners and interstitials.
class BannerNetwork {
public:
    virtual ~BannerNetwork() = default;
    // Once at start-up; the application id is the same in test and production builds.
    virtual void initialize(std::string_view applicationId) = 0;
    // The network's own test units: they always serve test ads.
    virtual std::string testBannerUnit() const = 0;
    virtual std::string testInterstitialUnit() const = 0;

    // A banner view, visible until hidden; it shows an ad only once a load has filled.
    virtual BannerId createBanner(std::string_view unitId, AdSize size, AdPosition position) = 0;
    virtual void loadBanner(BannerId banner, const AdRequest& request) = 0;
    // Showing a shown banner or hiding a hidden one changes nothing.
    virtual void showBanner(BannerId banner) = 0;
    virtual void hideBanner(BannerId banner) = 0;
    virtual void destroyBanner(BannerId banner) = 0;

    virtual InterstitialId createInterstitial(std::string_view unitId) = 0;
    // A new load drops what was loaded before; the ad is ready once isInterstitialLoaded says so.
    virtual void loadInterstitial(InterstitialId interstitial, const AdRequest& request) = 0;
    virtual bool isInterstitialLoaded(InterstitialId interstitial) const = 0;
    // Full screen over the game; does nothing unless loaded. A shown ad is used up: load again for the next.
    virtual void showInterstitial(InterstitialId interstitial) = 0;
    virtual void destroyInterstitial(InterstitialId interstitial) = 0;
    // Called when the player closes the interstitial.
    virtual void setInterstitialClosed(InterstitialId interstitial, std::function<void()> onClosed) = 0;
};

// How a full-screen video ended.
enum class ShowResult { Failed, Skipped, Finished };

// The placement a network shows when the game names none in particular.
inline constexpr std::string_view kDefaultVideoPlacement = "video";

// Full-screen videos by placement ("video", "rewardedVideo" ...).
class VideoNetwork {
public:
    virtual ~VideoNetwork() = default;
    // Once at start-up; placements get ready some time after.
    virtual void initialize(std::string_view gameId, bool testMode) = 0;
    virtual bool isInitialized() const = 0;
    virtual bool isReady(std::string_view placement) const = 0;
    // Plays the placement full screen; onResult (may be empty) hears how it ended. A placement that is not
    // ready ends at once as Failed.
    virtual void show(std::string_view placement, std::function<void(ShowResult)> onResult) = 0;
};

} // namespace tg
