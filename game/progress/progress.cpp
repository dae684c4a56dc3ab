/*
 * Turns the save store's raw values into the game's terms: level numbers and keys from scene
 * names, coin changes, best times and volumes. Reading and keeping a best time share one path:
 * storedTime() fetches the value, asTime() judges it, and bestTime() and keepBestTime() act on the
 * outcome. Nothing is cached here, so each call sees what the store holds at that moment.
 */
#include "game/progress/progress.h"

#include "engine/core/log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace tg::game::keys {

std::string levelStatus(int level) {
    return "level" + std::to_string(level) + "Status";
}

// "level12" leaves the digits "12" and gives 12. "level1a" gives 0 because parsing stops before
// the end, and "level21" gives 0 because it is out of range.
int levelNumberOfScene(std::string_view name) {
    constexpr std::string_view prefix = "level";
    if (!name.starts_with(prefix)) return 0;
    std::string_view digits = name.substr(prefix.size());
    // "level01" or "level+3" are not level scenes.
    if (digits.empty() || digits.size() > 2 || digits[0] == '0') return 0;
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return n >= 1 && n <= 20 ? n : 0;
}

std::string bestTimeKey(int level) {
    return std::string(kBestTimePrefix) + std::to_string(level);
}

std::optional<std::string> statusKeyForScene(std::string_view sceneName) {
    int n = levelNumberOfScene(sceneName);
    if (n == 0) return std::nullopt;
    return levelStatus(n);
}

} // namespace tg::game::keys

namespace tg::game {

void addCoins(PrefsStore& store, int amount) {
    store.addInt(keys::kCoins, amount);
}

bool spendCoins(PrefsStore& store, int price) {
    // The last argument is the lowest balance allowed: with 300 coins and a price of 500 the
    // result would be -200, so nothing is written and the answer is false.
    return store.addInt(keys::kCoins, -price, 0);
}

namespace {

// What a best-time key holds: nothing, a time, or something that is not one.
struct StoredTime {
    std::optional<float> seconds;
    // Tells a value that is not a time from an absent one: both leave seconds empty, but
    // keepBestTime() may write only over the absent one.
    bool unusable = false;
};

std::optional<float> asTime(const PrefValue& value) {
    float seconds = 0;
    if (const float* f = std::get_if<float>(&value)) {
        seconds = *f;
    } else if (const int* i = std::get_if<int>(&value)) {
        seconds = static_cast<float>(*i);
    } else {
        const std::string& s = std::get<std::string>(value);
        // The whole string must be the number: "41.27" is read, "41.27s" is not. from_chars also
        // accepts "inf" and "nan", which the isfinite test below turns away.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), seconds);
        if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    }
    if (!std::isfinite(seconds) || seconds <= 0) return std::nullopt;
    return seconds;
}

StoredTime storedTime(const PrefsStore& store, int level) {
    const std::string key = keys::bestTimeKey(level);
    std::optional<PrefValue> value = store.value(key);
    if (!value) return {};
    if (std::optional<float> seconds = asTime(*value)) return {seconds, false};
    const std::string shown = std::visit(
        [](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                return "\"" + v + "\"";
            else
                return std::to_string(v);
        },
        *value);
    log::warningf("save store {}: \"{}\" holds the {} {}, not a time in seconds; leaving it as it is",
                  store.persistent() ? store.path().string() : std::string("(in memory)"), key,
                  prefTypeName(*value), shown);
    return {std::nullopt, true};
}

} // namespace

std::optional<float> bestTime(const PrefsStore& store, int level) {
    return storedTime(store, level).seconds;
}

bool keepBestTime(PrefsStore& store, int level, float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return false;
    StoredTime stored = storedTime(store, level);
    // An equal time does not beat the stored one: against 41.27, another 41.27 changes nothing and
    // 41.20 is written.
    if (stored.unusable || (stored.seconds && *stored.seconds <= seconds)) return false;
    store.setFloat(keys::bestTimeKey(level), seconds);
    return true;
}

std::string formatRaceTime(float seconds) {
    // Rounded once to hundredths, so 59.999 reads 1:00.00 and never 0:60.00.
    const long hundredths = std::lround(std::max(0.0f, seconds) * 100.0f);
    // 83.456 s becomes 8346 hundredths: 8346 / 6000 is 1 minute, 83 % 60 is 23 seconds and 46
    // remain, so it reads 1:23.46.
    return fmt::format("{}:{:02}.{:02}", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
}

float musicVolume(const PrefsStore& store) {
    if (store.getString(keys::kMusicStatus) == keys::kOff) return 0;
    // A status that was never stored is not "OFF", so music plays at the default until the player
    // changes it. The clamp keeps a stored number outside 0 to 1 from reaching the audio source.
    return std::clamp(store.getFloat(keys::kMusic, kDefaultVolume), 0.0f, 1.0f);
}

float listenerVolume(const PrefsStore& store, float open) {
    return store.getString(keys::kSoundStatus) == keys::kOff ? 0.0f : open;
}

} // namespace tg::game
