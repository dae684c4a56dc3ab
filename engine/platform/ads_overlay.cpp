/*
 * Turns the screen size into pixel rectangles for banners and the full-screen ad's control, and
 * appends a full-screen ad's boxes and labels to an overlay. The drawing takes its control
 * rectangle from the same function a press test can call, so moving the control there moves both.
 * Nothing is kept between calls.
 */
#include "engine/platform/ads_overlay.h"

#include <algorithm>

namespace tg {

namespace {
const Color kBackdrop{0.07f, 0.07f, 0.09f, 1};
const Color kTitle{1, 0.82f, 0.2f, 1};
const Color kText{0.92f, 0.92f, 0.92f, 1};
const Color kControlReady{0.95f, 0.95f, 0.95f, 1};
const Color kControlWaiting{0.3f, 0.3f, 0.33f, 1};
const Color kControlText{0.08f, 0.08f, 0.08f, 1};
const Color kBarBack{0.25f, 0.25f, 0.28f, 1};
} // namespace

float AdScreen::pixelsPerDp() const {
    return 1.0f;
}

AdRect bannerRect(const AdScreen& screen, AdSize size, AdPosition position) {
    float dp = screen.pixelsPerDp();
    float w = static_cast<float>(size.width) * dp;
    float h = static_cast<float>(size.height) * dp;
    // A smart banner ignores its stored 0 x 0 size. With one pixel per dp, a 720-high screen gets
    // height 50, since the limit is inclusive, and a 768-high one gets 90.
    if (size.smart) {
        float screenDp = static_cast<float>(screen.height) / dp;
        w = static_cast<float>(screen.width);
        h = (screenDp <= 400 ? 32.0f : screenDp <= 720 ? 50.0f : 90.0f) * dp;
    }
    float sw = static_cast<float>(screen.width), sh = static_cast<float>(screen.height);
    // Subtracting the banner's own size keeps it flush with the edge: 320 x 50 at BottomRight on
    // 1280 x 720 starts at (960, 670).
    float left = 0, centreX = (sw - w) / 2, right = sw - w;
    float top = 0, middle = (sh - h) / 2, bottom = sh - h;
    switch (position) {
    case AdPosition::Top:
        return {centreX, top, w, h};
    case AdPosition::Bottom:
        return {centreX, bottom, w, h};
    case AdPosition::TopLeft:
        return {left, top, w, h};
    case AdPosition::TopRight:
        return {right, top, w, h};
    case AdPosition::BottomLeft:
        return {left, bottom, w, h};
    case AdPosition::BottomRight:
        return {right, bottom, w, h};
    case AdPosition::Center:
        return {centreX, middle, w, h};
    }
    // Reached only by a value outside the enumerators, which is placed like Top.
    return {centreX, top, w, h};
}

AdRect fullScreenControlRect(const AdScreen& screen) {
    // Both dimensions and the margin scale with height alone, so a wider window doesn't stretch
    // the control. 1280 x 720 gives 172.8 x 72 at (1085.6, 21.6).
    float unit = static_cast<float>(screen.height);
    float w = unit * 0.24f, h = unit * 0.1f, margin = unit * 0.03f;
    return {static_cast<float>(screen.width) - w - margin, margin, w, h};
}

void drawFullScreenAd(const AdScreen& screen, const FullScreenAdLook& look, AdOverlay& out) {
    float sw = static_cast<float>(screen.width), sh = static_cast<float>(screen.height);
    // The backdrop must be appended first, because later items draw over earlier ones.
    out.box({0, 0, sw, sh}, kBackdrop);
    out.label("TEST AD", {0, sh * 0.3f, sw, sh * 0.16f}, sh * 0.12f, kTitle);
    out.label(look.detail, {0, sh * 0.47f, sw, sh * 0.07f}, sh * 0.045f, kText);
    if (!look.footer.empty()) out.label(look.footer, {0, sh * 0.56f, sw, sh * 0.06f}, sh * 0.04f, kText);

    AdRect control = fullScreenControlRect(screen);
    out.box(control, look.controlReady ? kControlReady : kControlWaiting);
    out.label(look.controlReady ? look.control : look.countdown, control, control.height * 0.45f,
              look.controlReady ? kControlText : kText);

    // Zero still draws an empty bar; only a negative value leaves it out. Values above 1 are
    // clamped so the fill can't run past its background.
    if (look.progress >= 0) {
        AdRect bar{sw * 0.1f, sh * 0.86f, sw * 0.8f, sh * 0.025f};
        out.box(bar, kBarBack);
        out.box({bar.x, bar.y, bar.width * std::clamp(look.progress, 0.0f, 1.0f), bar.height}, kTitle);
    }
}

} // namespace tg
