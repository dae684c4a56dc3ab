#pragma once
// The tweening service: path tweens that carry a point along a PathCurve, owned and ticked by whoever
// holds the TweenSystem (usually one per scene, advanced once per frame with the scaled frame time).
//
// A tween runs on a progress value: the distance along the path for speed-based tweens, the elapsed
// fraction 0..1 of the duration for timed ones (whose distance is then length × ease(fraction)). Playing
// moves the progress forward by speed × rate × dt (speed-based) or rate / duration × dt (timed) until the
// end of the playback window: the whole path after play()/restart(), or the stretch between two points
// after playBetween(). Reaching the window's end completes the tween once: isComplete() turns true, the
// completion count goes up by one, the completion callback runs, and the tween stops there.
//
// Rates, speeds and durations may be any float. The step speed × rate × dt (or rate / duration × dt) is
// what counts:
//   - finite: the progress moves by it; backwards (negative) stops and holds at the window's start, which
//     never completes the tween (a mover backing up waits at its last point until the rate turns positive);
//   - +infinity: the window's end is reached at once and the tween completes;
//   - -infinity: the window's start is reached at once;
//   - NaN (0 × infinity, infinity - infinity, a NaN rate): the tween holds where it is.
// A frame with dt = 0 (time scale 0) never moves a tween, whatever its rate. Positions and rotations
// handed out are always finite.
//
// Handles are small values: a slot index and its generation. A killed tween's handle reads as dead
// everywhere; calls on a dead handle do nothing and return the defaults documented below, so owners can
// pause or kill "their tween" without checking whether it still exists.
#include "engine/core/math.h"
#include "engine/tween/easing.h"
#include "engine/tween/path_curve.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tg {

// Names one tween of a TweenSystem. The default handle never names a live tween.
struct TweenHandle {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 is never used by a live tween
    bool isNull() const { return generation == 0; }
    bool operator==(const TweenHandle&) const = default;
};

// A choice of the x, y and z axes.
struct Axes {
    bool x = false, y = false, z = false;
    bool any() const { return x || y || z; }
    bool operator==(const Axes&) const = default;
};

// What the tween's number means.
enum class TweenTiming {
    speed,    // `speed` units per second along the path, constant (no easing)
    duration, // the whole path takes `duration` seconds, shaped by `ease`
};

// How `lookAhead` is measured.
enum class LookAhead {
    distance, // units along the path
    fraction, // fraction of the path's length (0.01 = 1% ahead)
};

// Everything a path tween is built from.
struct PathTweenSettings {
    // The points the path runs through, in whatever space the owner applies the output to. At least one;
    // non-finite points are dropped with a warning.
    std::vector<Vec3> points;
    PathType type = PathType::curved;
    // The last point joins the first; the whole playback then ends back at the start.
    bool closed = false;

    TweenTiming timing = TweenTiming::speed;
    // Units per second when timing is speed; usual 5..30. 0 holds, negative runs backwards.
    float speed = 5.0f;
    // Seconds for the whole path when timing is duration. 0 finishes at once.
    float duration = 1.0f;
    // Shape of a timed tween; ignored by speed-based ones. Overshooting curves stop at the path's ends.
    Ease ease = Ease::linear;
    // Playback rate (the tween's own time scale): 1 plays as set, 2 twice as fast, 0 holds, negative
    // plays backwards. See the top of this file for infinity and NaN.
    float rate = 1.0f;

    // Hand out a rotation whose forward (+z) looks along the path, towards its end even while playing
    // backwards (a vehicle backing up keeps facing the way it came from).
    bool orient = false;
    // How far ahead the rotation looks; 0 looks along the tangent. Negative or non-finite reads as 0.
    float lookAhead = 0.0f;
    LookAhead lookAheadMode = LookAhead::distance;
    // Rotation axes (Euler: x pitch, y heading, z roll) on which the owner keeps its own angle; lock x
    // and z to keep a vehicle level on hills.
    Axes lockRotation;
    // Position axes on which the owner keeps its own coordinate.
    Axes lockPosition;

