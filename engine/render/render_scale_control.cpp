#include "engine/render/render_scale_control.h"

#include <algorithm>
#include <cmath>

namespace tg {

namespace {

// A step up undone within this many windows counts as a failed one.
constexpr int kQuickWindows = 4;
// The wait before a step up doubles with each failed one, up to this many times.
constexpr int kMaxBackoff = 4;

} // namespace

float autoRenderScale(int width, int height) {
    constexpr double kPixels = 1280.0 * 720.0;
    double pixels = static_cast<double>(std::max(width, 1)) * std::max(height, 1);
    if (pixels <= kPixels) return 1;
    return static_cast<float>(std::max(0.5, std::sqrt(kPixels / pixels)));
}

void RenderScaleControl::startAuto(int width, int height) {
    automatic_ = true;
    scale_ = lowest_ = highest_ = autoRenderScale(width, height);
    floor_ = std::min(tuning_.floor, scale_);
    recent_.clear();
    settle_ = tuning_.settleFrames;
    roomStreak_ = 0;
    windowsSinceUp_ = -1;
    failedUps_ = 0;
}

void RenderScaleControl::fix(float scale) {
    automatic_ = false;
    scale_ = lowest_ = highest_ = scale;
    recent_.clear();
}

bool RenderScaleControl::frame(double ms) {
    if (!automatic_ || !std::isfinite(ms)) return false;
    if (settle_ > 0) {
        --settle_;
        return false;
    }
    recent_.push_back(ms);
    if (static_cast<int>(recent_.size()) < std::max(tuning_.window, 1)) return false;
    auto middle = recent_.begin() + static_cast<std::ptrdiff_t>(recent_.size() / 2);
    std::nth_element(recent_.begin(), middle, recent_.end());
    lastMedian_ = *middle;
    recent_.clear();
    const float before = scale_;
    judge(lastMedian_);
    return scale_ != before;
}

void RenderScaleControl::judge(double medianMs) {
    const float step = tuning_.step;
    if (windowsSinceUp_ >= 0) ++windowsSinceUp_;
    if (medianMs > tuning_.slowMs) {
        roomStreak_ = 0;
        if (scale_ <= floor_) return;
        // The next multiple of the step below.
        float down = (std::ceil(scale_ / step - 1e-4f) - 1) * step;
        if (windowsSinceUp_ >= 0 && windowsSinceUp_ <= kQuickWindows) ++failedUps_;
        windowsSinceUp_ = -1;
        moveTo(std::max(floor_, down));
        return;
    }
    if (scale_ >= 1) return;
    float up = std::min(1.0f, (std::floor(scale_ / step + 1e-4f) + 1) * step);
    // As if the whole frame grew with the pixels: an overestimate, as part of it does not.
    const double ratio = static_cast<double>(up) / scale_;
    if (medianMs * ratio * ratio >= tuning_.roomMs) {
        roomStreak_ = 0;
        return;
    }
    if (++roomStreak_ < tuning_.roomWindows << std::min(failedUps_, kMaxBackoff)) return;
    roomStreak_ = 0;
    windowsSinceUp_ = 0;
    moveTo(up);
}

void RenderScaleControl::moveTo(float scale) {
    scale_ = scale;
    lowest_ = std::min(lowest_, scale);
    highest_ = std::max(highest_, scale);
    settle_ = tuning_.settleFrames;
}

} // namespace tg
