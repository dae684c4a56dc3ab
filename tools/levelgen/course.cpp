/*
 * Turns a level's table row into a road and answers questions about places along it. A seeded plan
 * of bends and straights is walked metre by metre to drop control points, which are then banked
 * and joined into the curve. Placement, heading and sharpness are all read from that finished
 * curve by distance.
 */
#include "tools/levelgen/course.h"

#include <algorithm>
#include <cmath>

namespace tg::levelgen {

// SplitMix64: the state steps by a fixed odd number and the result is a scrambled copy of it; the
// overflow wraps on purpose.
uint64_t Dice::next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

namespace {

constexpr float kLead = 100;      // m of straight after the start line
constexpr float kFinishRun = 120; // m of straight before the finish line
constexpr float kRunOut = 160;    // m of road after it
constexpr float kMaxHeading = 70; // degrees off +z
constexpr float kBankGain = 520;  // degrees of bank per 1/m of curvature: 10° at a 52 m radius
constexpr float kMaxBank = 12;

struct Segment {
    float length; // m
    float turn;   // degrees, + right; 0 for a straight
};

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// All draws come from one stream, so adding or moving one here changes those after it, the hill
// waves in makeCourse included.
std::vector<Segment> plan(const LevelSpec& level, Dice& dice) {
    std::vector<Segment> bends;
    float heading = 0, arcs = 0;
    float sign = dice.unit() < 0.5f ? 1.0f : -1.0f;
    float widest = std::min(90.0f, 35 + 2.5f * level.number);
    for (int i = 0; i < level.bends; ++i) {
        float size = dice.range(25, widest);
        if (dice.unit() < 0.7f) sign = -sign; // mostly S-bends
        float target = std::clamp(heading + sign * size, -kMaxHeading, kMaxHeading);
        // Near the limit the clamp leaves hardly any turn, so the bend goes the other way: at
        // heading 60, a right bend of 40 stops at 70, only 10 off, and becomes a left bend to 20.
        if (std::abs(target - heading) < 15)
            target = std::clamp(heading - sign * size, -kMaxHeading, kMaxHeading);
        float turn = target - heading;
        float radius = level.minRadius * dice.range(1.0f, 1.8f);
        float arc = std::abs(turn) * kDeg2Rad * radius;
        // Reserves 40 m of straight per accepted bend on average, so what is shared out below
        // stays positive.
        if (kLead + kFinishRun + arcs + arc + 40.0f * (i + 1) > level.length) break; // no room for more
        bends.push_back({arc, turn});
        arcs += arc;
        heading = target;
        sign = turn > 0 ? 1.0f : -1.0f;
    }
    // What is left goes to the straights between the bends, some longer than others.
    float left = level.length - kLead - kFinishRun - arcs;
    std::vector<float> weights;
    float total = 0;
    for (size_t i = 0; i < bends.size(); ++i)
        total += weights.emplace_back(dice.range(0.5f, 1.5f));
    std::vector<Segment> out{{kLead, 0}};
    for (size_t i = 0; i < bends.size(); ++i) {
        out.push_back(bends[i]);
        out.push_back({left * weights[i] / total, 0});
    }
    if (bends.empty()) out.push_back({left, 0});
    out.push_back({kFinishRun + kRunOut, 0});
    return out;
}

} // namespace

Course makeCourse(const LevelSpec& level) {
    Dice dice(static_cast<uint64_t>(level.seed()));
    std::vector<Segment> segments = plan(level, dice);

    const float a1 = level.hills, a2 = level.hills * 0.2f;
    const float wave1 = dice.range(600, 900), wave2 = dice.range(260, 340);
    const float phase1 = dice.range(0, 2 * kPi), phase2 = dice.range(0, 2 * kPi);
    // Subtracting the waves' values at s = 0 starts the road at height 0, level with the run-up;
    // smooth then fades the hills in over 150 m.
    auto heightAt = [&](float s) {
        return smooth(s / 150) *
               (a1 * std::sin(2 * kPi * s / wave1 + phase1) + a2 * std::sin(2 * kPi * s / wave2 + phase2) -
                a1 * std::sin(phase1) - a2 * std::sin(phase2));
    };

    Course course;
    // A run-up behind the start line, so the bike and the grid stand on road.
    course.points.push_back({{0, 0, -40}, 0});
    course.points.push_back({{0, 0, -20}, 0});
    course.points.push_back({{0, 0, 0}, 0});
    course.gridPoint = 2;

    float x = 0, z = 0, heading = 0, s = 0, sinceEmit = 0;
    for (const Segment& seg : segments) {
        const float spacing = seg.turn != 0 ? 12.0f : 25.0f;
        const float rate = seg.length > 0 ? seg.turn / seg.length : 0; // degrees per m
        for (float done = 0; done < seg.length;) {
            float step = std::min(1.0f, seg.length - done);
            // Half the turn before the move and half after, so each step follows its mean heading.
            heading += rate * step / 2;
            x += std::sin(heading * kDeg2Rad) * step;
            z += std::cos(heading * kDeg2Rad) * step;
            heading += rate * step / 2;
            done += step;
            s += step;
            sinceEmit += step;
            bool end = done >= seg.length;
            // A 53 m straight begun right at a point gets points at 25 and 50; its last 3 m are
            // too short for another and count towards the next segment's spacing.
            if (sinceEmit >= spacing || (end && sinceEmit > 4)) {
                course.points.push_back({{x, heightAt(s), z}, 0});
                sinceEmit = 0;
            }
        }
    }

    // Banks follow the bends: the road leans into each one.
    game::RoadCurve flat(course.points, false);
    for (size_t i = 0; i < course.points.size(); ++i) {
        // Curvature is positive to the right, so right bends bank negative: a 100 m radius gives
        // -5.2°, and below about 43 m the limit holds.
        float k = flat.curvatureAt(flat.pointDistance(static_cast<int>(i)));
        course.points[i].bank = std::round(std::clamp(-k * kBankGain, -kMaxBank, kMaxBank) * 10) / 10;
    }
    // Built again because flat has no banks; the distances below must come from the curve that is
    // kept.
    course.curve = game::RoadCurve(course.points, false);
    course.start = course.curve.pointDistance(course.gridPoint);
    course.finish = course.start + level.length;
    course.runOut = course.curve.length();
    return course;
}

Place placeOn(const Course& course, float distance, float lateral, float height) {
    game::RoadFrame f = course.curve.frameAt(distance);
    Place p;
    p.position = f.position + f.right * lateral + f.up * height;
    float heading = std::atan2(f.forward.x, f.forward.z) * kRad2Deg;
    // Rounding can push a unit vector's y just past 1, where asin gives NaN. Climbing is negative
    // pitch.
    float pitch = -std::asin(std::clamp(f.forward.y, -1.0f, 1.0f)) * kRad2Deg;
    p.rotation = {pitch, heading, course.curve.bankAt(distance)};
    return p;
}

float headingAt(const Course& course, float distance) {
    Vec3 t = course.curve.tangentAt(distance);
    return std::atan2(t.x, t.z) * kRad2Deg;
}

// Stretches that only touch do not clash: 60 to 120 leaves 120 to 150 free.
bool Slots::free(float from, float to) const {
    return std::none_of(taken_.begin(), taken_.end(),
                        [&](const Span& s) { return from < s.to && s.from < to; });
}

// Samples every 2 m, so `to` itself is read only when it falls on a step; an empty stretch gives
// 0, as a straight does.
float sharpestBend(const Course& course, float from, float to) {
    float worst = 0;
    for (float d = from; d <= to; d += 2)
        worst = std::max(worst, std::abs(course.curve.curvatureAt(d)));
    return worst;
}

} // namespace tg::levelgen
