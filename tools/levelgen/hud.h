#pragma once
// The level's canvas: the heads-up display (time, coins, place, speed, gear, boost, the pedals and lean
// buttons), the pause, failure, completion, revival, warning and video-offer panels with their buttons bound
// to the level controller, and the notices a level's own rules show.
#include "tools/levelgen/json_writer.h"

#include <string>

namespace tg::levelgen {

struct HudOptions {
    int level = 1;
    std::string bike = "Player Bike";   // carries the level controller and the bike controller
    std::string camera = "Main Camera"; // carries the chase camera
};

J makeCanvas(const HudOptions& options);

// Paths of the widgets other objects name.
namespace hud {
inline const char* kTime = "Canvas/game_pnl/Time";
inline const char* kCoins = "Canvas/game_pnl/Coins";
inline const char* kPlace = "Canvas/game_pnl/Place";
inline const char* kSpeed = "Canvas/game_pnl/Gauges/Speed";
inline const char* kGear = "Canvas/game_pnl/Gauges/Dial/Gear";
inline const char* kNeedle = "Canvas/game_pnl/Gauges/Dial/Needle";
inline const char* kBoostBar = "Canvas/game_pnl/Gauges/Boost meter/Fill";
inline const char* kBoostHint = "Canvas/game_pnl/Boost hint";
inline const char* kControls = "Canvas/game_pnl/Controls";
inline const char* kLean = "Canvas/game_pnl/Controls/Lean";
inline const char* kPolice = "Canvas/game_pnl/Police";
inline const char* kViewLabel = "Canvas/game_pnl/View/Label";
inline const char* kOpeningCount = "Canvas/game_pnl/Opening count";
// Level 4 only: the rider's health, lowered by each crash.
inline const char* kHealthBar = "Canvas/game_pnl/Health/Fill";
inline const char* kHealthValue = "Canvas/game_pnl/Health/Value";
} // namespace hud

} // namespace tg::levelgen
