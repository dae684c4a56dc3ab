/*
 * Fills the table of game hooks and enters the game's component classes in the global registry.
 * Through the hooks the level, track, bike, menu, camera and ads code call one another without
 * naming each other's classes. The lambdas capture nothing and look up the controller, camera or
 * component at the moment of the call, so they stay valid from one level to the next. Where the
 * thing asked for is absent, a hook gives an empty optional or false, or does nothing.
 * registerGameClasses() does both jobs, wiring the hooks last.
 */
#include "game/register.h"

#include "engine/core/class_desc.h"
#include "engine/core/runtime.h"
#include "game/ads/ad_panels.h"
#include "game/ads/ads_manager.h"
#include "game/audio/audio_classes.h"
#include "game/audio/sound_manager.h"
#include "game/autopilot/autopilot.h"
#include "game/bike/bike_camera.h"
#include "game/bike/bike_classes.h"
#include "game/bike/bike_control.h"
#include "game/cameras/cam.h"
#include "game/cameras/camera_classes.h"
#include "game/hooks.h"
#include "game/level/gameplay_manger.h"
#include "game/level/race_hint.h"
#include "game/sample/sample_components.h"
#include "game/track/checkpoint_controller.h"
#include "game/track/ho_move.h"
#include "game/track/knockout.h"
#include "game/track/positioning.h"
#include "game/track/race_classes.h"
#include "game/track/road_classes.h"
#include "game/track/road_spline.h"
#include "game/track/track_classes.h"
#include "game/ui/menu_classes.h"
#include "game/ui/menu_handler.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tg::game {

