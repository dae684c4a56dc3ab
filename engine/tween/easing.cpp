/*
 * Computes eased progress from closed formulas and translates curves to and from their names.
 * applyEase settles both ends of the range first, so the formulas and the helpers they share only
 * see fractions strictly between 0 and 1. Both name lookups use the enumerator's value as an index
 * into one table. Nothing is stored between calls.
 */
#include "engine/tween/easing.h"

#include "engine/core/math.h"

#include <array>
#include <cmath>

namespace tg {
namespace {

// The order must match the Ease enumerators. A missing name still compiles and leaves an empty
// entry at the end.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "linear",          "easeInQuad",    "easeOutQuad",    "easeInOutQuad",    "easeInCubic",  "easeOutCubic",
    "easeInOutCubic",  "easeInQuart",   "easeOutQuart",   "easeInOutQuart",   "easeInQuint",  "easeOutQuint",
    "easeInOutQuint",  "easeInSine",    "easeOutSine",    "easeInOutSine",    "easeInExpo",   "easeOutExpo",
    "easeInOutExpo",   "easeInCirc",    "easeOutCirc",    "easeInOutCirc",    "easeInBack",   "easeOutBack",
    "easeInOutBack",   "easeInElastic", "easeOutElastic", "easeInOutElastic", "easeInBounce", "easeOutBounce",
    "easeInOutBounce",
};

// Back's overshoot: about 10% past the end.
constexpr float kBack = 1.70158f;
// In-out halves are drawn at half height, so they need a larger constant (about 2.595): the cubic
// then dips about 0.2, which halves to the same 10%.
constexpr float kBackInOut = kBack * 1.525f;

// Needs n of at least 1; power(0.5, 3) is 0.125.
float power(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i)
        r *= t;
    return r;
}

// Polynomial family of degree n: in, out, and in-out mirrored about the middle.
float polyIn(float t, int n) {
    return power(t, n);
}
float polyOut(float t, int n) {
    return 1.0f - power(1.0f - t, n);
}
float polyInOut(float t, int n) {
    // With n = 2, t 0.25 gives 0.125 and t 0.75 gives 0.875; both halves meet at 0.5.
    return t < 0.5f ? 0.5f * power(2.0f * t, n) : 1.0f - 0.5f * power(2.0f - 2.0f * t, n);
}

// Four parabolic hops of falling height, landing exactly on 1.
float bounceOut(float t) {
    // This is width squared, so the first hop reaches 1 exactly at t = 1 / width.
    constexpr float k = 7.5625f;
    constexpr float width = 2.75f;
    if (t < 1.0f / width) return k * t * t;
    if (t < 2.0f / width) {
        // Centres the parabola on its hop. Half a hop is 0.5 / width, where k * t * t is 0.25, so
        // adding 0.75 meets 1 at both edges. The later hops work alike, with 0.0625 + 0.9375 and
        // 0.015625 + 0.984375.
        t -= 1.5f / width;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / width) {
        t -= 2.25f / width;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / width;
    return k * t * t + 0.984375f;
}

} // namespace

float applyEase(Ease ease, float t) {
    // Written as a negation so that NaN lands here too. The end checks also make the exponential
    // curves exact: easeInExpo's formula alone gives 2^-10 at 0.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
    case Ease::linear:
        return t;
    case Ease::easeInQuad:
        return polyIn(t, 2);
    case Ease::easeOutQuad:
        return polyOut(t, 2);
    case Ease::easeInOutQuad:
        return polyInOut(t, 2);
    case Ease::easeInCubic:
        return polyIn(t, 3);
    case Ease::easeOutCubic:
        return polyOut(t, 3);
    case Ease::easeInOutCubic:
        return polyInOut(t, 3);
    case Ease::easeInQuart:
        return polyIn(t, 4);
    case Ease::easeOutQuart:
        return polyOut(t, 4);
    case Ease::easeInOutQuart:
        return polyInOut(t, 4);
    case Ease::easeInQuint:
        return polyIn(t, 5);
    case Ease::easeOutQuint:
        return polyOut(t, 5);
    case Ease::easeInOutQuint:
        return polyInOut(t, 5);
    case Ease::easeInSine:
        return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::easeOutSine:
        return std::sin(t * kPi * 0.5f);
    case Ease::easeInOutSine:
        return 0.5f * (1.0f - std::cos(kPi * t));
    case Ease::easeInExpo:
        return std::exp2(10.0f * t - 10.0f);
    case Ease::easeOutExpo:
        return 1.0f - std::exp2(-10.0f * t);
    case Ease::easeInOutExpo:
        return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f) : 1.0f - 0.5f * std::exp2(10.0f - 20.0f * t);
    case Ease::easeInCirc:
        return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::easeOutCirc:
        return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::easeInOutCirc: {
        float u = 2.0f * t;
        if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - u * u));
        // Mirrors the second half back into 0..1, keeping the root's argument from going negative:
        // t 0.75 gives u 0.5 and a result of about 0.933.
        u = 2.0f - u;
        return 0.5f * (1.0f + std::sqrt(1.0f - u * u));
    }
    case Ease::easeInBack:
        // Negative until t reaches kBack / (kBack + 1), about 0.63; at t 0.5 it is about -0.088.
        return t * t * ((kBack + 1.0f) * t - kBack);
    case Ease::easeOutBack: {
        float u = t - 1.0f;
        return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
    }
    case Ease::easeInOutBack: {
        float u = 2.0f * t;
        if (t < 0.5f) return 0.5f * u * u * ((kBackInOut + 1.0f) * u - kBackInOut);
        u -= 2.0f;
        return 0.5f * (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f);
    }
    case Ease::easeInElastic:
        // The sine repeats every 0.3 of t, and its phase makes it -1 at t = 1, so the curve
        // arrives at 1.
        return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * (2.0f * kPi / 3.0f));
    case Ease::easeOutElastic:
        return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
    case Ease::easeInOutElastic: {
        // At t 0.5 the wave is -1, so both branches give 0.5 and join without a jump.
        float wave = std::sin((20.0f * t - 11.125f) * (2.0f * kPi / 4.5f));
        return t < 0.5f ? -0.5f * std::exp2(20.0f * t - 10.0f) * wave
                        : 0.5f * std::exp2(10.0f - 20.0f * t) * wave + 1.0f;
    }
    case Ease::easeInBounce:
        return 1.0f - bounceOut(1.0f - t);
    case Ease::easeOutBounce:
        return bounceOut(t);
    case Ease::easeInOutBounce:
        return t < 0.5f ? 0.5f * (1.0f - bounceOut(1.0f - 2.0f * t))
                        : 0.5f * (1.0f + bounceOut(2.0f * t - 1.0f));
    }
    // Reached only by a value outside the enumerators, which then acts as linear, matching the
    // name easeName gives it.
    return t;
}

std::string_view easeName(Ease ease) {
    int i = static_cast<int>(ease);
    return i >= 0 && i < kEaseCount ? kNames[static_cast<size_t>(i)] : std::string_view("linear");
}

std::optional<Ease> easeFromName(std::string_view name) {
    for (int i = 0; i < kEaseCount; ++i)
        if (kNames[static_cast<size_t>(i)] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

} // namespace tg
