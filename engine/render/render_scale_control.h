#pragma once
// The automatic render scale: it starts from the window's pixel count and then follows how long frames
// really take, stepping down when they are over the budget and back up when the bigger scale would fit with
// room to spare. Plain code, fed frame times by the window's loop.
#include <vector>

namespace tg {

// The render scale to start from: full size up to 1280 × 720 pixels (what a software rasteriser on a
// desktop draws in about a frame at 60 a second), beyond that the 3D view keeps about that many pixels, but
// never less than half the size each way.
float autoRenderScale(int width, int height);

class RenderScaleControl {
public:
    struct Tuning {
        double slowMs = 1000.0 / 60;        // a window whose median frame is longer steps down (60 fps)
        double roomMs = 0.85 * 1000.0 / 60; // a step up needs the bigger scale's frame predicted under this
        int window = 30;                    // frames judged together, by their median
        int roomWindows = 4;                // windows in a row with room before a step up
        int settleFrames = 3;               // frames after a change that are not counted (new targets)
        float floor = 0.5f;                 // never smaller than this each way
        float step = 0.125f;                // the scales are multiples of this (coarse: no shimmer)
    };

    RenderScaleControl() = default;
    explicit RenderScaleControl(const Tuning& tuning) : tuning_(tuning) {}

    // Automatic, starting from autoRenderScale for this size (again after a resize).
    void startAuto(int width, int height);
    // A scale asked for (the command line, the settings): it never moves.
    void fix(float scale);

    // The time of one frame that drew the 3D view, start to start, in milliseconds. True when the scale
    // changed with it.
    bool frame(double ms);

    float scale() const { return scale_; }
    bool automatic() const { return automatic_; }
    // The range the scale has covered since the last start.
    float lowest() const { return lowest_; }
    float highest() const { return highest_; }
    // The median frame time of the last window judged.
    double lastMedianMs() const { return lastMedian_; }

private:
    void judge(double medianMs);
    void moveTo(float scale);

    Tuning tuning_;
    bool automatic_ = false;
    float scale_ = 1, lowest_ = 1, highest_ = 1, floor_ = 0.5f;
    std::vector<double> recent_;
    double lastMedian_ = 0;
    int settle_ = 0;
    int roomStreak_ = 0;
    // A step up undone soon after makes the next one wait longer, so a scale on the edge is not tried over
    // and over.
    int windowsSinceUp_ = -1; // -1: no step up yet
    int failedUps_ = 0;
};

} // namespace tg
