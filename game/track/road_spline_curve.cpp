// The road's centre line: the path mover's curve through the control points (so an opponent on a path
// through the same points rides the centre line), with banking eased between the points.
#include "game/track/road_spline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tg::game {

void RoadPoint::describe(RecordBuilder<RoadPoint>& b) {
    b.field("position", &RoadPoint::position).field("bank", &RoadPoint::bank);
}

namespace {

std::vector<Vec3> positionsOf(const std::vector<RoadPoint>& points) {
    std::vector<Vec3> out;
    out.reserve(points.size());
    for (const auto& p : points)
        if (std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z))
            out.push_back(p.position);
    return out;
}

Vec3 flatRight(const Vec3& forward) {
    Vec3 r = glm::cross(Vec3(0, 1, 0), forward);
    float len = glm::length(r);
    return len > 1e-5f ? r / len : Vec3(1, 0, 0);
}

} // namespace

RoadCurve::RoadCurve(std::vector<RoadPoint> points, bool closed) : points_(std::move(points)) {
    // Points the curve drops (not finite) must not shift the banks of the others.
    points_.erase(std::remove_if(points_.begin(), points_.end(),
                                 [](const RoadPoint& p) {
                                     return !std::isfinite(p.position.x) || !std::isfinite(p.position.y) ||
                                            !std::isfinite(p.position.z);
                                 }),
                  points_.end());
    std::vector<Vec3> positions = positionsOf(points_);
    path_ = PathCurve(positions, PathType::curved, closed && positions.size() >= 3);
    for (int i = 0; i <= path_.segmentCount(); ++i)
        pointDistances_.push_back(path_.pointDistance(i));
    int n = static_cast<int>(std::ceil(length() / kTableStep)) + 1;
    if (length() <= 0) n = 1;
    table_.reserve(n);
    for (int i = 0; i < n; ++i)
        table_.push_back(path_.positionAt(std::min(i * kTableStep, length())));
    for (size_t first = 0; first < table_.size(); first += kChunkSize) {
        const size_t end = std::min(first + kChunkSize, table_.size());
        Vec3 lo = table_[first], hi = table_[first];
        for (size_t i = first; i < end; ++i)
            lo = glm::min(lo, table_[i]), hi = glm::max(hi, table_[i]);
        const Vec3 centre = 0.5f * (lo + hi);
        double radius = 0;
        for (size_t i = first; i < end; ++i)
            radius = std::max(radius, glm::length(glm::dvec3(table_[i]) - glm::dvec3(centre)));
        chunks_.push_back({centre, radius * (1 + 1e-6) + 1e-6});
    }
    for (size_t first = 0; first < chunks_.size(); first += kGroupSize) {
        const size_t end = std::min(first + kGroupSize, chunks_.size());
        glm::dvec3 lo = chunks_[first].centre, hi = lo;
        for (size_t c = first; c < end; ++c) {
            lo = glm::min(lo, glm::dvec3(chunks_[c].centre) - chunks_[c].radius);
            hi = glm::max(hi, glm::dvec3(chunks_[c].centre) + chunks_[c].radius);
        }
        const Vec3 centre = Vec3(0.5 * (lo + hi));
        double radius = 0;
        for (size_t c = first; c < end; ++c)
            radius = std::max(radius, glm::length(glm::dvec3(chunks_[c].centre) - glm::dvec3(centre)) +
                                          chunks_[c].radius);
        groups_.push_back({centre, radius * (1 + 1e-6) + 1e-6});
    }
}

float RoadCurve::wrap(float distance) const {
    float len = length();
    if (len <= 0 || !std::isfinite(distance)) return 0;
    if (!closed()) return std::clamp(distance, 0.0f, len);
    float d = std::fmod(distance, len);
    return d < 0 ? d + len : d;
}

Vec3 RoadCurve::tangentAt(float distance) const {
    Vec3 t = path_.tangentAt(distance);
    return glm::length(t) > 0 ? t : Vec3(0, 0, 1);
}

float RoadCurve::bankAt(float distance) const {
    int n = static_cast<int>(points_.size());
    if (n == 0) return 0;
    if (n == 1 || length() <= 0) return points_[0].bank;
    float d = wrap(distance);
    int segments = path_.segmentCount();
    // The segment holding d: the last one whose start lies at or before it.
    auto it = std::upper_bound(pointDistances_.begin(), pointDistances_.end(), d);
    int s = std::clamp(static_cast<int>(it - pointDistances_.begin()) - 1, 0, segments - 1);
    float a = pointDistances_[s], b = pointDistances_[s + 1];
    float u = b > a ? std::clamp((d - a) / (b - a), 0.0f, 1.0f) : 0.0f;
    u = u * u * (3 - 2 * u); // flat at the points, so the twist has no kinks
    float from = points_[s].bank, to = points_[(s + 1) % n].bank;
    return from + (to - from) * u;
}

