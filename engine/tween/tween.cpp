/*
 * Carries positions, and optionally rotations, along measured paths. createPath fills a slot,
 * advance adds a step to each playing tween's progress, and refresh turns progress into a distance
 * and then into the output that owners read. Calls that take a handle resolve it through find,
 * which gives null for a dead or stale one. Slots are reused and slots_ can grow, so no pointer
 * into it may be kept across createPath.
 */
#include "engine/tween/tween.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tg {
namespace {

bool isFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool isFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Earliest elapsed fraction at which the curve reaches `progress`. Overshooting curves cross some values
// more than once; a segment of a timed tween begins and ends at the first crossing.
float firstCrossing(Ease ease, float progress) {
    // The negated test sends NaN to 0 as well.
    if (!(progress > 0.0f)) return 0.0f;
    if (progress >= 1.0f) return 1.0f;
    if (ease == Ease::linear) return progress;
    // The scan brackets the first crossing on a 1/256 grid. On a curve t² with progress 0.25 it
    // stops at 128/256 and leaves 127/256..128/256 to the bisection.
    constexpr int kScan = 256;
    float low = 0.0f, high = 1.0f;
    for (int i = 1; i <= kScan; ++i) {
        const float t = static_cast<float>(i) / kScan;
        if (applyEase(ease, t) >= progress) {
            low = static_cast<float>(i - 1) / kScan;
            high = t;
            break;
        }
    }
    // Once the scan has found a crossing, high stays at a fraction where the curve has reached
    // progress, so high is the one returned.
    for (int i = 0; i < 24; ++i) {
        const float middle = 0.5f * (low + high);
        (applyEase(ease, middle) >= progress ? high : low) = middle;
    }
    return high;
}

} // namespace

Vec3 TweenOutput::positionFor(const Vec3& own) const {
    return {lockPosition.x ? own.x : position.x, lockPosition.y ? own.y : position.y,
            lockPosition.z ? own.z : position.z};
}

Quat TweenOutput::rotationFor(const Quat& own) const {
    if (!orient) return own;
    if (!lockRotation.any()) return rotation;
    Vec3 angles = eulerFromQuat(rotation);
    const Vec3 ownAngles = eulerFromQuat(own);
    if (lockRotation.x) angles.x = ownAngles.x;
    if (lockRotation.y) angles.y = ownAngles.y;
    if (lockRotation.z) angles.z = ownAngles.z;
    return quatFromEuler(angles);
}

// Position and rotation are derived from progress, so code that changes progress or the window
// calls refresh afterwards to publish the change.
struct TweenSystem::PathTween {
    PathCurve curve;
    TweenTiming timing = TweenTiming::speed;
    float speed = 0.0f;
    float duration = 0.0f;
    Ease ease = Ease::linear;
    float rate = 1.0f;
    float lookAhead = 0.0f; // units
    std::function<void(TweenHandle)> onComplete;

    // Distance (speed) or elapsed fraction (duration); the window is where playback starts and ends.
    float progress = 0.0f;
    float windowStart = 0.0f;
    float windowEnd = 0.0f;
    // Where a completed window leaves the tween, exactly on its last point.
    float windowEndDistance = 0.0f;
    bool playing = false;
    bool complete = false;
    int completions = 0;
    TweenOutput out;

    float progressEnd() const { return timing == TweenTiming::speed ? curve.length() : 1.0f; }

    // Inverse of currentDistance: on a timed linear tween over 10 units, d = 4 gives 0.4. A timed
    // path without length has nothing to divide by and gives 0.
    float progressAtDistance(float d) const {
        const float total = curve.length();
        d = std::isfinite(d) ? std::clamp(d, 0.0f, total) : 0.0f;
        if (timing == TweenTiming::speed) return d;
        return total > 0.0f ? firstCrossing(ease, d / total) : 0.0f;
    }

    float progressAtPoint(int i) const {
        // On a timed path whose points coincide, progressAtDistance would give 0 for the last
        // point too, and the window would have no width.
        if (i >= curve.segmentCount()) return progressEnd();
        return i <= 0 ? 0.0f : progressAtDistance(curve.pointDistance(i));
    }

    float currentDistance() const {
        // A timed window's end comes from a numeric search, so easing it again could land slightly
        // off the point.
        if (complete) return windowEndDistance;
        if (timing == TweenTiming::speed) return progress;
        const float total = curve.length();
        // Cuts off overshoot: an eased value of 1.1 over 10 units gives 11, which becomes 10.
        return std::clamp(total * applyEase(ease, progress), 0.0f, total);
    }

    // Step of the progress for dt seconds; NaN when it cannot be told (the tween then holds).
    float step(float dt) const {
        // Speed 5 at rate 2 gives 10 units per second; duration 4 at rate 2 gives 0.5 per second.
        // A duration of 0 with a positive rate gives infinity, which advance takes as reaching the
        // window's end.
        const float velocity = timing == TweenTiming::speed ? speed * rate : rate / duration;
        return velocity * dt;
    }

