#include "engine/tween/path_curve.h"

#include <algorithm>
#include <cmath>

namespace tg {
namespace {

// Points closer than this count as one point.
constexpr float kSamePoint = 1e-5f;

// Newton steps that correct the straight-line guess between two samples of the arc-length table.
constexpr int kRefineSteps = 1;

} // namespace

PathCurve::PathCurve(std::span<const Vec3> points, PathType type, bool closed)
    : points_(points.begin(), points.end()), type_(type), closed_(closed && points.size() >= 2) {
    samples_ = type_ == PathType::curved ? kSamplesPerSegment : 1;
    buildSegments();
    measure();
}

float PathCurve::Cubic::arc(float a, float b) const {
    const float half = 0.5f * (b - a), middle = 0.5f * (a + b);
    constexpr float node = 0.7745966692f; // sqrt(3/5)
    return half * ((5.0f / 9.0f) * glm::length(slope(middle - half * node)) +
                   (8.0f / 9.0f) * glm::length(slope(middle)) +
                   (5.0f / 9.0f) * glm::length(slope(middle + half * node)));
}

void PathCurve::buildSegments() {
    const int n = pointCount();
    const int count = n < 2 ? 0 : (closed_ ? n : n - 1);
    segments_.resize(static_cast<size_t>(count));
    auto point = [&](int i) { return points_[static_cast<size_t>((i % n + n) % n)]; };
    for (int s = 0; s < count; ++s) {
        const Vec3 p1 = point(s), p2 = point(s + 1);
        Cubic& c = segments_[static_cast<size_t>(s)];
        const float chord = glm::distance(p1, p2);
        if (type_ == PathType::linear || chord < kSamePoint) {
            c = {p1, p2 - p1, Vec3(0), Vec3(0)};
            continue;
        }
        // Neighbours beyond the ends of an open path, or on top of their point, are mirrored through it
        // so every knot interval below is positive.
        Vec3 p0 = (closed_ || s > 0) ? point(s - 1) : 2.0f * p1 - p2;
        Vec3 p3 = (closed_ || s + 2 < n) ? point(s + 2) : 2.0f * p2 - p1;
        if (glm::distance(p0, p1) < kSamePoint) p0 = 2.0f * p1 - p2;
        if (glm::distance(p2, p3) < kSamePoint) p3 = 2.0f * p2 - p1;
        // Centripetal knots: each interval is the square root of its chord. The tangents are those of
        // the non-uniform Catmull-Rom spline, dp/dt at the knots, scaled by the middle interval so the
        // segment becomes a plain Hermite cubic over u = 0..1.
        const float t0 = std::sqrt(glm::distance(p0, p1));
        const float t1 = std::sqrt(chord);
        const float t2 = std::sqrt(glm::distance(p2, p3));
        const Vec3 m1 = t1 * ((p1 - p0) / t0 - (p2 - p0) / (t0 + t1) + (p2 - p1) / t1);
        const Vec3 m2 = t1 * ((p2 - p1) / t1 - (p3 - p1) / (t1 + t2) + (p3 - p2) / t2);
        c = {p1, m1, -3.0f * p1 + 3.0f * p2 - 2.0f * m1 - m2, 2.0f * p1 - 2.0f * p2 + m1 + m2};
    }
}

void PathCurve::measure() {
    table_.assign(static_cast<size_t>(segmentCount() * samples_ + 1), 0.0f);
    float total = 0.0f;
    size_t k = 0;
    for (const Cubic& c : segments_) {
        for (int j = 1; j <= samples_; ++j) {
            total += c.arc(static_cast<float>(j - 1) / static_cast<float>(samples_),
                           static_cast<float>(j) / static_cast<float>(samples_));
            table_[++k] = total;
        }
    }
    // Where a search of the table starts: buckets of even width, each holding the index the search
    // would return at its left edge. Samples are near evenly spaced, so a search walks an entry or two.
    starts_.clear();
    const size_t count = table_.size() - 1; // the last entry is never returned
    if (count == 0 || !(total > 0.0f)) return;
    bucketWidth_ = total / static_cast<float>(count);
    starts_.resize(count + 1);
    size_t i = 0;
    for (size_t b = 0; b <= count; ++b) {
        const float edge = static_cast<float>(b) * bucketWidth_;
        while (i < count && table_[i] <= edge)
            ++i;
        starts_[b] = i;
    }
}

size_t PathCurve::firstSampleAbove(float distance) const {
    // The same answer as std::upper_bound over all entries but the last, started near it.
    const size_t count = table_.size() - 1;
    if (starts_.empty())
        return static_cast<size_t>(std::upper_bound(table_.begin(), table_.end() - 1, distance) -
                                   table_.begin());
    const float bucket = distance / bucketWidth_;
    size_t i = starts_[bucket >= 0.0f && bucket < static_cast<float>(count) ? static_cast<size_t>(bucket)
                       : bucket < 0.0f                                      ? 0
                                                                            : count];
    // The bucket's edge is rounded: step back over entries that lie above the distance after all.
    while (i > 0 && table_[i - 1] > distance)
        --i;
    while (i < count && table_[i] <= distance)
        ++i;
    return i;
}

float PathCurve::pointDistance(int i) const {
    if (table_.empty()) return 0.0f;
    i = std::clamp(i, 0, segmentCount());
    return table_[static_cast<size_t>(i * samples_)];
}

float PathCurve::segmentLength(int s) const {
    if (s < 0 || s >= segmentCount()) return 0.0f;
    return pointDistance(s + 1) - pointDistance(s);
}

float PathCurve::wrapOrClamp(float distance) const {
    const float total = length();
    if (!std::isfinite(distance)) return 0.0f;
    if (closed_ && total > 0.0f) {
        distance = std::fmod(distance, total);
        if (distance < 0.0f) distance += total;
        return distance;
    }
    return std::clamp(distance, 0.0f, total);
}

PathCurve::Place PathCurve::locate(float distance) const {
    // Last sample at or before the distance, then linear between it and the next one.
    const size_t above = firstSampleAbove(distance);
    const size_t k = above > 0 ? above - 1 : 0;
    const float span = table_[k + 1] - table_[k];
    const float fraction = span > 0.0f ? std::clamp((distance - table_[k]) / span, 0.0f, 1.0f) : 0.0f;
    const int segment = static_cast<int>(k) / samples_;
    const int sample = static_cast<int>(k) % samples_;
    const float step = 1.0f / static_cast<float>(samples_);
    const float start = static_cast<float>(sample) * step;
    float u = start + fraction * step;
    // The curve's speed changes between samples, so the straight-line guess is off by a little; Newton
    // on arc(start, u) = distance - table_[k] takes that out.
    const Cubic& c = segments_[static_cast<size_t>(segment)];
    for (int i = 0; i < kRefineSteps && samples_ > 1; ++i) {
        const float speed = glm::length(c.slope(u));
        if (!(speed > 1e-6f)) break;
        u = std::clamp(u - (table_[k] + c.arc(start, u) - distance) / speed, start, start + step);
    }
    return {segment, u};
}

Vec3 PathCurve::positionAt(float distance) const {
    if (points_.empty()) return Vec3(0);
    if (segments_.empty()) return points_.front();
    const Place place = locate(wrapOrClamp(distance));
    return segments_[static_cast<size_t>(place.segment)].at(place.u);
}

Vec3 PathCurve::tangentAt(float distance) const {
    if (segments_.empty() || length() <= 0.0f) return Vec3(0);
    const Place place = locate(wrapOrClamp(distance));
    const Cubic& c = segments_[static_cast<size_t>(place.segment)];
    Vec3 slope = c.slope(place.u);
    // A curve can stand still for an instant at a knot; the chord of the neighbouring samples still
    // points the way.
    if (glm::length(slope) < 1e-6f) {
        const float step = 1.0f / static_cast<float>(samples_);
        slope = c.at(std::min(place.u + step, 1.0f)) - c.at(std::max(place.u - step, 0.0f));
    }
    const float size = glm::length(slope);
    return size > 1e-9f ? slope / size : Vec3(0);
}

} // namespace tg
