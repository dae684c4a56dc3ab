#pragma once
// Where one part of the game reaches another. A folder under game/ includes its own headers, game/progress
// (the store keys everyone shares) and this table, never another folder's headers: when the level controller
// needs the bike's speed, or the ads need the level controller, the call goes through a hook here. Every hook
// is filled once, in game/register.cpp, by code that may see both sides; a test checks that none is left
// empty. Tests of one part replace the hooks they need with fakes and put the game's own back with
// wireGameHooks().
#include "engine/core/math.h"

#include <functional>
#include <optional>
#include <vector>

namespace tg {
class GameObject;
class Runtime;
} // namespace tg

namespace tg::game {

// A place on the level's road: on its surface, facing along it, upright.
struct RoadPose {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
};

// A bike's drive settings as the garage compares them.
struct BikeFigures {
    float topSpeed = 0;     // shown speed (km/h) at which the drive stops pushing
    float power = 0;        // engine torque factor without boost
    float grip = 0;         // tyre friction stiffness
    float steerAngle = 0;   // degrees of full lock
    float boostSeconds = 0; // seconds of boost a full reserve gives
};

// Why a race was lost, as the failure panel tells it.
enum class FailReason {
    None,
    TimeOut,      // the clock ran out
    KnockedOut,   // last through a knock-out gate
    Train,        // hit by the train
    Traffic,      // hit the traffic
    Crash,        // the rider came off
    Place,        // finished behind the winner
    BeatenToArch, // a rider went through the first-arrival arch first
    OffTrack,     // rode into a lake or a gorge and was not revived
    OutOfFuel,    // the fuel countdown ran out
};

struct GameHooks {
    // --- the level controller asks ---
    // The player's race position from the race-position component on this object; empty when it has none.
    std::function<std::optional<int>(GameObject& racemanager)> racePosition;
    // Riders in the race on this object's race-position component, the player included; empty when it has
    // none.
    std::function<std::optional<int>(GameObject& racemanager)> racerCount;
    // Zeroes the knockout race's lap counters.
    std::function<void()> knockoutCounterZero;
    // The chase camera's boost request (a booster was touched).
    std::function<void()> bikeShift;
    // The speed shown to the player of the bike on this object; empty when it carries no bike controller.
    std::function<std::optional<float>(GameObject& bike)> bikeSpeed;
    // The path speed of the mover on this object; empty when it carries none.
    std::function<std::optional<float>(GameObject& mover)> moverSpeed;
    // Sets the path speed of the mover on this object (nothing when it carries none).
    std::function<void(GameObject& mover, float speed)> setMoverSpeed;
    // Forgets the checkpoint reached, so the next revival starts from the level's start.
    std::function<void()> forgetCheckpoint;
    // Sends the finish camera on its way to the finish view (true), or clears that request as a level
    // starts (false).
    std::function<void(bool requested)> finishCamera;
    // Ad moments of a level: the race panels (pause, failure, completion) and the rewarded video.
    std::function<void(Runtime&)> showRacePanelAds;
    std::function<void(Runtime&)> showRewardedVideo;

    // --- the track asks ---
    // True once when a revival is placing the player at the saved checkpoint; clears the request.
    std::function<bool()> takeCheckpointRevival;
    // True while a revival is waiting to place the player at the saved checkpoint.
    std::function<bool()> checkpointRevivalPending;
    // An opponent was knocked out: the level controller shows its notice. False when no level is running.
    std::function<bool()> showKnockoutNotice;
    // A hazard fails the level at once: failure panel shown, HUD hidden, time stopped, with no ad and no
    // wait. False when no level controller is running.
    std::function<bool()> failLevelAtOnce;
    // Tells the running level why the race is being lost, for its failure panel (the first reason of a ride
    // stands). Nothing when no level controller is running.
    std::function<void(FailReason)> noteFailReason;
    // True once the player has crossed the finish line with time left (cleared when a level starts).
    std::function<bool()> finishCrossed;

    // --- the bike asks ---
    // The menu's class-wide control choice: 0 before the menu ever showed, 1 tilt, 2 or 3 touch.
    std::function<int()> menuControlChoice;
    // The level's road at the place nearest `near` (kept within its lanes), facing the way it runs; empty
    // when the scene has no road.
    std::function<std::optional<RoadPose>(Runtime&, const Vec3& near)> roadPoseNear;
    // The player's sound volume (0 … 1, the sound slider's): the bike's own sounds, which it sets every
    // step, and the completion panel's count play at this share.
    std::function<float()> soundVolume;

    // --- the menus ask ---
    // True once after a level went back to the menu's level selection; clears the request.
    std::function<bool()> takeReturnToLevelSelection;
    std::function<void(Runtime&)> showMenuBanners;
    std::function<void(Runtime&)> showSplashInterstitial;
    std::function<void(Runtime&)> showLoadingInterstitial;
    // The drive settings of the bike controller on this object, shown or not; empty when it carries none.
    std::function<std::optional<BikeFigures>(GameObject& bike)> bikeFigures;

    // --- the cameras ask ---
    // Switches off the chase camera on this camera object, so another camera move can take it.
    std::function<void(GameObject& camera)> stopChaseCamera;

    // --- the ads ask ---
    // Revives the running level after a rewarded video; false when no level controller is running.
    std::function<bool(Runtime&)> reviveLevel;
};

// The program's one hook table.
GameHooks& gameHooks();

// Fills every hook with the game's own crossings (done by registerGameClasses too).
void wireGameHooks();

// Names of the hooks left empty (for the every-hook-set test and for start-up).
std::vector<const char*> unsetGameHooks();

} // namespace tg::game
