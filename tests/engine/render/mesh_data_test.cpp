/*
 * Checks the built-in meshes, validateMesh and computeNormals by geometry rather than by stored
 * vertex lists. The helpers weld vertices by position, count directed edges and sum a signed
 * volume, which together show whether a surface is closed, wound one way and of the right size.
 * Closed shapes run through one parameterised test, while the open plane and quad have their own.
 */
#include "engine/render/mesh_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

using namespace tg;

namespace {

// Vertices at the same place count as one (seams and poles repeat positions for their uvs).
std::vector<int> weld(const MeshData& m) {
    // Positions are rounded to steps of 0.0001, so 0.5 becomes 5000 and tiny float differences
    // between copies of a vertex vanish. Ids count up from 0 in order of first appearance.
    std::map<std::tuple<long, long, long>, int> ids;
    std::vector<int> out;
    for (const Vec3& p : m.vertices) {
        auto key = std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
        // emplace leaves an existing entry alone and returns it, so a repeated position gets its
        // first id and only a new one takes the current size.
        out.push_back(ids.emplace(key, static_cast<int>(ids.size())).first->second);
    }
    return out;
}

// Directed edges between welded vertices, with how often each appears.
std::map<std::pair<int, int>, int> directedEdges(const MeshData& m) {
    std::vector<int> id = weld(m);
    std::map<std::pair<int, int>, int> edges;
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            // The modulo closes the triangle: for k = 2 the edge runs from the third corner back
            // to the first.
            int a = id[m.triangles[t + k]], b = id[m.triangles[t + (k + 1) % 3]];
            ++edges[{a, b}];
        }
    }
    return edges;
}

float signedVolume(const MeshData& m) {
    float v = 0;
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
        const Vec3 &a = m.vertices[m.triangles[t]], &b = m.vertices[m.triangles[t + 1]],
                   &c = m.vertices[m.triangles[t + 2]];
        // Each triangle forms a tetrahedron with the origin, whose volume is positive when the
        // face winds outwards. For a closed mesh the parts outside the shape cancel, wherever the
        // origin lies.
        v += glm::dot(a, glm::cross(b, c)) / 6;
    }
    return v;
}

// Every triangle winds so that cross(b − a, c − a) points the way its vertices' normals do.
void expectTrianglesFaceTheirNormals(const MeshData& m) {
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
        uint32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
        Vec3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        // The cross product's length is twice the triangle's area. A failed ASSERT leaves only
        // this helper, so the calling test runs on.
        ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << t / 3;
        ASSERT_GT(glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]), 0) << "triangle " << t / 3;
    }
}

struct ClosedShape {
    const char* name;
    BuiltinMesh shape;
    float volume; // of the ideal solid
    // A fraction of the volume, not an absolute amount: 0.05 allows 5 %.
    float tolerance;
};

class BuiltinClosedShape : public ::testing::TestWithParam<ClosedShape> {};

TEST_P(BuiltinClosedShape, IsClosedWithUnitOutwardNormalsAndTheRightVolume) {
    const ClosedShape& c = GetParam();
    MeshData m = makeBuiltin(c.shape);
    // Comes first because everything below looks up vertices through the indices and would read
    // out of bounds with a bad one.
    ASSERT_EQ(validateMesh(m), "");
    ASSERT_EQ(m.normals.size(), m.vertices.size());
    ASSERT_EQ(m.uvs.size(), m.vertices.size());
    ASSERT_EQ(m.tangents.size(), m.vertices.size());
    // Closed and consistently wound: each edge once each way.
    auto edges = directedEdges(m);
    for (const auto& [edge, count] : edges) {
        ASSERT_EQ(count, 1) << "edge used twice the same way";
        auto reverse = edges.count({edge.second, edge.first});
        ASSERT_EQ(reverse, 1u) << "open edge";
    }
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        EXPECT_NEAR(glm::length(m.normals[i]), 1, 1e-5f);
        // Holds because these shapes are convex with the origin inside; a torus around the origin
        // would fail it with correct normals.
        EXPECT_GT(glm::dot(m.normals[i], m.vertices[i]), 0) << "normal " << i << " points inwards";
        EXPECT_NEAR(glm::dot(Vec3(m.tangents[i]), m.normals[i]), 0, 1e-4f);
        EXPECT_EQ(std::fabs(m.tangents[i].w), 1);
    }
    expectTrianglesFaceTheirNormals(m);
    EXPECT_NEAR(signedVolume(m), c.volume, c.volume * c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BuiltinClosedShape,
                         ::testing::Values(ClosedShape{"Box", BuiltinMesh::Box, 1, 1e-5f},
                                           ClosedShape{"Sphere", BuiltinMesh::Sphere, kPi / 6, 0.05f},
                                           ClosedShape{"Cylinder", BuiltinMesh::Cylinder, kPi / 2, 0.03f},
                                           ClosedShape{"Capsule", BuiltinMesh::Capsule, kPi * 0.25f + kPi / 6,
                                                       0.05f}),
                         [](const auto& info) { return info.param.name; });

