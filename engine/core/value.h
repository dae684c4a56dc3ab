#pragma once
// The one argument a named message, an operation bound to a button or slider, or a deferred call may carry.
#include <string>
#include <variant>

namespace tg {

class GameObject;

struct NoValue {
    bool operator==(const NoValue&) const = default;
};

using Value = std::variant<NoValue, bool, int, float, std::string>;

inline float valueAsFloat(const Value& v, float fallback = 0.0f) {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0f : 0.0f;
    return fallback;
}

} // namespace tg
