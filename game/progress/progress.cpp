#include "game/progress/progress.h"

#include <algorithm>
#include <charconv>

namespace tg::game::keys {

std::string levelStatus(int level) {
    return "level" + std::to_string(level) + "Status";
}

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
    return store.addInt(keys::kCoins, -price, 0);
}

float musicVolume(const PrefsStore& store) {
    if (store.getString(keys::kMusicStatus) == keys::kOff) return 0;
    return std::clamp(store.getFloat(keys::kMusic, kDefaultVolume), 0.0f, 1.0f);
}

float listenerVolume(const PrefsStore& store, float open) {
    return store.getString(keys::kSoundStatus) == keys::kOff ? 0.0f : open;
}

} // namespace tg::game
