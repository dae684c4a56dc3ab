/*
 * Builds the stock shapes as vertex, normal, uv and triangle lists, and checks or completes such
 * lists for meshes made elsewhere. Round shapes describe themselves as rows of rings that addLathe
 * stitches together; flat ones lay out their vertices directly. Outside makeBox the winding is
 * chosen from the vertex normals, so vertices have to be in place before triangles. Tangents come
 * last, since computeTangents reads positions, uvs, normals and triangles together; a mesh that
 * needs both recomputed runs computeNormals first.
 */
#include "engine/render/mesh_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tg {

void MeshData::clear() {
    vertices.clear();
    normals.clear();
    tangents.clear();
    colors.clear();
    uvs.clear();
    triangles.clear();
}

// Fills only positions, normals and uvs, so adding to a mesh that already has full tangents or
// colours leaves those lists too short, which validateMesh reports.
uint32_t addVertex(MeshData& m, const Vec3& p, const Vec3& n, const Vec2& uv) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

namespace {

// Adds a triangle wound so that it faces along its vertices' normals; drops slivers (the poles of a UV
// sphere), so every shape comes out closed and front-facing without hand-checking each winding.
void addFacing(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
    Vec3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    // The cross product is twice the triangle's area long, so 1e-14 squared means a length of
    // 1e-7. The direction of anything smaller is mostly rounding noise and could not settle the
    // winding.
    if (glm::dot(face, face) < 1e-14f) return;
    Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
    // Swapping two corners reverses the winding. The normals are summed without normalising, as
    // only the sign counts.
    if (glm::dot(face, n) < 0) std::swap(b, c);
    m.triangles.insert(m.triangles.end(), {a, b, c});
}

// The corners go round the quad's edge and the split runs from a to c. Where one side has shrunk
// to a point, one triangle is dropped and the other still fills the gap.
void addQuadFacing(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    addFacing(m, a, b, c);
    addFacing(m, a, c, d);
}

// Rows of rings around y (each row: segments + 1 vertices, the seam doubled for the uvs), stitched into
// quads. rows[i] = {y, ring radius, normal y component, normal radial component, v}.
struct Row {
    float y, radius, normalY, normalRadial, v;
};

// Joins each row to the next, so rows must be listed in order along the surface. Two rows may
// share a place, as the equators of a ball-shaped capsule do; the quads between them have no area
// and vanish in addFacing.
void addLathe(MeshData& m, const std::vector<Row>& rows, int segments) {
    uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (const Row& row : rows) {
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / segments;
            float phi = u * 2 * kPi;
            Vec3 radial(std::cos(phi), 0, std::sin(phi));
            Vec3 p = radial * row.radius + Vec3(0, row.y, 0);
            Vec3 n = glm::normalize(radial * row.normalRadial + Vec3(0, row.normalY, 0));
            addVertex(m, p, n, {u, row.v});
        }
    }
    // With 24 segments a row takes 25 vertices, so vertex s of row r sits at first + r * 25 + s
    // and its neighbour in the next row 25 further on.
    uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = first + static_cast<uint32_t>(r) * stride + s;
            uint32_t c = a + stride;
            addQuadFacing(m, a, a + 1, c + 1, c);
        }
    }
}

// facing is +1 for a top and -1 for a bottom; it sets the normal, and addFacing turns the fan to
// match. The rim gets vertices of its own, because sharing the wall's would round off the shading
// at the edge.
void addCap(MeshData& m, float y, float radius, int segments, float facing) {
    Vec3 n(0, facing, 0);
    uint32_t centre = addVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        float phi = static_cast<float>(s) / segments * 2 * kPi;
        float cx = std::cos(phi), sz = std::sin(phi);
        // Lays the disc flat into the texture with +z towards the top, where v is 0: the rim point
        // at +z gets (0.5, 0).
        addVertex(m, {cx * radius, y, sz * radius}, n, {0.5f + cx * 0.5f, 0.5f - sz * 0.5f});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
        addFacing(m, centre, first + s, first + s + 1);
}

} // namespace