namespace {

// moverSpeed and setMoverSpeed belong together: the level controller tests only the first before
// it calls the second, so neither should be wired without the other.
void wireLevelHooks(GameHooks& h) {
    h.racePosition = [](GameObject& racemanager) -> std::optional<int> {
        if (auto* positioning = racemanager.getComponent<Positioning>()) return positioning->position;
        return std::nullopt;
    };
    // The count is the opponents plus the player, so 5 opponents make 6 racers.
    h.racerCount = [](GameObject& racemanager) -> std::optional<int> {
        if (auto* positioning = racemanager.getComponent<Positioning>())
            return positioning->totalOpponents + 1;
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
    // Reads and clears the request in one step, so a revival is used once;
    // checkpointRevivalPending only looks. The controller's awake() must have read isCheck before
    // this runs.
    h.takeCheckpointRevival = [] { return std::exchange(gameplay_manger::isCheck, false); };
    // The answer tells the caller whether a controller was there to show the notice.
    h.showKnockoutNotice = [] {
        gameplay_manger* controller = gameplay_manger::instance.get();
        if (controller) controller->startRoutine("WaitAndPrint");
        return controller != nullptr;
    };
    // Time stops here at once, where timeOut() leaves 0.2 s before it stops. The reason is noted
    // first and gives way to one already recorded. With isFailed set, timeOut() will not call
    // FailAds() for this ride either.
    h.failLevelAtOnce = [] {
        gameplay_manger* controller = gameplay_manger::instance.get();
        if (!controller) return false;
        controller->noteFailReason(FailReason::Crash);
        if (GameObject* panel = controller->fail_pnl.get()) panel->setActive(true);
        gameplay_manger::isFailed = true;
        if (GameObject* hud = controller->game_pnl.get()) hud->setActive(false);
        controller->runtime().setTimeScale(0);
        return true;
    };
    h.noteFailReason = [](FailReason why) {
        if (gameplay_manger* controller = gameplay_manger::instance.get()) controller->noteFailReason(why);
    };
    h.finishCrossed = [] { return gameplay_manger::isFinish; };
}

// The level's road, found once per scene (the walk over the scene is too dear for every frame).
RoadSpline* levelRoad(Runtime& rt) {
    static Ref<RoadSpline> cached;
    static int scene = -2;
    static std::string name;
    RoadSpline* road = cached.get();
    // The cached road is reused only while it still exists, its object is showing and both scene
    // index and name match. A search that found nothing is not remembered, so the next call
    // searches again and can find a road that appears later.
    if (road && scene == rt.sceneIndex() && name == rt.sceneName() && road->gameObject().showing())
        return road;
    road = Autopilot::findRoad(rt);
    cached = road;
    scene = rt.sceneIndex();
    name = rt.sceneName();
    return road;
}

void wireBikeHooks(GameHooks& h) {
    h.menuControlChoice = [] { return Menu_Handler::chk; };
    h.soundVolume = [] { return SoundManager::soundValue; };
    h.roadPoseNear = [](Runtime& rt, const Vec3& near) -> std::optional<RoadPose> {
        const RoadSpline* road = levelRoad(rt);
        if (!road) return std::nullopt;
        const RoadNearest n = road->nearestPoint(near);
        const RoadFrame f = road->frameAt(n.distance);
        // A road 8 wide gives 3, so a point 5.2 to the side is brought in to 3. The floor of 0
        // matters on a road narrower than 2, where std::clamp would otherwise get a lower bound
        // above its upper one.
        const float lanes = std::max(0.0f, road->shape.width / 2 - 1); // a metre clear of the edge
        RoadPose pose;
        pose.position = f.position + f.right * std::clamp(n.lateral, -lanes, lanes);
        // Heading is measured from +z towards +x: a road running along +z gives 0 degrees and one
        // along +x gives 90.
        const float heading = std::atan2(f.forward.x, f.forward.z) * kRad2Deg;
        // The clamp keeps a rounding error just past 1 from making asin return NaN. A forward.y of
        // 0.1 gives about -5.7 degrees, nose up on a climb.
        const float pitch = -std::asin(std::clamp(f.forward.y, -1.0f, 1.0f)) * kRad2Deg; // + dips the nose
        pose.rotation = quatFromEuler({pitch, heading, 0});
        return pose;
    };
}

void wireMenuHooks(GameHooks& h) {
    // Reading clears isManu, so one request to return to level selection is answered once.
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
    h.bikeFigures = [](GameObject& bike) -> std::optional<BikeFigures> {
        const BikeControl* control = bike.getComponent<BikeControl>();
        if (!control) return std::nullopt;
        const BikeSetting& s = control->bikeSetting;
        // The values are matched to BikeFigures by position, so their order here must follow the
        // order of its members.
        return BikeFigures{s.LimitForwardSpeed, s.bikePower, s.stiffness, s.maxSteerAngle, s.shiftReserve};
    };
}

void wireCameraHooks(GameHooks& h) {
    // Only the chase component is disabled; the camera object and its other components stay as
    // they are, so something else can move it.
    h.stopChaseCamera = [](GameObject& camera) {
        if (BikeCamera* chase = camera.getComponent<BikeCamera>()) chase->setEnabled(false);
    };
}

void wireAdsHooks(GameHooks& h) {
    // False means there was no controller to restart the level, so the caller can tell that
    // nothing was revived.
    h.reviveLevel = [](Runtime&) {
        gameplay_manger* controller = gameplay_manger::instance.get();
        if (controller) controller->Restartfromfail();
        return controller != nullptr;
    };
}

} // namespace

// Each group sets different hooks, so the order of these calls does not matter, and calling this
// again just assigns the same functions. Until it has run the hooks are unset, which is why
// callers such as catchUp() test a hook before using it.
void wireGameHooks() {
    GameHooks& h = gameHooks();
    wireLevelHooks(h);
    wireTrackHooks(h);
    wireBikeHooks(h);
    wireMenuHooks(h);
    wireCameraHooks(h);
    wireAdsHooks(h);
}

// Run this before a scene that uses these classes is loaded, as the registry knows them only from
// here on. A new component needs its describe() added here or in one of the group functions.
void registerGameClasses() {
    auto& r = ClassRegistry::global();
    r.add(Spinner::describe());
    r.add(Pulse::describe());
    r.add(ClickCounter::describe());
    registerTrackClasses();
    registerRaceClasses();
    registerRoadClasses();
    r.add(gameplay_manger::describe());
    r.add(HudHint::describe());
    r.add(RaceResults::describe());
    r.add(CheckpointController::describe());
    registerCameraClasses();
    r.add(AdsManager::describe());
    r.add(AdsBannerss::describe());
    r.add(MediumbannerAdd::describe());
    r.add(GamePlayScri::describe());
    r.add(DemoScript::describe());
    registerMenuClasses();
    registerBikeClasses();
    registerSoundClasses();
    wireGameHooks();
}

} // namespace tg::game