    // Moves progress to the new start and reopens a completed tween. It leaves playing and the
    // completion count alone and publishes nothing, so callers set playing and then call refresh.
    void setWindow(float start, float end, float endDistance) {
        progress = start;
        windowStart = start;
        windowEnd = end;
        windowEndDistance = endDistance;
        complete = false;
    }

    // The revision goes up on every call, even if the placement comes out the same, so advance
    // skips this for tweens that hold. A non-finite result leaves the previous position or
    // rotation in place.
    void refresh() {
        ++out.revision;
        const float d = currentDistance();
        const Vec3 here = curve.positionAt(d);
        if (isFinite(here)) out.position = here;
        if (!out.orient) return;
        Vec3 look(0.0f);
        if (lookAhead > 0.0f) {
            // positionAt wraps the sum on a closed path. An open path stops at its end: at 9.5 of
            // 10 units with a look-ahead of 2, the target is 10.
            const float ahead = curve.closed() ? d + lookAhead : std::min(d + lookAhead, curve.length());
            look = curve.positionAt(ahead) - here;
        }
        // The tangent takes over when look-ahead is 0 or the chord is too short to give a
        // direction, as at the end of an open path. The negated comparison also catches NaN.
        if (!(glm::length(look) > 1e-4f)) look = curve.tangentAt(d);
        // Where the path gives no direction (a single point, stacked points) the last rotation stays.
        if (!(glm::length(look) > 1e-6f) || !isFinite(look)) return;
        const Quat facing = lookRotation(look);
        if (isFinite(facing)) out.rotation = facing;
    }
};

// The generation outlives the tween: kill resets the tween but not the counter, so old handles do
// not match the slot's next tween.
struct TweenSystem::Slot {
    PathTween tween;
    uint32_t generation = 0;
    bool alive = false;
};

// Defaulted here because the header only declares Slot, and destroying or moving the vector's
// elements needs the complete type.
TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;
TweenSystem::TweenSystem(TweenSystem&&) noexcept = default;
TweenSystem& TweenSystem::operator=(TweenSystem&&) noexcept = default;

TweenSystem::PathTween* TweenSystem::find(TweenHandle handle) {
    if (handle.isNull() || handle.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[handle.index];
    return slot.alive && slot.generation == handle.generation ? &slot.tween : nullptr;
}

const TweenSystem::PathTween* TweenSystem::find(TweenHandle handle) const {
    return const_cast<TweenSystem*>(this)->find(handle);
}

TweenHandle TweenSystem::createPath(PathTweenSettings settings) {
    std::vector<Vec3> points;
    points.reserve(settings.points.size());
    for (const Vec3& p : settings.points)
        if (isFinite(p)) points.push_back(p);
    if (points.empty()) {
        log::error("path tween needs at least one finite point; give it the path's positions");
        return {};
    }
    if (points.size() != settings.points.size())
        log::warningf("path tween dropped {} non-finite points of {}", settings.points.size() - points.size(),
                      settings.points.size());

    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.alive = true;
    // 0 marks a null handle, so a counter that wraps skips to 1.
    if (++slot.generation == 0) slot.generation = 1;
    ++alive_;

    PathTween& t = slot.tween;
    t = PathTween{};
    // The curve is built before the look-ahead and the window are set, since both need its
    // measured length.
    t.curve = PathCurve(points, settings.type, settings.closed);
    t.timing = settings.timing;
    t.speed = settings.speed;
    t.duration = settings.duration;
    t.ease = settings.ease;
    t.rate = settings.rate;
    float ahead = std::isfinite(settings.lookAhead) ? std::max(settings.lookAhead, 0.0f) : 0.0f;
    if (settings.lookAheadMode == LookAhead::fraction) ahead *= t.curve.length();
    t.lookAhead = std::isfinite(ahead) ? ahead : 0.0f;
    t.onComplete = std::move(settings.onComplete);
    t.out.orient = settings.orient;
    t.out.lockPosition = settings.lockPosition;
    t.out.lockRotation = settings.lockRotation;
    t.setWindow(0.0f, t.progressEnd(), t.curve.length());
    t.playing = !settings.paused;
    // Gives owners a valid placement to read before the first advance, even when the tween is
    // paused.
    t.refresh();
    return {index, slot.generation};
}

void TweenSystem::advance(float dt) {
    if (!(dt > 0.0f)) return;
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        PathTween& t = slot.tween;
        if (!slot.alive || !t.playing || t.complete) continue;
        const float step = t.step(dt);
        if (step > 0.0f) {
            const float next = t.progress + step;
            // An infinite step passes this test too. With the end at 10, 9.8 + 0.5 stops at 10 and
            // the remainder is dropped.
            if (next >= t.windowEnd) {
                t.progress = t.windowEnd;
                t.complete = true;
                t.playing = false;
                ++t.completions;
                completed_.push_back({i, slot.generation});
            } else {
                t.progress = next;
            }
        } else if (step < 0.0f) {
            // Already at the start, so there is no refresh and the revision stays. The tween is
            // still playing, and a later positive step moves it on.
            if (t.progress <= t.windowStart) continue;
            t.progress = std::max(t.progress + step, t.windowStart);
        } else {
            continue; // 0 or NaN: hold
        }
        t.refresh();
    }
    if (completed_.empty()) return;
    // Callbacks may create tweens (moving slots_) or kill them, so they run after the loop and each one
    // looks its tween up again.
    std::vector<TweenHandle> done;
    // Emptying completed_ first means that a callback which calls advance does not run this list
    // again.
    done.swap(completed_);
    for (TweenHandle handle : done) {
        PathTween* t = find(handle);
        if (t && t->onComplete) {
            auto callback = t->onComplete; // a callback that kills its own tween must not destroy itself
            callback(handle);
        }
    }
    done.clear();
    if (completed_.empty()) completed_.swap(done);
}

