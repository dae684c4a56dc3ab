#pragma once
// Float to int without undefined behaviour: values past the int's range stop at its ends, NaN reads as 0.
#include <cmath>
#include <limits>

namespace tg {

inline int saturatingInt(double value) {
    if (!(value == value)) return 0;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(value < lo ? lo : value > hi ? hi : value);
}

} // namespace tg