float RoadCurve::curvatureAt(float distance) const {
    float len = length();
    if (len <= 0) return 0;
    const float h = std::min(1.0f, len / 4);
    float a = distance - h, b = distance + h;
    if (!closed()) {
        float d = wrap(distance);
        a = std::max(0.0f, d - h);
        b = std::min(len, d + h);
    }
    if (b - a <= 0) return 0;
    Vec3 t1 = tangentAt(a), t2 = tangentAt(b);
    Vec2 f1 = Vec2(t1.x, t1.z), f2 = Vec2(t2.x, t2.z);
    if (glm::length(f1) < 1e-5f || glm::length(f2) < 1e-5f) return 0;
    f1 = glm::normalize(f1);
    f2 = glm::normalize(f2);
    // Seen from above with x right and z forward, turning right takes +z towards +x.
    float turn = std::atan2(f1.y * f2.x - f1.x * f2.y, glm::dot(f1, f2));
    return turn / (b - a);
}

RoadBends::RoadBends(const RoadCurve& curve) : length_(curve.length()), closed_(curve.closed()) {
    if (length_ <= 0) return;
    const int n = static_cast<int>(std::ceil(length_ / kStep)) + 1;
    table_.reserve(n);
    for (int i = 0; i < n; ++i)
        table_.push_back(curve.curvatureAt(std::min(i * kStep, length_)));
}

float RoadBends::at(float distance) const {
    if (table_.empty() || !std::isfinite(distance)) return 0;
    float d = distance;
    if (closed_) {
        d = std::fmod(d, length_);
        if (d < 0) d += length_;
    }
    d = std::clamp(d, 0.0f, length_);
    const size_t last = table_.size() - 1;
    const size_t i = std::min(static_cast<size_t>(d / kStep), last);
    if (i == last) return table_[last];
    const float from = i * kStep, to = std::min((i + 1) * kStep, length_);
    const float u = to > from ? std::clamp((d - from) / (to - from), 0.0f, 1.0f) : 0.0f;
    return table_[i] + (table_[i + 1] - table_[i]) * u;
}

RoadFrame RoadCurve::frameAt(float distance) const {
    RoadFrame f;
    f.position = positionAt(distance);
    f.forward = tangentAt(distance);
    Vec3 right = flatRight(f.forward);
    Vec3 up = glm::normalize(glm::cross(f.forward, right));
    Quat roll = angleAxis(bankAt(distance), f.forward);
    f.right = roll * right;
    f.up = roll * up;
    return f;
}

float RoadCurve::surfaceHeightAt(float distance, float lateral) const {
    RoadFrame f = frameAt(distance);
    return f.position.y + f.right.y * lateral;
}

RoadNearest RoadCurve::nearest(const Vec3& point) const {
    RoadNearest out;
    if (table_.empty()) return out;
    // The first nearest table entry. Chunks that lie wholly farther than the best so far are skipped, with a
    // margin far above float rounding, so the answer is the one a scan of every entry gives.
    size_t best = 0;
    float bestSq = std::numeric_limits<float>::max();
    auto scan = [&](size_t chunk) {
        const size_t first = chunk * kChunkSize, end = std::min(first + kChunkSize, table_.size());
        for (size_t i = first; i < end; ++i) {
            Vec3 d = table_[i] - point;
            float sq = glm::dot(d, d);
            if (sq < bestSq || (sq == bestSq && i < best)) bestSq = sq, best = i;
        }
    };
    auto centreSq = [&](const Chunk& chunk) {
        const glm::dvec3 d = glm::dvec3(point) - glm::dvec3(chunk.centre);
        return glm::dot(d, d);
    };
    auto nearestIn = [&](const std::vector<Chunk>& spheres, size_t first, size_t end) {
        size_t found = first;
        double foundSq = std::numeric_limits<double>::max();
        for (size_t c = first; c < end; ++c)
            if (double sq = centreSq(spheres[c]); sq < foundSq) foundSq = sq, found = c;
        return found;
    };
    // Any chunk will do to start from; the nearest chunk of the nearest group usually holds the answer.
    const size_t startGroup = nearestIn(groups_, 0, groups_.size());
    const size_t start =
        nearestIn(chunks_, startGroup * kGroupSize, std::min((startGroup + 1) * kGroupSize, chunks_.size()));
    scan(start);
    // A sphere can hold something as near as the best only if its centre lies within its radius plus the
    // best distance: squared both sides, so the root is taken only when the best changes.
    float reachFor = -1;
    double reach = 0;
    auto mayHold = [&](const Chunk& sphere) {
        if (bestSq != reachFor) reachFor = bestSq, reach = std::sqrt(double(bestSq) * (1 + 1e-4) + 1e-9);
        const double within = sphere.radius + reach;
        return centreSq(sphere) <= within * within;
    };
    for (size_t g = 0; g < groups_.size(); ++g) {
        if (!mayHold(groups_[g])) continue;
        for (size_t c = g * kGroupSize, end = std::min(c + kGroupSize, chunks_.size()); c < end; ++c)
            if (c != start && mayHold(chunks_[c])) scan(c);
    }
    float s = std::min(best * kTableStep, length());
    // Newton steps on the distance along the tangent, kept to the table cells either side.
    float lo = s - kTableStep, hi = s + kTableStep;
    for (int k = 0; k < 5; ++k) {
        float step = glm::dot(point - positionAt(s), tangentAt(s));
        s = std::clamp(s + step, lo, hi);
        if (!closed()) s = std::clamp(s, 0.0f, length());
    }
    s = wrap(s);
    RoadFrame f = frameAt(s);
    out.distance = s;
    out.position = f.position;
    out.lateral = glm::dot(point - f.position, f.right);
    out.gap = glm::length(point - f.position);
    return out;
}

} // namespace tg::game