TEST(BuiltinOpenShape, PlaneFacesUpAndQuadFacesBackTowardsTheCamera) {
    MeshData plane = makePlane(10, 10, 10, 10);
    EXPECT_EQ(plane.triangleCount(), 200u);
    expectTrianglesFaceTheirNormals(plane);
    for (const Vec3& n : plane.normals)
        EXPECT_EQ(n, Vec3(0, 1, 0));
    Bounds b = computeBounds(plane);
    EXPECT_EQ(b.min, Vec3(-5, 0, -5));
    EXPECT_EQ(b.max, Vec3(5, 0, 5));

    MeshData quad = makeQuad();
    EXPECT_EQ(quad.triangleCount(), 2u);
    expectTrianglesFaceTheirNormals(quad);
    EXPECT_EQ(quad.normals[0], Vec3(0, 0, -1));
    // Open shapes: the rim edges have no partner.
    int rim = 0;
    auto edges = directedEdges(quad);
    // Two triangles have six directed edges. The two along the shared diagonal are each other's
    // reverse, which leaves four.
    for (const auto& [edge, count] : edges)
        rim += edges.count({edge.second, edge.first}) == 0;
    EXPECT_EQ(rim, 4);
}

TEST(BuiltinShapes, SizesFollowTheirArguments) {
    Bounds box = computeBounds(makeBox({2, 4, 6}));
    // Extents are half sizes, so a box of 2 by 4 by 6 gives 1, 2, 3.
    EXPECT_EQ(box.extents(), Vec3(1, 2, 3));
    Bounds capsule = computeBounds(makeCapsule(0.5f, 3));
    // The height of 3 includes the round ends, so the top is at 1.5 and not at 1.5 plus the
    // radius.
    EXPECT_NEAR(capsule.max.y, 1.5f, 1e-5f);
    EXPECT_NEAR(capsule.max.x, 0.5f, 1e-5f);
    // A capsule shorter than its round ends is a sphere.
    EXPECT_NEAR(computeBounds(makeCapsule(0.5f, 0.2f)).max.y, 0.5f, 1e-5f);
}

TEST(ValidateMesh, NamesWhatIsWrong) {
    struct Case {
        const char* fault;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*spoil)(MeshData&);
        const char* expected;
    };
    // Each entry spoils a quad of 4 vertices and 6 indices in one way. Index 4 belongs to triangle
    // 4 / 3 = 1, and one more index makes 7.
    const Case cases[] = {
        {"index out of range", [](MeshData& m) { m.triangles[4] = 99; }, "triangle 1 names vertex 99 of 4"},
        {"ragged triangle list", [](MeshData& m) { m.triangles.push_back(0); }, "7 triangle indices"},
        {"normals short", [](MeshData& m) { m.normals.pop_back(); }, "3 normals for 4 vertices"},
        {"colours short", [](MeshData& m) { m.colors.resize(2); }, "2 colours for 4 vertices"},
        {"not a number", [](MeshData& m) { m.vertices[2].y = std::nanf(""); },
         "vertex 2 is not a finite number"},
    };
    for (const Case& c : cases) {
        MeshData m = makeQuad();
        // A full set of colours makes the mesh complete before it is spoilt, so the fault under
        // test is the only one.
        m.colors.assign(4, Color{});
        c.spoil(m);
        EXPECT_NE(validateMesh(m).find(c.expected), std::string::npos) << c.fault << ": " << validateMesh(m);
    }
    MeshData bare;
    bare.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    bare.triangles = {0, 1, 2};
    EXPECT_EQ(validateMesh(bare), "") << "normals, colours and uvs are optional";
}

TEST(ComputeNormals, SmoothNormalsFollowTheWinding) {
    MeshData m;
    // The edges from the first vertex are (0, 0, 1) and (1, 0, 0), and their cross product is (0,
    // 1, 0), straight up.
    m.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    m.triangles = {0, 1, 2}; // clockwise seen from above
    computeNormals(m);
    for (const Vec3& n : m.normals)
        EXPECT_NEAR(n.y, 1, 1e-6f);
    m.triangles = {0, 2, 1};
    // The mesh still holds the upward normals from the first call, so this also shows that they
    // are replaced and not added to.
    computeNormals(m);
    for (const Vec3& n : m.normals)
        EXPECT_NEAR(n.y, -1, 1e-6f);
}

} // namespace
