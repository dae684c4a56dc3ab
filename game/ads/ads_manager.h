#pragma once
// The one place that talks to the ad networks. It lives on an object that survives scene loads and owns
// every banner view and both interstitials for the whole run; everyone else reaches it through Instance
// and asks for an ad at a fixed moment of the flow.
//
// Start-up: at construction the large banner size is 280 x 250. awake: the first manager becomes
// _instance and survives scene loads, a later one destroys its own object; both initialise the banner
// network. start (the surviving manager only): units are chosen (test units with isTest or the settings'
// test mode), the nine banner views are made, loaded and hidden (Smart, TopLeft, TopRight, BottomLeft,
// BottomRight, then the four large ones in that corner order), both interstitials are made and loaded, the
// video network is initialised (test mode off), and both interstitials are requested once more.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "engine/platform/ads_network.h"

#include <functional>
#include <string>

namespace tg {
class AdsService;
}

namespace tg::game {

// The video placement a revival plays.
inline constexpr std::string_view kRewardedVideoPlacement = "rewardedVideo";

class AdsManager : public Component {
public:
    static inline Ref<AdsManager> _instance; // the single manager of the run

    InterstitialId SplashInterstitial; // shown by the splash screen
    InterstitialId interstitial;       // the ordinary one
    BannerId bannerViewSmart;          // full width, top centre
    BannerId bannerViewTopLeft, bannerViewTopRight, bannerViewBottomLeft, bannerViewBottomRight;
    BannerId bannerViewTopLeftLarge, bannerViewTopRightLarge, bannerViewBottomLeftLarge,
        bannerViewBottomRightLarge;
    // Unit ids of the four corner slots (the smart banner uses bannerTopL); start sets them from the
    // ad settings, so a value in a scene file is overwritten.
    std::string bannerTopL, bannerTopR, bannerBottomL, bannerBottomR;
    std::string interstitialID;
    std::string gameId; // the game's id at the video network
    std::string SplashinterstitialID;
    int largeBannerWidth = 280;  // dp
    int largeBannerHeight = 250; // dp
    bool isTest = false;         // serve the banner network's test units

    // The manager of the run. With none yet, it looks for one in the loaded scenes, keeps it and marks its
    // object to survive scene loads. With none anywhere: nullptr and one warning line per run, so
    //   if (auto* ads = AdsManager::Instance(runtime())) ads->ShowRewarded();
    // does nothing.
    static AdsManager* Instance(Runtime& runtime);

    void awake() override;
    void start() override;
    void onDestroy() override;

    void ShowBannerTopLeft();
    void ShowBannerTopRight();
    void ShowBannerBottomLeft();
    void ShowBannerBottomRight();
    void ShowBannerTopLeftLarge();
    void ShowBannerTopRightLarge();
    void ShowBannerBottomLeftLarge();
    void ShowBannerBottomRightLarge();
    void ShowBannerSmart();
    void HideBannerTopLeft();
    void HideBannerTopRight();
    void HideBannerBottomLeft();
    void HideBannerBottomRight();
    void HideBannerTopLeftLarge();
    void HideBannerTopRightLarge();
    void HideBannerBottomLeftLarge();
    void HideBannerBottomRightLarge();
    void HideBannerSmart();

    void RequestInterstitial();
    void RequestSplashInterstitial();
    // Shows it when loaded; asks for a fresh one either way.
    void ShowInterstitial();
    void ShowSplashInterstitial();
    void DestroyInterstitial();
    void DestroySplashInterstitial();

    // The video network's default placement when ready, else ShowInterstitial.
    void GamePlay();
    // The default placement when ready; nothing otherwise.
    void Exit();
    void ShowNetworkAd();
    // "rewardedVideo" when ready, its result going to RewardedVideoEvent; nothing otherwise.
    void ShowRewarded();
    // Finished: logs "Rewarded Has Done!" and revives the level (Restartfromfail); other results: nothing.
    void RewardedVideoEvent(ShowResult result);
    // An empty request: no keywords, no test devices, no extras.
    AdRequest createAdRequest() const { return {}; }

    static const ClassDesc& describe();

private:
    AdsService* ads();
    void showBanner(BannerId banner);
    void hideBanner(BannerId banner);
    void loadInterstitial(InterstitialId ad);
    void showInterstitial(InterstitialId ad, void (AdsManager::*request)());
    bool defaultVideoReady();

    bool createdAds_ = false;
    bool warnedNoService_ = false;
    static inline bool warnedNoManager_ = false;
};

} // namespace tg::game