MeshData makeBox(const Vec3& size) {
    MeshData m;
    Vec3 h = size * 0.5f;
    // Each face: outward normal and the direction that is "up" on it seen from outside.
    const Vec3 faces[6][2] = {{{1, 0, 0}, {0, 1, 0}},   {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
                              {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}};
    for (const auto& f : faces) {
        Vec3 n = f[0], up = f[1];
        Vec3 right = glm::cross(n, up); // with cross(up, right) = n the corners below wind clockwise
        // Multiplying by h picks out the half size along each direction. For size (2, 1, 1) the +x
        // face has its centre at (1, 0, 0) and its first corner at (1, -0.5, -0.5).
        Vec3 c = n * h;
        Vec3 r = right * h, u = up * h;
        uint32_t b = addVertex(m, c - r - u, n, {0, 1});
        addVertex(m, c - r + u, n, {0, 0});
        addVertex(m, c + r + u, n, {1, 0});
        addVertex(m, c + r - u, n, {1, 1});
        m.triangles.insert(m.triangles.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        // u grows along right, and cross(n, right) is -up, the way v grows, hence a handedness of
        // +1.
        for (int i = 0; i < 4; ++i)
            m.tangents.emplace_back(right, 1.0f);
    }
    return m;
}

MeshData makeSphere(float radius, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    std::vector<Row> rows;
    // Rows run from the top pole to the bottom. A pole is a whole ring of vertices at almost one
    // point, each with its own u, so half of each quad there is a sliver. By default 16 bands of
    // 24 quads make 768 triangles, less 48 at the poles: 720.
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / rings;
        float theta = v * kPi;
        float ny = std::cos(theta), nr = std::sin(theta);
        rows.push_back({ny * radius, nr * radius, ny, nr, v});
    }
    MeshData m;
    addLathe(m, rows, segments);
    computeTangents(m);
    return m;
}

MeshData makeCylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    float h = height * 0.5f;
    MeshData m;
    addLathe(m, {{h, radius, 0, 1, 0}, {-h, radius, 0, 1, 1}}, segments);
    addCap(m, h, radius, segments, 1);
    addCap(m, -h, radius, segments, -1);
    computeTangents(m);
    return m;
}

MeshData makeCapsule(float radius, float height, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(1, rings); // per round end
    float straight = std::max(0.0f, height * 0.5f - radius);
    float total = 2 * straight + 2 * radius;
    std::vector<Row> rows;
    auto add = [&](float theta, float offset) {
        float ny = std::cos(theta), nr = std::sin(theta);
        float y = ny * radius + offset;
        // v follows height, not the distance along the surface. With the default sizes straight is
        // 0.5 and total 2, so the upper equator at y = 0.5 gets (0.5 + 0.5 - 0.5) / 2 = 0.25.
        rows.push_back({y, nr * radius, ny, nr, (straight + radius - y) / total});
    };
    for (int r = 0; r <= rings; ++r)
        add(static_cast<float>(r) / rings * kPi * 0.5f, straight);
    // The equator is listed twice, at +straight and -straight; the quads between those two rows
    // are the straight wall.
    for (int r = 0; r <= rings; ++r)
        add(kPi * 0.5f + static_cast<float>(r) / rings * kPi * 0.5f, -straight);
    MeshData m;
    addLathe(m, rows, segments);
    computeTangents(m);
    return m;
}

MeshData makePlane(float width, float depth, int cellsX, int cellsZ) {
    cellsX = std::max(1, cellsX);
    cellsZ = std::max(1, cellsZ);
    MeshData m;
    // Rows start at z = +depth / 2, where v is 0, and move towards -z. The default grid has 11 ×
    // 11 = 121 vertices for its 200 triangles.
    for (int z = 0; z <= cellsZ; ++z) {
        for (int x = 0; x <= cellsX; ++x) {
            float u = static_cast<float>(x) / cellsX, v = static_cast<float>(z) / cellsZ;
            addVertex(m, {(u - 0.5f) * width, 0, (0.5f - v) * depth}, {0, 1, 0}, {u, v});
        }
    }
    uint32_t stride = static_cast<uint32_t>(cellsX + 1);
    for (uint32_t z = 0; z < static_cast<uint32_t>(cellsZ); ++z) {
        for (uint32_t x = 0; x < static_cast<uint32_t>(cellsX); ++x) {
            uint32_t a = z * stride + x;
            addQuadFacing(m, a, a + 1, a + 1 + stride, a + stride);
        }
    }
    m.tangents.assign(m.vertices.size(), Vec4(1, 0, 0, 1));
    return m;
}

MeshData makeQuad(float width, float height) {
    MeshData m;
    float w = width * 0.5f, h = height * 0.5f;
    Vec3 n(0, 0, -1);
    uint32_t a = addVertex(m, {-w, -h, 0}, n, {0, 1});
    uint32_t b = addVertex(m, {-w, h, 0}, n, {0, 0});
    uint32_t c = addVertex(m, {w, h, 0}, n, {1, 0});
    uint32_t d = addVertex(m, {w, -h, 0}, n, {1, 1});
    addQuadFacing(m, a, b, c, d);
    m.tangents.assign(4, Vec4(1, 0, 0, 1));
    return m;
}

// Sizes come from the default arguments in the header, so changing a default also changes the
// built-in shape.
MeshData makeBuiltin(BuiltinMesh shape) {
    switch (shape) {
    case BuiltinMesh::Box:
        return makeBox();
    case BuiltinMesh::Sphere:
        return makeSphere();
    case BuiltinMesh::Cylinder:
        return makeCylinder();
    case BuiltinMesh::Capsule:
        return makeCapsule();
    case BuiltinMesh::Plane:
        return makePlane();
    case BuiltinMesh::Quad:
        return makeQuad();
    }
    return makeBox();
}

