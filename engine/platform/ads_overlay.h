#pragma once
// What the desktop stand-ins draw over the game, as plain data in screen pixels (top-left origin, y down):
// boxes and labels in draw order, for whoever draws the frame to copy into its own UI list. Also the
// layout both the drawing and the press test use, so what is drawn is what is hit.
#include "engine/core/math.h"
#include "engine/platform/ads_network.h"

#include <string>
#include <variant>
#include <vector>

namespace tg {

// The screen the overlay is laid out for.
struct AdScreen {
    int width = 1280; // pixels
    int height = 720; // pixels
    // Pixels per dp. A dp is one screen unit, the unit the window and the game's HUD are measured in, so a
    // banner has the same size beside the HUD on every window: 320 x 50 on 1280 x 720 as on 1024 x 768.
    float pixelsPerDp() const;
};

// A rectangle in screen pixels.
struct AdRect {
    float x = 0, y = 0, width = 0, height = 0; // top-left corner and size
    bool contains(Vec2 point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    bool operator==(const AdRect&) const = default;
};

// A filled rectangle.
struct AdBox {
    AdRect rect;
    Color color;
};

// Text centred (both ways) in its rectangle; lines break at '\n'.
struct AdLabel {
    std::string text;
    AdRect rect;
    float fontSize = 24; // pixels per line
    Color color;
};

using AdOverlayItem = std::variant<AdBox, AdLabel>;

// Everything the stand-ins show this frame, in draw order (later items over earlier ones).
struct AdOverlay {
    std::vector<AdOverlayItem> items;
    void clear() { items.clear(); }
    void box(AdRect rect, Color color) { items.emplace_back(AdBox{rect, color}); }
    void label(std::string text, AdRect rect, float fontSize, Color color) {
        items.emplace_back(AdLabel{std::move(text), rect, fontSize, color});
    }
};

// A network that has no screen of its own on this platform: it is ticked, drawn and pressed by the game's
// loop. The stand-ins are; a real phone network is not.
class AdSurface {
public:
    virtual ~AdSurface() = default;
    // Advances loads and countdowns by realDt (unscaled seconds) and delivers due callbacks.
    virtual void tick(float realDt) = 0;
    // Appends what shows now.
    virtual void draw(const AdScreen& screen, AdOverlay& out) const = 0;
    // A press at a screen point: true when the ad took it (the game must not see it).
    virtual bool press(const AdScreen& screen, Vec2 point) = 0;
    // An ad covers the whole screen; the game behind should wait.
    virtual bool showingFullScreen() const = 0;
};

// Where a banner of that size and position sits on the screen.
AdRect bannerRect(const AdScreen& screen, AdSize size, AdPosition position);
// The close or skip control of a full-screen ad: top-right corner.
AdRect fullScreenControlRect(const AdScreen& screen);

// A full-screen test ad: an opaque backdrop, "TEST AD" and the detail line (unit or placement), the
// control (its label once ready, else the countdown text in its place), and a progress bar when
// progress is 0..1 (negative: none).
struct FullScreenAdLook {
    std::string detail;  // "twistgrip-test-interstitial", "video: rewardedVideo"
    std::string control; // "Close", "Skip"
    bool controlReady = false;
    std::string countdown; // "Close in 1", "Skip in 2"
    std::string footer;    // under the title; may be empty
    float progress = -1;   // 0..1 of the bar filled
};
void drawFullScreenAd(const AdScreen& screen, const FullScreenAdLook& look, AdOverlay& out);

} // namespace tg
