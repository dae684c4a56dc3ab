// Shaped meshes: closed where they should be, facing out, the size they say, sharp where a profile doubles
// a point; and the component that builds one for its object's MeshRenderer.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/render_classes.h"
#include "engine/render/render_components.h"
#include "engine/render/shaped_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tg;

namespace {

// Enclosed volume by the divergence theorem: positive only when every face points out of a closed shape.
float volume(const MeshData& m) {
    // Summed in double, since many small terms of both signs would lose precision in a float.
    double v = 0;
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
        const Vec3 &a = m.vertices[m.triangles[t]], &b = m.vertices[m.triangles[t + 1]],
                   &c = m.vertices[m.triangles[t + 2]];
        v += glm::dot(a, glm::cross(b, c));
    }
    return static_cast<float>(v / 6);
}

// Half a circle as a lathe profile, x being the distance from the axis and y the height. Its 17
// points run from the bottom pole at (0, -1) through (1, 0) at i = 8 to the top pole at (0, 1).
const std::vector<Vec2> kBall = [] {
    std::vector<Vec2> p;
    for (int i = 0; i <= 16; ++i) {
        float a = kPi * (static_cast<float>(i) / 16 - 0.5f);
        p.emplace_back(std::cos(a), std::sin(a));
    }
    return p;
}();

} // namespace

