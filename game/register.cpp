#include "game/register.h"

#include "engine/core/class_desc.h"
#include "game/ads/ad_panels.h"
#include "game/ads/ads_manager.h"
#include "game/bike/bike_camera.h"
#include "game/bike/bike_classes.h"
#include "game/bike/bike_control.h"
#include "game/cameras/cam.h"
#include "game/cameras/camera_classes.h"
#include "game/hooks.h"
#include "game/level/gameplay_manger.h"
#include "game/sample/sample_components.h"
#include "game/track/checkpoint_controller.h"
#include "game/track/ho_move.h"
#include "game/track/knockout.h"
#include "game/track/positioning.h"
#include "game/track/race_classes.h"
#include "game/track/road_classes.h"
#include "game/track/track_classes.h"
#include "game/ui/menu_classes.h"
#include "game/ui/menu_handler.h"

namespace tg::game {

namespace {

void wireLevelHooks(GameHooks& h) {
    h.racePosition = [](GameObject& racemanager) -> std::optional<int> {
        if (auto* positioning = racemanager.getComponent<Positioning>()) return positioning->position;
        return std::nullopt;
    };
    h.knockoutCounterZero = [] { knockout::counter_zero(); };
    h.bikeShift = [] {
        if (BikeCamera* camera = BikeCamera::instance.get()) camera->BikeShift(true);
    };
    h.bikeSpeed = [](GameObject& bike) -> std::optional<float> {
        if (const BikeControl* control = bike.getComponent<BikeControl>()) return control->speed;
        return std::nullopt;
    };
    h.moverSpeed = [](GameObject& object) -> std::optional<float> {
        if (const hoMove* mover = object.getComponent<hoMove>()) return mover->speed;
        return std::nullopt;
    };
    h.setMoverSpeed = [](GameObject& object, float speed) {
        if (hoMove* mover = object.getComponent<hoMove>()) mover->ChangeSpeed(speed);
    };
    h.forgetCheckpoint = [] { CheckpointController::isCheckpoint = false; };
    h.finishCamera = [](bool requested) { cam::cam1Position = requested; };
    h.showRacePanelAds = [](Runtime& rt) {
        AdsManager* ads = AdsManager::Instance(rt);
        if (!ads) return;
        ads->GamePlay();
        ads->ShowBannerBottomRightLarge();
        ads->ShowBannerBottomLeft();
    };
    h.showRewardedVideo = [](Runtime& rt) {
        if (AdsManager* ads = AdsManager::Instance(rt)) ads->ShowRewarded();
    };
}

void wireTrackHooks(GameHooks& h) {
    h.checkpointRevivalPending = [] { return gameplay_manger::isCheck; };
    h.takeCheckpointRevival = [] { return std::exchange(gameplay_manger::isCheck, false); };
    h.showKnockoutNotice = [] {
        gameplay_manger* controller = gameplay_manger::instance.get();
        if (controller) controller->startRoutine("WaitAndPrint");
        return controller != nullptr;
    };
}

void wireBikeHooks(GameHooks& h) {
    h.menuControlChoice = [] { return Menu_Handler::chk; };
    // No bike carries police lights yet: the camera's toggle finds none.
    h.policeLights = [](GameObject&, bool) { return false; };
}

void wireMenuHooks(GameHooks& h) {
    h.takeReturnToLevelSelection = [] { return std::exchange(gameplay_manger::isManu, false); };
    h.showMenuBanners = [](Runtime& rt) {
        if (AdsManager* ads = AdsManager::Instance(rt)) {
            ads->ShowBannerTopLeft();
            ads->ShowBannerTopRight();
        }
    };
    h.showSplashInterstitial = [](Runtime& rt) {
        if (AdsManager* ads = AdsManager::Instance(rt)) ads->ShowSplashInterstitial();
    };
    h.showLoadingInterstitial = [](Runtime& rt) {
        if (AdsManager* ads = AdsManager::Instance(rt)) ads->ShowInterstitial();
    };
}

void wireCameraHooks(GameHooks& h) {
    h.stopChaseCamera = [](GameObject& camera) {
        if (BikeCamera* chase = camera.getComponent<BikeCamera>()) chase->setEnabled(false);
    };
}

void wireAdsHooks(GameHooks& h) {
    h.reviveLevel = [](Runtime&) {
        gameplay_manger* controller = gameplay_manger::instance.get();
        if (controller) controller->Restartfromfail();
        return controller != nullptr;
    };
}

} // namespace

void wireGameHooks() {
    GameHooks& h = gameHooks();
    wireLevelHooks(h);
    wireTrackHooks(h);
    wireBikeHooks(h);
    wireMenuHooks(h);
    wireCameraHooks(h);
    wireAdsHooks(h);
}

void registerGameClasses() {
    auto& r = ClassRegistry::global();
    r.add(Spinner::describe());
    r.add(Pulse::describe());
    r.add(ClickCounter::describe());
    registerTrackClasses();
    registerRaceClasses();
    registerRoadClasses();
    r.add(gameplay_manger::describe());
    r.add(CheckpointController::describe());
    registerCameraClasses();
    r.add(AdsManager::describe());
    r.add(AdsBannerss::describe());
    r.add(MediumbannerAdd::describe());
    r.add(GamePlayScri::describe());
    r.add(DemoScript::describe());
    registerMenuClasses();
    registerBikeClasses();
    wireGameHooks();
}

} // namespace tg::game