    // Created paused at the start (call play, playBetween or gotoDistance to move it).
    bool paused = false;
    // Runs after the advance in which the tween completes (once per completion). It may kill, replay
    // or create tweens.
    std::function<void(TweenHandle)> onComplete;
};

// Where a tween puts its owner. The owner applies it to its world or its parent-relative transform.
struct TweenOutput {
    Vec3 position{0.0f};
    // Meaningful only when orient is set.
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool orient = false;
    Axes lockPosition;
    Axes lockRotation;
    // Goes up whenever position or rotation change; an owner that applies the output only when this
    // differs from the last one it applied leaves a paused tween's object free to be placed by others.
    uint32_t revision = 0;

    // The position to apply: the tween's, with the owner's own coordinate on locked axes.
    Vec3 positionFor(const Vec3& ownPosition) const;
    // The rotation to apply: ownRotation when not orienting; else the tween's, with the owner's own
    // Euler angle on locked axes.
    Quat rotationFor(const Quat& ownRotation) const;
};

class TweenSystem {
public:
    TweenSystem();
    ~TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;
    TweenSystem(TweenSystem&&) noexcept;
    TweenSystem& operator=(TweenSystem&&) noexcept;

    // Builds a path tween at the start of its path, playing the whole path unless settings.paused. A null
    // handle and an error line when no finite point is given.
    TweenHandle createPath(PathTweenSettings settings);

    // Moves every playing tween by scaledDt seconds (the frame time × time scale; usually 1/60), then
    // runs the callbacks of those that completed. Non-positive or NaN dt moves nothing.
    void advance(float scaledDt);

    // Ends the tween; its handle reads as dead from now on. Killing a dead handle does nothing.
    void kill(TweenHandle handle);
    // Ends every tween (scene unload).
    void killAll();
    bool isAlive(TweenHandle handle) const;
    // Live tweens.
    int aliveCount() const { return alive_; }

    // Resumes a paused tween within its current window; a completed tween stays completed.
    void play(TweenHandle handle);
    // Holds the tween where it is until play.
    void pause(TweenHandle handle);
    // Playing and not yet complete. False when dead.
    bool isPlaying(TweenHandle handle) const;
    // Back to the start of the path, playing the whole path. The completion count is kept.
    void restart(TweenHandle handle);
    // Plays from point `from` to point `to` (0 <= from < to <= path segment count; on a closed path `to`
    // may be the point count, the return to the start), jumping to `from` first, then completes at `to`.
    // The mover's walk plays (i, i + 1). Bad indices log an error and change nothing.
    void playBetween(TweenHandle handle, int from, int to);
    // Jumps to a distance along the path (clamped) with the whole path as the window; plays on when
    // andPlay, else pauses there.
    void gotoDistance(TweenHandle handle, float distance, bool andPlay = false);

    // Any float; see the top of this file. Dead: nothing.
    void setRate(TweenHandle handle, float rate);
    // 1 when dead.
    float rate(TweenHandle handle) const;

    // The window's end was reached and nothing has been played since. True for a dead handle too, so a
    // routine waiting on a killed tween does not wait forever.
    bool isComplete(TweenHandle handle) const;
    // How many times the tween has completed since it was built; 0 when dead.
    int completions(TweenHandle handle) const;

    // Current placement; empty when dead.
    std::optional<TweenOutput> output(TweenHandle handle) const;
    // Current distance along the path in units; 0 when dead.
    float distance(TweenHandle handle) const;
    // Whole path length in units; 0 when dead.
    float length(TweenHandle handle) const;

private:
    struct PathTween;
    struct Slot;
    PathTween* find(TweenHandle handle);
    const PathTween* find(TweenHandle handle) const;

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<TweenHandle> completed_;
    int alive_ = 0;
};

} // namespace tg