TEST(MeshShapes, ClosedShapesFaceOutAndEncloseTheirVolume) {
    struct Case {
        const char* name;
        std::function<MeshData()> build;
        float volume;
        Vec3 min, max;
    };
    const float r = 0.25f;
    // A rounded box is this inner box grown by r on all sides. Here it is 1.5 by 0.5 by 0, because
    // r is half of the thinnest side.
    const Vec3 inner(2 - 2 * r, 1 - 2 * r, 0.5f - 2 * r);
    // The terms are the inner box, a slab of thickness r on each of its six faces, the quarter
    // cylinders along its edges (four per axis, making one whole cylinder) and the eight corners,
    // which make one ball. With these sizes that is 0 + 0.375 + 0.393 + 0.065, about 0.83.
    const float roundedVolume = inner.x * inner.y * inner.z +
                                2 * r * (inner.x * inner.y + inner.y * inner.z + inner.z * inner.x) +
                                kPi * r * r * (inner.x + inner.y + inner.z) + 4.0f / 3 * kPi * r * r * r;
    const Case cases[] = {
        {"ball", [] { return makeLathe(kBall, 32); }, 4.0f / 3 * kPi, {-1, -1, -1}, {1, 1, 1}},
        {"torus",
         [] { return makeTorus(1, 0.2f, 48, 16); },
         2 * kPi * kPi * 0.04f,
         {-1.2f, -0.2f, -1.2f},
         {1.2f, 0.2f, 1.2f}},
        {"rounded box",
         [] {
             return makeRoundedBox({2, 1, 0.5f}, 0.25f, 6);
         },
         roundedVolume,
         {-1, -0.5f, -0.25f},
         {1, 0.5f, 0.25f}},
        {"bent tube",
         [] {
             // The repeated point adds no length, so the expected volume uses 1 + √2. The end disc
             // stands across the diagonal and reaches 0.1 × 0.707, about 0.07, past (1, 0, 2) in
             // both x and z, hence the bounds 1.07 and 2.07.
             return makeTube({{0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {1, 0, 2}}, 0.1f, 24);
         },
         kPi * 0.01f * (1 + std::sqrt(2.0f)),
         {-0.1f, -0.1f, 0},
         {1.07f, 0.1f, 2.07f}},
        {"spokes",
         [] { return makeSpokes(4, 0.1f, 0.5f, 0.02f); },
         4 * 0.02f * 0.02f * 0.4f,
         {-0.5f, -0.01f, -0.5f},
         {0.5f, 0.01f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData m = c.build();
        ASSERT_EQ(validateMesh(m), "");
        ASSERT_GT(m.triangleCount(), 0u);
        EXPECT_EQ(m.normals.size(), m.vertices.size());
        // The sign matters as much as the size: a mesh wound inwards gives a negative volume and
        // fails. The 5 % leaves room for the flat facets.
        EXPECT_NEAR(volume(m), c.volume, c.volume * 0.05f);
        Bounds b = computeBounds(m);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(b.min[k], c.min[k], 0.03f) << "axis " << k;
            EXPECT_NEAR(b.max[k], c.max[k], 0.03f) << "axis " << k;
        }
    }
}

TEST(MeshShapes, ADoubledProfilePointIsASharpEdgeAndEitherWayRoundFacesOut) {
    // The outline of a cylinder of radius 1 and height 2, from the axis out, up and back to the
    // axis. Both corners appear twice so that the cap and the side each get their own vertices and
    // normals.
    const std::vector<Vec2> can = {{0, 0}, {1, 0}, {1, 0}, {1, 2}, {1, 2}, {0, 2}};
    std::vector<Vec2> reversed(can.rbegin(), can.rend());
    // Both directions must give a positive volume, so the facing cannot simply follow the order of
    // the points.
    for (const auto& profile : {can, reversed}) {
        MeshData m = makeLathe(profile, 24);
        EXPECT_NEAR(volume(m), kPi * 2 * 0.989f, 0.1f); // a 24-sided prism is 98.9 % of the round
        // On the rims every normal is straight along the axis or straight out, never between.
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            const Vec3& n = m.normals[i];
            // Picks the vertices on the rim at y = 0 and leaves out the centre of the cap.
            if (std::abs(m.vertices[i].y) < 1e-5f &&
                glm::length(Vec2(m.vertices[i].x, m.vertices[i].z)) > 0.99f) {
                // Near 1 is a cap normal and near 0 a side normal; one averaged across the edge
                // would be about 0.7.
                EXPECT_TRUE(std::abs(n.y) > 0.999f || std::abs(n.y) < 1e-4f) << "vertex " << i;
            }
        }
    }
}

TEST(MeshShapes, ASweepTurnsOnlyItsPartOfTheProfile) {
    // The sweep is in degrees, measured from the +z axis. At ±60 the band reaches x = ±0.866 and z
    // = 0.5, and in the middle z = 1.
    MeshData band = makeLathe({{1, 0}, {1, 0.5f}}, 12, {-60, 60});
    Bounds b = computeBounds(band);
    EXPECT_NEAR(b.max.x, std::sin(glm::radians(60.0f)), 1e-4f);
    EXPECT_NEAR(b.min.x, -std::sin(glm::radians(60.0f)), 1e-4f);
    EXPECT_NEAR(b.min.z, 0.5f, 1e-4f);
    EXPECT_NEAR(b.max.z, 1, 1e-4f);
}

TEST(MeshShapes, TooLittleToShapeGivesAnEmptyMesh) {
    // One point spans no surface, two equal points give a tube no direction, and spokes that start
    // at 0.5 and end at 0.2 have no length.
    EXPECT_EQ(makeLathe({{1, 0}}).triangleCount(), 0u);
    EXPECT_EQ(makeTube({{0, 0, 0}, {0, 0, 0}}, 0.1f).triangleCount(), 0u);
    EXPECT_EQ(makeSpokes(4, 0.5f, 0.2f, 0.01f).triangleCount(), 0u);
}

struct ShapedMeshObject : ::testing::Test {
    Runtime rt;
    void SetUp() override {
        // This setting outlives the test, so TearDown has to turn it back on for the tests that
        // follow.
        log::setStderr(false);
        registerRenderClasses();
    }
    void TearDown() override { log::setStderr(true); }
};

TEST_F(ShapedMeshObject, HandsItsShapeToTheMeshRendererOrSaysWhyNot) {
    GameObject& tank = rt.createObject("Tank");
    // Must be added before the ShapedMesh, which looks for a renderer as it wakes.
    auto& renderer = tank.addComponent<MeshRenderer>();
    auto& shaped = tank.addComponent<ShapedMesh>(); // a direct add wakes at once, with the defaults
    EXPECT_TRUE(renderer.hasRuntimeMesh());
    (void)shaped;

    GameObject& bare = rt.createObject("Bike");
    GameObject& part = rt.createObject("Seat");
    // The parent is set before the component is added, since the warning is logged during the add
    // and names the object by its path, Bike/Seat.
    part.setParent(&bare);
    log::Capture capture;
    part.addComponent<ShapedMesh>();
    EXPECT_EQ(capture.countContaining("Bike/Seat: ShapedMesh has no MeshRenderer"), 1)
        << capture.lines().size();
}

TEST(ShapedMeshFields, WrongFieldsAreRefusedWithTheReason) {
    struct Case {
        std::function<void(ShapedMesh&)> set;
        const char* reason; // "" when the fields are fine
    };
    const Case cases[] = {
        {[](ShapedMesh& s) {
             // The shape is not set in the first three cases, so they run against the default
             // kind, which reads the profile and the segments. Two points are the fewest that pass
             // here; one is refused.
             s.profile = {{0, 0}, {1, 1}};
         },
         ""},
        {[](ShapedMesh& s) {
             s.profile = {{0, 0}};
         },
         "profile"},
        {[](ShapedMesh& s) {
             s.profile = {{0, 0}, {1, 1}}, s.segments = 2;
         },
         "segments"},
        {[](ShapedMesh& s) { s.shape = ShapeKind::Torus, s.thickness = 0; }, "thickness"},
        {[](ShapedMesh& s) {
             s.shape = ShapeKind::RoundedBox, s.size = {1, 0, 1};
         },
         "size"},
        {[](ShapedMesh& s) {
             s.shape = ShapeKind::Tube, s.path = {{0, 0, 0}};
         },
         "path"},
        {[](ShapedMesh& s) { s.shape = ShapeKind::Spokes, s.count = 0; }, "count"},
        {[](ShapedMesh& s) { s.shape = ShapeKind::Spokes, s.innerRadius = 1; }, "innerRadius"},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so a wrong field cannot carry over into the next.
        ShapedMesh s;
        c.set(s);
        std::string error = s.fieldsError();
        // An empty reason means the fields must be accepted; otherwise the message has to name the
        // field at fault.
        if (*c.reason == 0)
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}
