#pragma once
// A path through a list of points, measured by arc length so that movers can run along it at a constant
// number of units per second.
//
// Curved paths are centripetal Catmull-Rom splines: they pass through every point, never form cusps or
// loops inside a segment, and stay close to the polyline even where the points are unevenly spaced. The
// ends of an open path mirror their neighbour, so the path leaves its first point along the first chord.
// Segment s runs from point s to point s + 1; a closed path has one more segment, from the last point back
// to the first.
#include "engine/core/math.h"

#include <span>
#include <vector>

namespace tg {

// How a path runs between its points.
enum class PathType {
    linear, // straight segments, corners at the points
    curved, // a smooth curve through every point
};

class PathCurve {
public:
    // Samples of the arc-length table per curved segment. With the Newton step between samples the speed
    // along the curve stays within 0.1% of constant.
    static constexpr int kSamplesPerSegment = 16;

    // An empty path: no points, length 0, every position at the origin.
    PathCurve() = default;
    // Builds and measures the path. Trap: points must be finite (the tween service drops the others).
    // A closed path needs two points or more to have a closing segment.
    PathCurve(std::span<const Vec3> points, PathType type, bool closed);

    const std::vector<Vec3>& points() const { return points_; }
    int pointCount() const { return static_cast<int>(points_.size()); }
    // Open: pointCount() - 1; closed: pointCount() (the closing segment is the last one).
    int segmentCount() const { return static_cast<int>(segments_.size()); }
    PathType type() const { return type_; }
    bool closed() const { return closed_; }

    // Whole length in units.
    float length() const { return table_.empty() ? 0.0f : table_.back(); }
    // Distance of point i from the start, for i in 0..segmentCount(); on a closed path point
    // segmentCount() is the return to the first point and lies at length(). Out of range clamps.
    float pointDistance(int i) const;
    // Length of segment s (0..segmentCount() - 1); 0 out of range.
    float segmentLength(int s) const;

    // Position at a distance from the start. Open paths clamp to 0..length(); closed paths wrap, so
    // length() + d is the same place as d. A non-finite distance reads as 0.
    Vec3 positionAt(float distance) const;
    // Unit direction of travel at that distance; zero where the path has no length (one point, or points
    // on top of each other).
    Vec3 tangentAt(float distance) const;

private:
    // One segment as a cubic in u = 0..1: c0 + c1 u + c2 u² + c3 u³.
    struct Cubic {
        Vec3 c0, c1, c2, c3;
        Vec3 at(float u) const { return c0 + u * (c1 + u * (c2 + u * c3)); }
        Vec3 slope(float u) const { return c1 + u * (2.0f * c2 + 3.0f * u * c3); }
        // Arc length from u = a to b by three-point Gauss-Legendre; exact enough over one table sample.
        float arc(float a, float b) const;
    };
    struct Place {
        int segment;
        float u;
    };

    void buildSegments();
    void measure();
    float wrapOrClamp(float distance) const;
    Place locate(float distance) const;
    // Index of the first table entry above the distance, among all but the last (upper_bound's answer).
    size_t firstSampleAbove(float distance) const;

    std::vector<Vec3> points_;
    std::vector<Cubic> segments_;
    // Cumulative arc length at each sample: entry s * samples_ + j is the start of segment s plus j
    // samples; the last entry is the whole length.
    std::vector<float> table_;
    int samples_ = 1;
    // starts_[b]: firstSampleAbove(b · bucketWidth_), where a search for a distance in bucket b begins.
    std::vector<size_t> starts_;
    float bucketWidth_ = 1.0f;
    PathType type_ = PathType::linear;
    bool closed_ = false;
};

} // namespace tg
