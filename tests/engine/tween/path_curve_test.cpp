/*
 * Checks PathCurve, which turns a list of points into a path that is read by distance travelled.
 * The tests build curved and linear, open and closed paths, then compare positions, tangents and
 * segment lengths with the points they came from. They also pin down what happens beyond the ends
 * and with too few or coinciding points.
 */
#include "engine/tween/path_curve.h"

#include <gtest/gtest.h>

using namespace tg;

namespace {

// Unevenly spaced, turning both ways and climbing: the shape that breaks naive parameterisations.
const std::vector<Vec3> kWinding = {{0, 0, 0}, {2, 0, 8}, {3, 1, 9}, {12, 2, 12}, {14, 0, 30}, {4, 0, 34}};

// Compares by the distance between the two points, not axis by axis. A tolerance of 0 asks for an
// exact match.
void expectNear(const Vec3& a, const Vec3& b, float tolerance) {
    EXPECT_NEAR(glm::distance(a, b), 0.0f, tolerance)
        << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

} // namespace

TEST(PathCurve, PassesThroughEveryPointAtItsDistance) {
    struct Case {
        PathType type;
        bool closed;
    } cases[] = {{PathType::curved, false},
                 {PathType::curved, true},
                 {PathType::linear, false},
                 {PathType::linear, true}};
    for (const Case& c : cases) {
        PathCurve curve(kWinding, c.type, c.closed);
        // Six points have five gaps between them; closing the path adds a sixth segment from the
        // last point to the first.
        ASSERT_EQ(curve.segmentCount(), c.closed ? 6 : 5);
        for (int i = 0; i < curve.pointCount(); ++i)
            expectNear(curve.positionAt(curve.pointDistance(i)), kWinding[static_cast<size_t>(i)], 1e-4f);
        float sum = 0;
        for (int s = 0; s < curve.segmentCount(); ++s)
            sum += curve.segmentLength(s);
        // Looser than a single comparison, because the rounding of each segment adds up.
        EXPECT_NEAR(sum, curve.length(), 1e-3f);
    }
}

TEST(PathCurve, LinearLengthIsTheChordsAndCurvedIsLonger) {
    PathCurve linear(kWinding, PathType::linear, false);
    float chords = 0;
    for (size_t i = 1; i < kWinding.size(); ++i)
        chords += glm::distance(kWinding[i - 1], kWinding[i]);
    EXPECT_NEAR(linear.length(), chords, 1e-4f);
    EXPECT_NEAR(linear.segmentLength(0), glm::distance(kWinding[0], kWinding[1]), 1e-5f);

    PathCurve curved(kWinding, PathType::curved, false);
    // A path through the same points cannot be shorter than the straight lines between them. The
    // upper bound of 15 percent catches a curve that swings out too far.
    EXPECT_GT(curved.length(), chords);
    EXPECT_LT(curved.length(), chords * 1.15f);
}

TEST(PathCurve, DistanceIsArcLengthOnUnevenCollinearPoints) {
    // Points 1, 2, 7, 20 apart on a line: the curve is the line, and distance d must land at x = d.
    // A linear path has one sample per segment, so its distance table is as uneven as the points.
    const std::vector<Vec3> line = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {10, 0, 0}, {30, 0, 0}};
    for (PathType type : {PathType::curved, PathType::linear}) {
        PathCurve curve(line, type, false);
        EXPECT_NEAR(curve.length(), 30.0f, 1e-3f);
        // A step of 0.25 is exact in binary, so the loop lands on 30 itself and tests the far end
        // too.
        for (float d = 0; d <= 30.0f; d += 0.25f) {
            const Vec3 p = curve.positionAt(d);
            EXPECT_NEAR(p.x, d, 0.02f) << d;
            EXPECT_NEAR(curve.tangentAt(d).x, 1.0f, 1e-4f) << d;
        }
    }
}

TEST(PathCurve, ClosedPathWrapsAndOpenPathClamps) {
    PathCurve closed(kWinding, PathType::curved, true);
    const float total = closed.length();
    // On a closed path the index one past the last point is valid and means the first point again,
    // a full lap later.
    EXPECT_FLOAT_EQ(closed.pointDistance(closed.pointCount()), total);
    expectNear(closed.positionAt(total), kWinding[0], 1e-4f);
    for (float d : {0.5f, 7.0f, 41.0f}) {
        expectNear(closed.positionAt(total + d), closed.positionAt(d), 1e-3f);
        // Negative distances wrap as well: d - total is the same place one lap earlier.
        expectNear(closed.positionAt(d - total), closed.positionAt(d), 1e-3f);
    }
    // Smooth across the seam: no corner where the last point joins the first.
    const std::vector<Vec3> ring = {{0, 0, 0}, {10, 0, 2}, {14, 0, 12}, {6, 0, 18}, {-4, 0, 10}};
    PathCurve loop(ring, PathType::curved, true);
    // For unit tangents a dot product above 0.999 means they differ by less than about 2.6
    // degrees.
    EXPECT_GT(glm::dot(loop.tangentAt(0.01f), loop.tangentAt(loop.length() - 0.01f)), 0.999f);

    PathCurve open(kWinding, PathType::curved, false);
    expectNear(open.positionAt(open.length() + 50), kWinding.back(), 1e-4f);
    expectNear(open.positionAt(-3), kWinding.front(), 1e-6f);
}

TEST(PathCurve, DegenerateInputStaysFinite) {
    const std::vector<Vec3> single = {{1, 2, 3}};
    PathCurve one(single, PathType::curved, true);
    EXPECT_EQ(one.segmentCount(), 0);
    // Closing was asked for, but a single point has nothing to close, so the curve reports itself
    // open.
    EXPECT_FALSE(one.closed());
    expectNear(one.positionAt(5), single[0], 0);
    // With no direction to give, the tangent is zero; normalising a zero vector would give NaN.
    EXPECT_EQ(one.tangentAt(0), Vec3(0));

    // Stacked points: a zero-length segment in the middle must not poison its neighbours.
    const std::vector<Vec3> stacked = {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 0, 5}, {5, 0, 5}};
    PathCurve curve(stacked, PathType::curved, false);
    // Points 1 and 2 coincide, so the segment between them has no length to divide by.
    EXPECT_FLOAT_EQ(curve.segmentLength(1), 0.0f);
    // Starts before the path and ends beyond it, so the clamped ranges are checked along with the
    // stacked points.
    for (float d = -1; d <= curve.length() + 1; d += 0.25f) {
        const Vec3 p = curve.positionAt(d), t = curve.tangentAt(d);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << d;
        ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z)) << d;
    }
    expectNear(curve.positionAt(curve.length()), stacked.back(), 1e-4f);
    EXPECT_EQ(PathCurve().positionAt(3), Vec3(0));
}
