#pragma once
// Every key the game keeps in the save store, and the few rules around them. No other file spells a key.
#include "engine/prefs/prefs_store.h"

#include <optional>
#include <string>
#include <string_view>

namespace tg::game::keys {

inline constexpr std::string_view kLevel = "level";                     // int: build index of the next level
inline constexpr std::string_view kCoins = "Coins";                     // int: coin balance, never negative
inline constexpr std::string_view kUBike1 = "UBike1";                   // int: 1 = second bike bought
inline constexpr std::string_view kUBike2 = "UBike2";                   // int: 1 = third bike bought
inline constexpr std::string_view kBike = "Bike";                       // int: chosen bike 1..3, 0 = none yet
inline constexpr std::string_view kMusicStatus = "MusicStatus";         // string: "ON" / "OFF"
inline constexpr std::string_view kSoundStatus = "SoundStatus";         // string: "ON" / "OFF"
inline constexpr std::string_view kSFX = "SFX";                         // int: 1 on, 0 off
inline constexpr std::string_view kBackgroundSound = "BackgroundSound"; // int: 1 on, 0 off
inline constexpr std::string_view kMusic = "music";                     // float: music volume, default 0.5
inline constexpr std::string_view kSound = "sound";                     // float: effects volume, default 0.5
inline constexpr std::string_view kIsGameOver = "isGameOver";           // int: 1 = end screen shows game over
// float: the 3D view's size, 0 = auto, else 0.25 … 1
inline constexpr std::string_view kRenderScale = "RenderScale";
// "BestTime1" … "BestTime20" (bestTimeKey): float, the level's fastest winning ride in seconds, from the
// start to the finish line; absent until the level is first won. Written only when a win beats it.
inline constexpr std::string_view kBestTimePrefix = "BestTime";

inline constexpr std::string_view kOn = "ON";
inline constexpr std::string_view kOff = "OFF";
inline constexpr std::string_view kUnlock = "unlock"; // a level's status once completed

// "level1Status" … "level20Status" for level n = 1 … 20.
std::string levelStatus(int level);
// The status key of a level scene: exactly "level1" … "level20"; any other name has none.
std::optional<std::string> statusKeyForScene(std::string_view sceneName);
// The level number of a scene named "level1" … "level20", or 0.
int levelNumberOfScene(std::string_view sceneName);
// "BestTime1" … "BestTime20" for level n = 1 … 20.
std::string bestTimeKey(int level);

} // namespace tg::game::keys

namespace tg::game {

// Coin changes are one read-modify-write of what the store's file holds, so two copies of the game on one
// store both count; the balance stops at the int's limit.
void addCoins(PrefsStore& store, int amount);
// Takes price coins when the balance holds at least that much; false (and nothing written) otherwise.
bool spendCoins(PrefsStore& store, int price);

// The best winning time of a level in seconds; empty when none is kept. An int or a number written as a
// string reads as the number it holds; anything else (a word, a negative or endless number) reads as none,
// with one warning line naming the store and the key, and is left as it is.
std::optional<float> bestTime(const PrefsStore& store, int level);
// Keeps seconds as the level's best time when it beats the one stored or none is stored; whether it did.
// A stored value that is not a time is never written over.
bool keepBestTime(PrefsStore& store, int level, float seconds);
// A race time as the player reads it, "0:41.27": minutes, seconds and hundredths.
std::string formatRaceTime(float seconds);

// What the player's sound settings leave audible. The two switches win over every volume a scene sets:
// a switch that is "OFF" stays silent from a scene's first frame to its last.
inline constexpr float kDefaultVolume = 0.5f; // the sliders' volume until they first move
// The volume a scene's music plays at: the music slider's stored "music", or 0 while "MusicStatus" is "OFF".
float musicVolume(const PrefsStore& store);
// The listener volume while nothing holds the scene silent: `open`, or 0 while "SoundStatus" is "OFF".
float listenerVolume(const PrefsStore& store, float open);

} // namespace tg::game
