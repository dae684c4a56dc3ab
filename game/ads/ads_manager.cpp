/*
 * Runs the game's banner, interstitial and video ads through one shared manager. awake() settles
 * which manager that is, start() picks the ad units and creates nine hidden banners and two
 * interstitials, and the Show and Hide methods then work on the stored ids. The service is looked
 * up through ads() at each use, so without one these calls show nothing. Showing an interstitial
 * also requests the next one, and a finished rewarded video comes back through a callback that
 * asks a game hook to revive the level. onDestroy() releases what start() created.
 */
#include "game/ads/ads_manager.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/ads_service.h"
#include "game/hooks.h"

namespace tg::game {

// Answers from the cached _instance, or else searches the loaded scenes and adopts what it finds,
// including the keepOnLoad that awake() would do. The result is null when there is no manager, so
// callers must check it. While none exists each call searches again, but the warning is logged
// once.
AdsManager* AdsManager::Instance(Runtime& runtime) {
    if (AdsManager* m = _instance.get()) return m;
    if (AdsManager* found = runtime.findObjectOfType<AdsManager>()) {
        _instance = found;
        runtime.keepOnLoad(found->gameObject());
        return found;
    }
    if (!warnedNoManager_) {
        warnedNoManager_ = true;
        log::warning("AdsManager.Instance: no AdsManager in the loaded scenes, so no ads are shown "
                     "(put one on an object of the first scene)");
    }
    return nullptr;
}

// Null means the runtime has no service, and callers must test for it. The flag keeps the warning
// from repeating on each show or hide.
AdsService* AdsManager::ads() {
    AdsService* service = runtime().service<AdsService>();
    if (!service && !warnedNoService_) {
        warnedNoService_ = true;
        log::warning("AdsManager: the runtime has no AdsService, so no ads are shown (add one where the "
                     "runtime's services are set up)");
    }
    return service;
}

// There are three cases. With no shared manager yet, this one takes the place and survives scene
// loads. If another holds it, this object is destroyed. If Instance() already adopted this one
// before awake() ran, there is nothing left to do, since keepOnLoad was called there.
void AdsManager::awake() {
    if (!_instance) {
        _instance = this;
        runtime().keepOnLoad(gameObject());
    } else if (_instance.get() != this) {
        runtime().destroy(gameObject());
    }
    if (AdsService* s = ads()) s->banners().initialize(s->settings().applicationId);
}

void AdsManager::start() {
    // A manager that lost to the first one only waits for its object to go.
    if (_instance.get() != this) return;
    AdsService* s = ads();
    // Leaving here keeps createdAds_ false, so onDestroy() will not try to release ads that were
    // never created.
    if (!s) return;
    const AdSettings& settings = s->settings();
    BannerNetwork& net = s->banners();

    // Either switch is enough for test ads. All four corners then share one banner unit, and both
    // interstitials share one interstitial unit.
    if (isTest || settings.testMode) {
        bannerTopL = bannerTopR = bannerBottomL = bannerBottomR = net.testBannerUnit();
        interstitialID = SplashinterstitialID = net.testInterstitialUnit();
    } else {
        // The service's settings replace whatever unit ids the described fields held, so editing
        // those fields on the object has no effect on the ads created below. The large banner's
        // width and height are not replaced and do count.
        bannerTopL = settings.bannerTopL;
        bannerTopR = settings.bannerTopR;
        bannerBottomL = settings.bannerBottomL;
        bannerBottomR = settings.bannerBottomR;
        interstitialID = settings.interstitialID;
        SplashinterstitialID = settings.SplashinterstitialID;
    }
    // Taken from the settings in test mode too; there is no separate test id for video.
    gameId = settings.videoGameId;

    const AdSize large = AdSize::custom(largeBannerWidth, largeBannerHeight);
    // One row per banner: the member that receives its id, the ad unit, the size and the place.
    // The unit is a reference to the manager's own string, so the table must come after the ids
    // are chosen. Nine banners share four units; bannerTopL, for example, serves the smart banner
    // and both top-left sizes.
    const struct {
        BannerId AdsManager::*view;
        const std::string& unit;
        AdSize size;
        AdPosition position;
    } slots[] = {
        {&AdsManager::bannerViewSmart, bannerTopL, AdSize::smartBanner(), AdPosition::Top},
        {&AdsManager::bannerViewTopLeft, bannerTopL, AdSize::banner(), AdPosition::TopLeft},
        {&AdsManager::bannerViewTopRight, bannerTopR, AdSize::banner(), AdPosition::TopRight},
        {&AdsManager::bannerViewBottomLeft, bannerBottomL, AdSize::banner(), AdPosition::BottomLeft},
        {&AdsManager::bannerViewBottomRight, bannerBottomR, AdSize::banner(), AdPosition::BottomRight},
        {&AdsManager::bannerViewTopLeftLarge, bannerTopL, large, AdPosition::TopLeft},
        {&AdsManager::bannerViewTopRightLarge, bannerTopR, large, AdPosition::TopRight},
        {&AdsManager::bannerViewBottomLeftLarge, bannerBottomL, large, AdPosition::BottomLeft},
        {&AdsManager::bannerViewBottomRightLarge, bannerBottomR, large, AdPosition::BottomRight},
    };
    // Fetched now, kept out of sight until a screen asks for them.
    for (const auto& slot : slots) {
        // Creation has to come first because it yields the id that the load and hide calls need.
        // The id is stored through the row's member pointer, so the first row fills
        // bannerViewSmart, which ShowBannerSmart() later uses.
        BannerId view = net.createBanner(slot.unit, slot.size, slot.position);
        this->*slot.view = view;
        net.loadBanner(view, createAdRequest());
        net.hideBanner(view);
    }
    interstitial = net.createInterstitial(interstitialID);
    net.loadInterstitial(interstitial, createAdRequest());
    SplashInterstitial = net.createInterstitial(SplashinterstitialID);
    net.loadInterstitial(SplashInterstitial, createAdRequest());
    // Set only once the banners and interstitials exist; onDestroy() relies on it.
    createdAds_ = true;

    s->video().initialize(gameId, false);
    RequestInterstitial();
    RequestSplashInterstitial();
}

// A manager that lost to the shared one, or started without a service, created nothing and leaves
// at the first check. A banner added to the table in start() must be added to this list as well,
// or it is not destroyed here.
void AdsManager::onDestroy() {
    if (!createdAds_) return;
    // Asks the runtime directly instead of through ads(), so a service that is already gone at
    // teardown causes no warning.
    AdsService* s = runtime().service<AdsService>();
    if (!s) return;
    for (BannerId view : {bannerViewSmart, bannerViewTopLeft, bannerViewTopRight, bannerViewBottomLeft,
                          bannerViewBottomRight, bannerViewTopLeftLarge, bannerViewTopRightLarge,
                          bannerViewBottomLeftLarge, bannerViewBottomRightLarge})
        s->banners().destroyBanner(view);
    s->banners().destroyInterstitial(interstitial);
    s->banners().destroyInterstitial(SplashInterstitial);
}

// The id comes from start(), so the banner methods have a created banner to act on only after
// start() has run with a service.
void AdsManager::showBanner(BannerId banner) {
    if (AdsService* s = ads()) s->banners().showBanner(banner);
}

void AdsManager::hideBanner(BannerId banner) {
    if (AdsService* s = ads()) s->banners().hideBanner(banner);
}

// These methods take no arguments, so describe() can list them as ops and panels can pass them as
// member pointers. Each touches one banner only: showing the large top-left banner does not hide
// the normal one in the same corner.
void AdsManager::ShowBannerTopLeft() {
    showBanner(bannerViewTopLeft);
}
void AdsManager::ShowBannerTopRight() {
    showBanner(bannerViewTopRight);
}
void AdsManager::ShowBannerBottomLeft() {
    showBanner(bannerViewBottomLeft);
}
void AdsManager::ShowBannerBottomRight() {
    showBanner(bannerViewBottomRight);
}
void AdsManager::ShowBannerTopLeftLarge() {
    showBanner(bannerViewTopLeftLarge);
}
void AdsManager::ShowBannerTopRightLarge() {
    showBanner(bannerViewTopRightLarge);
}
void AdsManager::ShowBannerBottomLeftLarge() {
    showBanner(bannerViewBottomLeftLarge);
}
void AdsManager::ShowBannerBottomRightLarge() {
    showBanner(bannerViewBottomRightLarge);
}
void AdsManager::ShowBannerSmart() {
    showBanner(bannerViewSmart);
}
void AdsManager::HideBannerTopLeft() {
    hideBanner(bannerViewTopLeft);
}
void AdsManager::HideBannerTopRight() {
    hideBanner(bannerViewTopRight);
}
void AdsManager::HideBannerBottomLeft() {
    hideBanner(bannerViewBottomLeft);
}
void AdsManager::HideBannerBottomRight() {
    hideBanner(bannerViewBottomRight);
}
void AdsManager::HideBannerTopLeftLarge() {
    hideBanner(bannerViewTopLeftLarge);
}
void AdsManager::HideBannerTopRightLarge() {
    hideBanner(bannerViewTopRightLarge);
}
void AdsManager::HideBannerBottomLeftLarge() {
    hideBanner(bannerViewBottomLeftLarge);
}
void AdsManager::HideBannerBottomRightLarge() {
    hideBanner(bannerViewBottomRightLarge);
}
void AdsManager::HideBannerSmart() {
    hideBanner(bannerViewSmart);
}

// Loads into an existing interstitial id with a new request each time; it does not create the
// interstitial.
void AdsManager::loadInterstitial(InterstitialId ad) {
    if (AdsService* s = ads()) s->banners().loadInterstitial(ad, createAdRequest());
}

void AdsManager::RequestInterstitial() {
    loadInterstitial(interstitial);
}
void AdsManager::RequestSplashInterstitial() {
    loadInterstitial(SplashInterstitial);
}

// Shows the ad only if it has already loaded, then asks for a load in either case. After a show
// this fetches the next ad; when nothing was ready it tries again, so this call shows nothing but
// a later one may. The request pointer must belong to the same interstitial as the id, or the
// wrong one is refilled.
void AdsManager::showInterstitial(InterstitialId ad, void (AdsManager::*request)()) {
    AdsService* s = ads();
    if (!s) return;
    if (s->banners().isInterstitialLoaded(ad)) s->banners().showInterstitial(ad);
    (this->*request)();
}

void AdsManager::ShowInterstitial() {
    showInterstitial(interstitial, &AdsManager::RequestInterstitial);
}
void AdsManager::ShowSplashInterstitial() {
    showInterstitial(SplashInterstitial, &AdsManager::RequestSplashInterstitial);
}

void AdsManager::DestroyInterstitial() {
    if (AdsService* s = ads()) s->banners().destroyInterstitial(interstitial);
}

void AdsManager::DestroySplashInterstitial() {
    if (AdsService* s = ads()) s->banners().destroyInterstitial(SplashInterstitial);
}

// True also implies that a service exists, which is why GamePlay() and Exit() use ads() without a
// null check after it.
bool AdsManager::defaultVideoReady() {
    AdsService* s = ads();
    return s && s->video().isReady(kDefaultVideoPlacement);
}

void AdsManager::GamePlay() {
    // The video is preferred, with the interstitial as the fallback. The empty callback means that
    // watching this video earns nothing.
    if (defaultVideoReady())
        ads()->video().show(kDefaultVideoPlacement, {});
    else
        ShowInterstitial();
}

void AdsManager::Exit() {
    // Unlike GamePlay(), this has no fallback: when the video is not ready, nothing is shown.
    if (defaultVideoReady()) ads()->video().show(kDefaultVideoPlacement, {});
}

void AdsManager::ShowNetworkAd() {
    Exit();
}

void AdsManager::ShowRewarded() {
    AdsService* s = ads();
    // With no video ready the call ends silently, and no reward is given.
    if (!s || !s->video().isReady(kRewardedVideoPlacement)) return;
    // The result comes at a later frame; by then this manager may be gone.
    s->video().show(kRewardedVideoPlacement, [self = Ref<AdsManager>(this)](ShowResult result) {
        if (AdsManager* m = self.get()) m->RewardedVideoEvent(result);
    });
}

void AdsManager::RewardedVideoEvent(ShowResult result) {
    // Any other result gives no reward, so a video that did not finish never reaches the revive
    // hook.
    if (result != ShowResult::Finished) return;
    log::line("Rewarded Has Done!");
    // The hook may be unset, so it is tested before the call. An unset hook and one that returns
    // false end in the same warning.
    if (!gameHooks().reviveLevel || !gameHooks().reviveLevel(runtime()))
        log::warning("AdsManager: a rewarded video finished but no level controller is running to revive");
}

const ClassDesc& AdsManager::describe() {
    // The names are strings kept apart from the C++ identifiers, so renaming a member leaves its
    // described name unchanged. The classWide entries belong to the class and not to one object:
    // the shared manager and the flag for its missing-manager warning.
    static const ClassDesc d = ClassBuilder<AdsManager>("AdsManager")
                                   .field("bannerTopL", &AdsManager::bannerTopL)
                                   .field("bannerTopR", &AdsManager::bannerTopR)
                                   .field("bannerBottomL", &AdsManager::bannerBottomL)
                                   .field("bannerBottomR", &AdsManager::bannerBottomR)
                                   .field("interstitialID", &AdsManager::interstitialID)
                                   .field("gameId", &AdsManager::gameId)
                                   .field("SplashinterstitialID", &AdsManager::SplashinterstitialID)
                                   .field("largeBannerWidth", &AdsManager::largeBannerWidth)
                                   .field("largeBannerHeight", &AdsManager::largeBannerHeight)
                                   .field("isTest", &AdsManager::isTest)
                                   .op("ShowBannerTopLeft", &AdsManager::ShowBannerTopLeft)
                                   .op("ShowBannerTopRight", &AdsManager::ShowBannerTopRight)
                                   .op("ShowBannerBottomLeft", &AdsManager::ShowBannerBottomLeft)
                                   .op("ShowBannerBottomRight", &AdsManager::ShowBannerBottomRight)
                                   .op("ShowBannerTopLeftLarge", &AdsManager::ShowBannerTopLeftLarge)
                                   .op("ShowBannerTopRightLarge", &AdsManager::ShowBannerTopRightLarge)
                                   .op("ShowBannerBottomLeftLarge", &AdsManager::ShowBannerBottomLeftLarge)
                                   .op("ShowBannerBottomRightLarge", &AdsManager::ShowBannerBottomRightLarge)
                                   .op("ShowBannerSmart", &AdsManager::ShowBannerSmart)
                                   .op("HideBannerTopLeft", &AdsManager::HideBannerTopLeft)
                                   .op("HideBannerTopRight", &AdsManager::HideBannerTopRight)
                                   .op("HideBannerBottomLeft", &AdsManager::HideBannerBottomLeft)
                                   .op("HideBannerBottomRight", &AdsManager::HideBannerBottomRight)
                                   .op("HideBannerTopLeftLarge", &AdsManager::HideBannerTopLeftLarge)
                                   .op("HideBannerTopRightLarge", &AdsManager::HideBannerTopRightLarge)
                                   .op("HideBannerBottomLeftLarge", &AdsManager::HideBannerBottomLeftLarge)
                                   .op("HideBannerBottomRightLarge", &AdsManager::HideBannerBottomRightLarge)
                                   .op("HideBannerSmart", &AdsManager::HideBannerSmart)
                                   .op("RequestInterstitial", &AdsManager::RequestInterstitial)
                                   .op("RequestSplashInterstitial", &AdsManager::RequestSplashInterstitial)
                                   .op("ShowInterstitial", &AdsManager::ShowInterstitial)
                                   .op("ShowSplashInterstitial", &AdsManager::ShowSplashInterstitial)
                                   .op("DestroyInterstitial", &AdsManager::DestroyInterstitial)
                                   .op("DestroySplashInterstitial", &AdsManager::DestroySplashInterstitial)
                                   .op("GamePlay", &AdsManager::GamePlay)
                                   .op("Exit", &AdsManager::Exit)
                                   .op("ShowNetworkAd", &AdsManager::ShowNetworkAd)
                                   .op("ShowRewarded", &AdsManager::ShowRewarded)
                                   .classWide("_instance", &AdsManager::_instance)
                                   .classWide("warnedNoManager", &AdsManager::warnedNoManager_)
                                   .build();
    return d;
}

} // namespace tg::game