void TweenSystem::kill(TweenHandle handle) {
    if (!find(handle)) return;
    Slot& slot = slots_[handle.index];
    slot.alive = false;
    slot.tween = PathTween{};
    freeSlots_.push_back(handle.index);
    --alive_;
}

void TweenSystem::killAll() {
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].alive) kill({i, slots_[i].generation});
}

bool TweenSystem::isAlive(TweenHandle handle) const {
    return find(handle) != nullptr;
}

void TweenSystem::play(TweenHandle handle) {
    if (PathTween* t = find(handle); t && !t->complete) t->playing = true;
}

void TweenSystem::pause(TweenHandle handle) {
    if (PathTween* t = find(handle)) t->playing = false;
}

bool TweenSystem::isPlaying(TweenHandle handle) const {
    const PathTween* t = find(handle);
    return t && t->playing && !t->complete;
}

void TweenSystem::restart(TweenHandle handle) {
    PathTween* t = find(handle);
    if (!t) return;
    t->setWindow(0.0f, t->progressEnd(), t->curve.length());
    t->playing = true;
    t->refresh();
}

void TweenSystem::playBetween(TweenHandle handle, int from, int to) {
    PathTween* t = find(handle);
    if (!t) return;
    const int last = t->curve.segmentCount();
    // On a closed path of 4 points last is 4, so 3 to 4 plays the closing segment. A single point
    // has no segments, so every pair is refused.
    if (from < 0 || to <= from || to > last) {
        log::errorf("path tween cannot play from point {} to point {} on a path of {} points; use 0 <= from "
                    "< to <= {}",
                    from, to, t->curve.pointCount(), last);
        return;
    }
    // With points at 0, 4 and 10 units and a linear duration of 5 seconds, playing 0 to 1 gives
    // the window 0..0.4 and takes 2 seconds at rate 1.
    t->setWindow(t->progressAtPoint(from), t->progressAtPoint(to), t->curve.pointDistance(to));
    t->playing = true;
    t->refresh();
}

void TweenSystem::gotoDistance(TweenHandle handle, float distance, bool andPlay) {
    PathTween* t = find(handle);
    if (!t) return;
    t->setWindow(0.0f, t->progressEnd(), t->curve.length());
    // Must follow setWindow, which puts progress at 0. Even a jump to the path's end does not
    // complete the tween; that takes a positive step.
    t->progress = t->progressAtDistance(distance);
    t->playing = andPlay;
    t->refresh();
}

void TweenSystem::setRate(TweenHandle handle, float rate) {
    // No refresh is needed: the rate only affects the next step, not the current placement.
    if (PathTween* t = find(handle)) t->rate = rate;
}

float TweenSystem::rate(TweenHandle handle) const {
    const PathTween* t = find(handle);
    return t ? t->rate : 1.0f;
}

bool TweenSystem::isComplete(TweenHandle handle) const {
    const PathTween* t = find(handle);
    return !t || t->complete;
}

int TweenSystem::completions(TweenHandle handle) const {
    const PathTween* t = find(handle);
    return t ? t->completions : 0;
}

std::optional<TweenOutput> TweenSystem::output(TweenHandle handle) const {
    const PathTween* t = find(handle);
    if (!t) return std::nullopt;
    return t->out;
}

float TweenSystem::distance(TweenHandle handle) const {
    const PathTween* t = find(handle);
    return t ? t->currentDistance() : 0.0f;
}

float TweenSystem::length(TweenHandle handle) const {
    const PathTween* t = find(handle);
    return t ? t->curve.length() : 0.0f;
}

} // namespace tg
