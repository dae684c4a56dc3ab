/*
 * Turns panels being enabled or disabled, and DemoScript's bindable calls, into calls on the
 * shared AdsManager. All of them go through callAds(), which asks for the manager each time, so
 * the components hold no state and do nothing when there is no manager.
 */
#include "game/ads/ad_panels.h"

#include "game/ads/ads_manager.h"

namespace tg::game {

namespace {
// The comma fold runs the member pointers from left to right on one manager: given
// ShowInterstitial and then a banner call, the interstitial goes first. A null Instance() skips
// the whole list.
template <typename... Ops> void callAds(Runtime& runtime, Ops... ops) {
    if (AdsManager* ads = AdsManager::Instance(runtime)) (((*ads).*ops)(), ...);
}
} // namespace

void AdsBannerss::onEnable() {
    callAds(runtime(), &AdsManager::ShowBannerBottomRight);
}
void AdsBannerss::onDisable() {
    callAds(runtime(), &AdsManager::HideBannerBottomRight);
}

const ClassDesc& AdsBannerss::describe() {
    static const ClassDesc d = ClassBuilder<AdsBannerss>("AdsBannerss").build();
    return d;
}

void MediumbannerAdd::onEnable() {
    callAds(runtime(), &AdsManager::ShowInterstitial, &AdsManager::ShowBannerBottomRightLarge,
            &AdsManager::ShowBannerBottomLeft);
}
void MediumbannerAdd::onDisable() {
    // Undoes only the two banners; the interstitial from onEnable() has no matching hide call.
    callAds(runtime(), &AdsManager::HideBannerBottomRightLarge, &AdsManager::HideBannerBottomLeft);
}

const ClassDesc& MediumbannerAdd::describe() {
    static const ClassDesc d = ClassBuilder<MediumbannerAdd>("MediumbannerAdd").build();
    return d;
}

void GamePlayScri::onDisable() {
    // The same pair that MediumbannerAdd shows, so this can hide banners another component turned
    // on.
    callAds(runtime(), &AdsManager::HideBannerBottomRightLarge, &AdsManager::HideBannerBottomLeft);
}

const ClassDesc& GamePlayScri::describe() {
    static const ClassDesc d = ClassBuilder<GamePlayScri>("GamePlayScri").build();
    return d;
}

void DemoScript::ShowInterstitial() {
    callAds(runtime(), &AdsManager::ShowInterstitial);
}
void DemoScript::ShowBanner() {
    callAds(runtime(), &AdsManager::ShowBannerTopLeft);
}
void DemoScript::ShowBannerLarge() {
    callAds(runtime(), &AdsManager::ShowBannerTopRightLarge);
}
void DemoScript::HideBanner() {
    callAds(runtime(), &AdsManager::HideBannerTopLeft);
}
void DemoScript::HideBannerLarge() {
    callAds(runtime(), &AdsManager::HideBannerTopRightLarge);
}

const ClassDesc& DemoScript::describe() {
    // A new button method also needs an op() line here to be part of the description.
    static const ClassDesc d = ClassBuilder<DemoScript>("DemoScript")
                                   .op("ShowInterstitial", &DemoScript::ShowInterstitial)
                                   .op("ShowBanner", &DemoScript::ShowBanner)
                                   .op("ShowBannerLarge", &DemoScript::ShowBannerLarge)
                                   .op("HideBanner", &DemoScript::HideBanner)
                                   .op("HideBannerLarge", &DemoScript::HideBannerLarge)
                                   .build();
    return d;
}

} // namespace tg::game