// Returns the first problem found, with list sizes checked before contents. A mesh with no
// vertices and no triangles passes.
std::string validateMesh(const MeshData& mesh) {
    size_t n = mesh.vertices.size();
    auto sized = [n](size_t count, const char* what) -> std::string {
        if (count != 0 && count != n) return fmt::format("{} {} for {} vertices", count, what, n);
        return {};
    };
    for (std::string why : {sized(mesh.normals.size(), "normals"), sized(mesh.tangents.size(), "tangents"),
                            sized(mesh.colors.size(), "colours"), sized(mesh.uvs.size(), "uvs")}) {
        if (!why.empty()) return why;
    }
    if (mesh.triangles.size() % 3 != 0)
        return fmt::format("{} triangle indices is not a multiple of 3", mesh.triangles.size());
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        // Triangles are counted from zero: index 13 belongs to triangle 13 / 3 = 4.
        if (mesh.triangles[i] >= n)
            return fmt::format("triangle {} names vertex {} of {}", i / 3, mesh.triangles[i], n);
    }
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = mesh.vertices[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return fmt::format("vertex {} is not a finite number", i);
    }
    return {};
}

Bounds computeBounds(const MeshData& mesh) {
    if (mesh.vertices.empty()) return {};
    // Starting from the first vertex instead of zero keeps the box from stretching to the origin.
    Bounds b{mesh.vertices[0], mesh.vertices[0]};
    for (const Vec3& p : mesh.vertices) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

void computeNormals(MeshData& mesh) {
    mesh.normals.assign(mesh.vertices.size(), Vec3(0));
    // t + 2 < size skips an incomplete last triple and, unlike size - 2, can't wrap round on an
    // empty list.
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        if (a >= mesh.vertices.size() || b >= mesh.vertices.size() || c >= mesh.vertices.size()) continue;
        // Left unnormalised, since its length carries the area weighting. Vertices doubled at a
        // seam are summed separately, so a crease can remain there.
        Vec3 face = glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
        mesh.normals[a] += face;
        mesh.normals[b] += face;
        mesh.normals[c] += face;
    }
    for (Vec3& n : mesh.normals) {
        float len = glm::length(n);
        // A vertex that no triangle uses, or whose faces cancel out, points straight up instead of
        // being divided by almost zero.
        n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    }
}

// Sums each triangle's u and v directions at its corners, then squares the result up against each
// vertex normal. When uvs or normals don't match the vertex count it returns at once and leaves
// the tangents as they were.
void computeTangents(MeshData& mesh) {
    size_t n = mesh.vertices.size();
    if (mesh.uvs.size() != n || mesh.normals.size() != n) return;
    std::vector<Vec3> along(n, Vec3(0)), down(n, Vec3(0));
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        uint32_t i[3] = {mesh.triangles[t], mesh.triangles[t + 1], mesh.triangles[t + 2]};
        if (i[0] >= n || i[1] >= n || i[2] >= n) continue;
        Vec3 e1 = mesh.vertices[i[1]] - mesh.vertices[i[0]], e2 = mesh.vertices[i[2]] - mesh.vertices[i[0]];
        Vec2 d1 = mesh.uvs[i[1]] - mesh.uvs[i[0]], d2 = mesh.uvs[i[2]] - mesh.uvs[i[0]];
        // Solves e1 = s * d1.x + tv * d1.y and e2 = s * d2.x + tv * d2.y for s and tv. With d1 =
        // (1, 0) and d2 = (0, 1) det is 1, s is e1 and tv is e2. A det near zero means the uvs
        // cover no area and give no direction.
        float det = d1.x * d2.y - d2.x * d1.y;
        if (std::fabs(det) < 1e-12f) continue;
        float r = 1.0f / det;
        Vec3 s = (e1 * d2.y - e2 * d1.y) * r;
        Vec3 tv = (e2 * d1.x - e1 * d2.x) * r;
        for (uint32_t k : i) {
            along[k] += s;
            down[k] += tv;
        }
    }
    mesh.tangents.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const Vec3& nn = mesh.normals[k];
        Vec3 t = along[k] - nn * glm::dot(nn, along[k]);
        float len = glm::length(t);
        if (len < 1e-12f) {
            // No uv gradient here (a pole): any direction across the normal will do.
            t = std::fabs(nn.x) < 0.9f ? glm::cross(nn, Vec3(1, 0, 0)) : glm::cross(nn, Vec3(0, 1, 0));
            // The axis crossed changes from x to y when the normal lies close to x, as
            // near-parallel vectors give almost no cross product. The new vector isn't unit
            // length, so it is measured again for the division.
            len = glm::length(t);
        }
        t /= len;
        // Mirrored uvs make v run against cross(normal, tangent), which w = -1 records.
        float w = glm::dot(glm::cross(nn, t), down[k]) < 0 ? -1.0f : 1.0f;
        mesh.tangents[k] = Vec4(t, w);
    }
}

} // namespace tg
