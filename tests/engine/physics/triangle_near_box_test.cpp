// The quick pass that spares trigger-against-mesh tests their GJK on far triangles: it may keep a far
// triangle, but it must never drop one that comes within reach of the box.
#include "engine/physics/world_impl.h"

#include <gtest/gtest.h>

using namespace tg::physics;

namespace {

TEST(TriangleNearBox, DropsOnlyTrianglesClearlyOutOfReach) {
    const btVector3 half(1, 0.5f, 2); // a box 2 × 1 × 4 round the origin
    const btScalar reach = 0.1f;
    const struct {
        const char* what;
        btVector3 a, b, c;
        bool near;
    } cases[] = {
        {"a small triangle inside", {0, 0, 0}, {0.2f, 0, 0}, {0, 0.2f, 0}, true},
        {"a big floor cutting through, every corner outside", {-50, 0, -50}, {50, 0, -50}, {0, 0, 50}, true},
        {"a floor just under the bottom face, within reach",
         {-50, -0.55f, -50},
         {50, -0.55f, -50},
         {0, -0.55f, 50},
         true},
        {"a floor under the bottom face, past reach",
         {-50, -0.7f, -50},
         {50, -0.7f, -50},
         {0, -0.7f, 50},
         false},
        {"beside the +x face, past reach", {1.2f, -5, -5}, {1.2f, 5, -5}, {1.2f, 0, 5}, false},
        // Past the box's +x +y edge: no face or triangle normal separates it, only an edge's cross axis.
        {"past an edge, out of reach", {1.4f, 0.45f, -5}, {0.95f, 0.9f, 5}, {5, 5, 0}, false},
        {"past an edge, within reach", {1.1f, 0.45f, -5}, {0.95f, 0.6f, 5}, {5, 5, 0}, true},
        {"a slope clear of the corner", {4, 0, 0}, {0, 2.5f, 0}, {0, 0, 7}, false},
        {"a point inside", {0.5f, 0.1f, 1}, {0.5f, 0.1f, 1}, {0.5f, 0.1f, 1}, true},
        {"a point outside", {0.5f, 0.1f, 2.5f}, {0.5f, 0.1f, 2.5f}, {0.5f, 0.1f, 2.5f}, false},
        {"a needle through the box", {0, 0, -10}, {0, 0, 10}, {0, 0, 10}, true},
    };
    for (const auto& c : cases) {
        const btVector3 corners[3] = {c.a, c.b, c.c};
        EXPECT_EQ(triangleNearBox(corners, half, reach), c.near) << c.what;
    }
}

} // namespace
