#pragma once
// A level's course: the road's control points from the level's table row (a straight start, then bends and
// straights with hills, the finish on a straight, a run-out after it), and the places along it where things
// stand. The course always heads up the world's z axis, never more than 70° off it, so the chase camera's
// reference direction holds and "further along" always means "further up z".
#include "game/track/road_spline.h"
#include "tools/levelgen/level_table.h"

#include <cstdint>
#include <vector>

namespace tg::levelgen {

// Our own generator and ranges, so a seed gives the same levels with every standard library.
class Dice {
public:
    explicit Dice(uint64_t seed) : state_(seed * 0x9e3779b97f4a7c15ull + 0x632be59bd9b4e019ull) {}
    uint64_t next();
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<uint64_t>(n)) : 0; }

private:
    uint64_t state_;
};

struct Course {
    std::vector<game::RoadPoint> points;
    game::RoadCurve curve;
    int gridPoint = 0; // the control point on the start line
    float start = 0;   // distance of the start line along the curve, m
    float finish = 0;  // distance of the finish line
    float runOut = 0;  // the road's end
};

Course makeCourse(const LevelSpec& level);

// A place on the course: the centre line at `distance`, moved `lateral` m across the surface (+ right) and
// `height` m up from it.
struct Place {
    Vec3 position{0.0f};
    Vec3 rotation{0.0f}; // pitch, heading, roll (the surface's bank), degrees
};
Place placeOn(const Course& course, float distance, float lateral = 0, float height = 0);
// The heading of the road at a distance, degrees (0 = +z, positive right).
float headingAt(const Course& course, float distance);

// Stretches of the course already taken by something, so nothing lands on top of anything else.
class Slots {
public:
    bool free(float from, float to) const;
    void take(float from, float to) { taken_.push_back({from, to}); }
    // The free stretch whose start lies nearest `target` (either side) within from .. limit − length.
    template <typename Fits>
    float nearest(float target, float from, float limit, float length, Fits fits, float step = 5) const {
        for (float k = 0; target - k >= from || target + k + length <= limit; k += step)
            for (float d : {target + k, target - k})
                if (d >= from && d + length <= limit && free(d, d + length) && fits(d)) return d;
        return -1;
    }

private:
    struct Span {
        float from, to;
    };
    std::vector<Span> taken_;
};

// The largest |curvature| over a stretch, 1/m.
float sharpestBend(const Course& course, float from, float to);

} // namespace tg::levelgen
