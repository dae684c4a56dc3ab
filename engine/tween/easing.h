#pragma once
// Easing curves for timed tweens: map elapsed fraction 0..1 to progress. Every curve starts at 0 and ends
// at 1; back and elastic overshoot in between (below 0 or above 1).
#include <optional>
#include <string_view>

namespace tg {

// The usual set. The enumerator names are the names scene files use ("linear", "easeInOutSine").
enum class Ease {
    linear,
    easeInQuad,
    easeOutQuad,
    easeInOutQuad,
    easeInCubic,
    easeOutCubic,
    easeInOutCubic,
    easeInQuart,
    easeOutQuart,
    easeInOutQuart,
    easeInQuint,
    easeOutQuint,
    easeInOutQuint,
    easeInSine,
    easeOutSine,
    easeInOutSine,
    easeInExpo,
    easeOutExpo,
    easeInOutExpo,
    easeInCirc,
    easeOutCirc,
    easeInOutCirc,
    easeInBack,
    easeOutBack,
    easeInOutBack,
    easeInElastic,
    easeOutElastic,
    easeInOutElastic,
    easeInBounce,
    easeOutBounce,
    easeInOutBounce,
};

// How many curves there are (for tables and loops).
inline constexpr int kEaseCount = static_cast<int>(Ease::easeInOutBounce) + 1;

// Progress at elapsed fraction t. t is clamped to 0..1 (NaN reads as 0); the result is exactly 0 at 0 and
// exactly 1 at 1.
float applyEase(Ease ease, float t);

// The name a scene file uses, e.g. "easeInOutSine".
std::string_view easeName(Ease ease);
// The curve of that name (exact, case-sensitive); empty when unknown so the caller can name the bad field.
std::optional<Ease> easeFromName(std::string_view name);

} // namespace tg
