/*
 * Keeps the single hook table that parts of the game call one another through, and can list the
 * entries still empty. Whoever fills a hook and whoever calls it both go through gameHooks(), so
 * they share one object for the whole run.
 */
#include "game/hooks.h"

#include <functional>

namespace tg::game {

// The table is built on the first call, so code that runs during static initialisation can use it
// too. The reference is writable, and an assignment replaces that hook for every later caller.
GameHooks& gameHooks() {
    static GameHooks hooks;
    return hooks;
}

std::vector<const char*> unsetGameHooks() {
    const GameHooks& h = gameHooks();
    std::vector<const char*> unset;
    // Generic because the hooks differ in signature; an empty std::function converts to false. The
    // names are string literals, so the returned pointers stay valid.
    auto check = [&](const auto& hook, const char* name) {
        if (!hook) unset.push_back(name);
    };
    check(h.racePosition, "racePosition");
    check(h.racerCount, "racerCount");
    check(h.knockoutCounterZero, "knockoutCounterZero");
    check(h.bikeShift, "bikeShift");
    check(h.bikeSpeed, "bikeSpeed");
    check(h.moverSpeed, "moverSpeed");
    check(h.setMoverSpeed, "setMoverSpeed");
    check(h.forgetCheckpoint, "forgetCheckpoint");
    check(h.finishCamera, "finishCamera");
    check(h.showRacePanelAds, "showRacePanelAds");
    check(h.showRewardedVideo, "showRewardedVideo");
    check(h.takeCheckpointRevival, "takeCheckpointRevival");
    check(h.checkpointRevivalPending, "checkpointRevivalPending");
    check(h.showKnockoutNotice, "showKnockoutNotice");
    check(h.failLevelAtOnce, "failLevelAtOnce");
    check(h.noteFailReason, "noteFailReason");
    check(h.finishCrossed, "finishCrossed");
    check(h.menuControlChoice, "menuControlChoice");
    check(h.roadPoseNear, "roadPoseNear");
    check(h.soundVolume, "soundVolume");
    check(h.takeReturnToLevelSelection, "takeReturnToLevelSelection");
    check(h.showMenuBanners, "showMenuBanners");
    check(h.showSplashInterstitial, "showSplashInterstitial");
    check(h.showLoadingInterstitial, "showLoadingInterstitial");
    check(h.bikeFigures, "bikeFigures");
    check(h.stopChaseCamera, "stopChaseCamera");
    check(h.reviveLevel, "reviveLevel");
    // Every hook is a std::function of the same size: a hook added above without a line here fails to build.
    static_assert(sizeof(GameHooks) == 27 * sizeof(std::function<void()>), "check the new hook here too");
    return unset;
}

} // namespace tg::game
