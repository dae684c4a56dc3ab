#pragma once
// Mesh data on the CPU side: what a runtime mesh is made of, the built-in shapes, and checks. Usable
// without a window; a renderer uploads it.
//
// Triangles wind clockwise seen from the front, so cross(b - a, c - a) points out of the front face.
#include "engine/core/math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tg {

struct MeshData {
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;       // empty, or one per vertex
    std::vector<Vec4> tangents;      // empty, or one per vertex: xyz along +u, w = ±1 handedness
    std::vector<Color> colors;       // empty, or one per vertex
    std::vector<Vec2> uvs;           // empty, or one per vertex; v = 0 at the top of the texture
    std::vector<uint32_t> triangles; // three vertex indices per triangle

    void clear();
    size_t triangleCount() const { return triangles.size() / 3; }
};

// Axis-aligned box around the vertices.
struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
};

// The shapes every renderer has ready, centred on the origin.
enum class BuiltinMesh {
    Box,      // 1 m cube
    Sphere,   // 1 m across
    Cylinder, // 1 m across, 2 m tall along y
    Capsule,  // 1 m across, 2 m tall along y, round ends
    Plane,    // 10 × 10 m in x and z, facing up, 10 × 10 cells
    Quad,     // 1 × 1 m in x and y, facing −z (towards a camera looking along +z)
};

// Appends a vertex with its normal and uv (for meshes of normals and uvs only); returns its index.
uint32_t addVertex(MeshData& mesh, const Vec3& position, const Vec3& normal, const Vec2& uv);

// Box of the given size with flat faces, 24 vertices.
MeshData makeBox(const Vec3& size = {1, 1, 1});
// UV sphere; segments around (at least 3), rings from pole to pole (at least 2).
MeshData makeSphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Cylinder along y with flat caps.
MeshData makeCylinder(float radius = 0.5f, float height = 2, int segments = 24);
// Capsule along y; height includes the round ends (clamped to at least 2 × radius).
MeshData makeCapsule(float radius = 0.5f, float height = 2, int segments = 24, int rings = 8);
// Flat grid in x and z facing up (+y).
MeshData makePlane(float width = 10, float depth = 10, int cellsX = 10, int cellsZ = 10);
// 1 × 1 quad in x and y facing −z.
MeshData makeQuad(float width = 1, float height = 1);
MeshData makeBuiltin(BuiltinMesh shape);

// Empty string when the data can be drawn, else what is wrong ("triangle 4 names vertex 12 of 8").
std::string validateMesh(const MeshData& mesh);
Bounds computeBounds(const MeshData& mesh);
// Smooth normals from the triangles (area-weighted); replaces mesh.normals.
void computeNormals(MeshData& mesh);
// Tangents from the uvs and normals; replaces mesh.tangents (needs uvs and normals).
void computeTangents(MeshData& mesh);

} // namespace tg
