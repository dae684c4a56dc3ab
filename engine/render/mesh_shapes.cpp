/*
 * Builds shapes with free parameters by laying vertices out in grids and joining neighbours into
 * quads. makeLathe and makeTorus reduce to a list of rings for revolve, makeRoundedBox and
 * makeTube lay out their own grids, and makeSpokes places copies of one box. addQuad reads the
 * corners' normals to pick the winding, so vertices go in before their quads. Tangents come only
 * with the plain box that makeRoundedBox returns for a zero radius; for the rest computeTangents
 * can add them.
 */
#include "engine/render/mesh_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tg {

namespace {

// Two triangles over a quad, each turned to face the way its corners' normals point; zero-area ones (at
// a closed end, or between the two rings of a crease) are left out.
void addQuad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    for (auto [p, q, r] : {std::array{a, b, c}, std::array{a, c, d}}) {
        Vec3 face = glm::cross(m.vertices[q] - m.vertices[p], m.vertices[r] - m.vertices[p]);
        if (glm::dot(face, face) < 1e-16f) continue;
        if (glm::dot(face, m.normals[p] + m.normals[q] + m.normals[r]) < 0) std::swap(q, r);
        m.triangles.insert(m.triangles.end(), {p, q, r});
    }
}

// One row of a turned shape: where it sits in the profile and its normal there.
struct ProfileRing {
    // The two normal parts needn't have unit length, since revolve normalises them, but they must
    // not both be zero.
    float radius, height, normalRadial, normalHeight, v;
};

// sweep holds the start and end angle in degrees, 0 pointing along +z and 90 along +x. Only the
// turned surface is made, so a sweep short of a full turn leaves its two cut sides open.
void revolve(MeshData& m, const std::vector<ProfileRing>& rings, int segments, Vec2 sweep) {
    const float from = glm::radians(sweep.x), to = glm::radians(sweep.y);
    const auto first = static_cast<uint32_t>(m.vertices.size());
    for (const ProfileRing& ring : rings) {
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / segments;
            float angle = from + (to - from) * u;
            Vec3 out(std::sin(angle), 0, std::cos(angle));
            Vec3 normal = glm::normalize(out * ring.normalRadial + Vec3(0, ring.normalHeight, 0));
            addVertex(m, out * ring.radius + Vec3(0, ring.height, 0), normal, {u, ring.v});
        }
    }
    const auto stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < rings.size(); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = first + r * stride + s;
            addQuad(m, a, a + 1, a + stride + 1, a + stride);
        }
}

// The outward normal of a profile walked with the outside on its right (radius right, height up).
Vec2 rightOf(Vec2 from, Vec2 to) {
    Vec2 d = to - from;
    float length = glm::length(d);
    if (length < 1e-9f) return {0, 0};
    // A quarter turn clockwise: a step straight up, (0, 1), gives (1, 0), away from the axis.
    return Vec2(d.y, -d.x) / length;
}

bool samePoint(Vec2 a, Vec2 b) {
    return glm::length(b - a) < 1e-6f;
}

// x, y and z are where the piece's own axes end up. They must be perpendicular and of unit length,
// as normals go through them without normalising, and right-handed, as triangles are copied
// without a facing test and a mirrored piece would turn inside out.
void appendMoved(MeshData& into, const MeshData& piece, const Vec3& x, const Vec3& y, const Vec3& z,
                 const Vec3& at) {
    auto base = static_cast<uint32_t>(into.vertices.size());
    for (size_t i = 0; i < piece.vertices.size(); ++i) {
        const Vec3& p = piece.vertices[i];
        const Vec3& n = piece.normals[i];
        addVertex(into, at + x * p.x + y * p.y + z * p.z, x * n.x + y * n.y + z * n.z, piece.uvs[i]);
    }
    for (uint32_t i : piece.triangles)
        into.triangles.push_back(base + i);
}

} // namespace

MeshData makeLathe(const std::vector<Vec2>& profile, int segments, Vec2 sweep) {
    MeshData m;
    if (profile.size() < 2) return m;
    segments = std::clamp(segments, 3, 128);
    // The outside is on the right when the profile, closed along the axis, runs anticlockwise (radius
    // right, height up); a profile written the other way round turns its normals over.
    std::vector<Vec2> closed = profile;
    closed.insert(closed.end(), {Vec2(0, profile.back().y), Vec2(0, profile.front().y)});
    // Twice the signed area by the shoelace sum, of which only the sign is used. The wall (1, -1),
    // (1, 1) sums to 4, so facing is +1; written downwards it gives -4. A profile without area,
    // such as a flat disc, keeps +1, so its direction decides: running outwards from the axis it
    // faces down.
    float area = 0;
    for (size_t i = 0; i < closed.size(); ++i) {
        Vec2 a = closed[i], b = closed[(i + 1) % closed.size()];
        area += a.x * b.y - b.x * a.y;
    }
    const float facing = area < 0 ? -1.0f : 1.0f;

    float total = 0;
    for (size_t i = 1; i < profile.size(); ++i)
        total += glm::length(profile[i] - profile[i - 1]);
    std::vector<ProfileRing> rings;
    float along = 0;
    const size_t n = profile.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) along += glm::length(profile[i] - profile[i - 1]);
        // A doubled point ends one smooth run and starts the next: each copy takes only its own side.
        bool creaseAfter = i + 1 < n && samePoint(profile[i], profile[i + 1]);
        // For points A, B, B, C the first B takes the normal of A to B and the second that of B to
        // C. Both copies get the same v.
        bool creaseBefore = i > 0 && samePoint(profile[i - 1], profile[i]);
        Vec2 normal(0, 0);
        if (i > 0 && !creaseBefore) normal += rightOf(profile[i - 1], profile[i]);
        if (i + 1 < n && !creaseAfter) normal += rightOf(profile[i], profile[i + 1]);
        normal *= facing;
        // On the axis a whole ring falls into one point, and tilted normals would fan out around
        // it; straight up or down shades the tip evenly.
        if (profile[i].x < 1e-6f && std::abs(normal.y) > 1e-6f) normal = {0, normal.y > 0 ? 1.0f : -1.0f};
        // Two sides that cancel, as where the profile folds straight back, leave nothing to
        // normalise, so the point faces away from the axis.
        if (glm::length(normal) < 1e-9f) normal = {1, 0};
        normal = glm::normalize(normal);
        rings.push_back(
            {std::max(0.0f, profile[i].x), profile[i].y, normal.x, normal.y, total > 0 ? along / total : 0});
    }
    revolve(m, rings, segments, sweep);
    return m;
}

MeshData makeTorus(float radius, float tube, int segments, int sides) {
    segments = std::clamp(segments, 3, 128);
    sides = std::clamp(sides, 3, 64);
    std::vector<ProfileRing> rings;
    // The ring at k = sides repeats the first, so v can run on to 1. With radius 1 and tube 0.25
    // the first ring has radius 1.25, and one half a turn on has 0.75.
    for (int k = 0; k <= sides; ++k) {
        float v = static_cast<float>(k) / sides;
        float a = v * 2 * kPi;
        rings.push_back({radius + tube * std::cos(a), tube * std::sin(a), std::cos(a), std::sin(a), v});
    }
    MeshData m;
    revolve(m, rings, segments, {0, 360});
    return m;
}

MeshData makeRoundedBox(const Vec3& size, float radius, int steps) {
    const Vec3 half = glm::abs(size) * 0.5f;
    // The limit keeps inner above zero, so the clamp below has its bounds in order. A radius of
    // zero or less, or a side of zero, ends at makeBox, because p - core would have no length to
    // normalise.
    radius = std::clamp(radius, 0.0f, 0.999f * std::min({half.x, half.y, half.z}));
    if (radius <= 0) return makeBox(size);
    steps = std::clamp(steps, 1, 16);
    const Vec3 inner = half - radius;
    // Along each axis: the flat part's two ends, and towards each edge the points that lie at even angles
    // of the round once pushed out onto it (the face covers 45° of each edge's quarter round).
    auto samples = [&](int axis) {
        std::vector<float> out;
        // With inner 1, radius 1 and 2 steps the two loops give -2, -1.414, -1, 1, 1.414, 2. The
        // outer values reach the box's edges, so neighbouring faces meet there with matching
        // positions and normals.
        for (int k = 0; k <= steps; ++k)
            out.push_back(-inner[axis] - radius * std::tan(kPi / 4 * (steps - k) / steps));
        for (int k = 0; k <= steps; ++k)
            out.push_back(inner[axis] + radius * std::tan(kPi / 4 * k / steps));
        return out;
    };
    const std::vector<float> along[3] = {samples(0), samples(1), samples(2)};
    MeshData m;
    for (int axis = 0; axis < 3; ++axis) {
        const int b = (axis + 1) % 3, c = (axis + 2) % 3;
        const auto& sb = along[b];
        const auto& sc = along[c];
        for (float side : {-1.0f, 1.0f}) {
            const auto first = static_cast<uint32_t>(m.vertices.size());
            for (size_t i = 0; i < sb.size(); ++i)
                for (size_t j = 0; j < sc.size(); ++j) {
                    Vec3 p;
                    p[axis] = side * half[axis];
                    p[b] = sb[i];
                    p[c] = sc[j];
                    // core is the nearest point of the inner box; pushing out from it by radius
                    // keeps the flat part flat and rounds the rest. With the numbers above, corner
                    // (2, 2, 2) has core (1, 1, 1) and ends near 1.577 on each axis.
                    Vec3 core = glm::clamp(p, -inner, inner);
                    Vec3 normal = glm::normalize(p - core);
                    Vec2 uv(static_cast<float>(i) / (sb.size() - 1), static_cast<float>(j) / (sc.size() - 1));
                    addVertex(m, core + normal * radius, normal, uv);
                }
            const auto stride = static_cast<uint32_t>(sc.size());
            for (uint32_t i = 0; i + 1 < sb.size(); ++i)
                for (uint32_t j = 0; j + 1 < stride; ++j) {
                    uint32_t a = first + i * stride + j;
                    addQuad(m, a, a + 1, a + stride + 1, a + stride);
                }
        }
    }
    return m;
}

MeshData makeTube(const std::vector<Vec3>& path, float radius, int segments) {
    MeshData m;
    std::vector<Vec3> points;
    // Repeated points in a row are merged, since a step without length has no direction to
    // normalise.
    for (const Vec3& p : path)
        if (points.empty() || glm::length(p - points.back()) > 1e-6f) points.push_back(p);
    if (points.size() < 2 || radius <= 0) return m;
    segments = std::clamp(segments, 3, 64);
    const size_t n = points.size();
    std::vector<Vec3> tangents(n);
    // An inner point takes the direction from the point before it to the point after, so its ring
    // lies halfway through a bend between equal legs; the two ends use their single neighbour.
    for (size_t i = 0; i < n; ++i)
        tangents[i] = glm::normalize(points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0]);
    // Frames carried along the path without twisting, so the rings line up.
    Vec3 up = std::abs(tangents[0].y) > 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    Vec3 normal = glm::normalize(glm::cross(up, tangents[0]));
    std::vector<std::pair<Vec3, Vec3>> frames;
    for (size_t i = 0; i < n; ++i) {
        // Takes the part along the new tangent out of the previous normal, which turns it just
        // enough to lie across the path. Each frame depends on the one before, so the order of the
        // loop matters.
        Vec3 carried = normal - tangents[i] * glm::dot(normal, tangents[i]);
        if (glm::length(carried) > 1e-6f) normal = glm::normalize(carried);
        frames.emplace_back(normal, glm::cross(tangents[i], normal));
    }
    const auto stride = static_cast<uint32_t>(segments + 1);
    for (size_t i = 0; i < n; ++i)
        for (int s = 0; s <= segments; ++s) {
            float a = static_cast<float>(s) / segments * 2 * kPi;
            Vec3 out = frames[i].first * std::cos(a) + frames[i].second * std::sin(a);
            addVertex(m, points[i] + out * radius, out,
                      {static_cast<float>(s) / segments, static_cast<float>(i) / (n - 1)});
        }
    for (uint32_t i = 0; i + 1 < n; ++i)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // The mesh started empty, so ring i begins at i * stride with no offset; the caps
            // below find their rims the same way.
            uint32_t a = i * stride + s;
            addQuad(m, a, a + 1, a + stride + 1, a + stride);
        }
    for (size_t end : {size_t{0}, n - 1}) {
        Vec3 facing = end == 0 ? -tangents[0] : tangents[n - 1];
        uint32_t centre = addVertex(m, points[end], facing, {0.5f, 0.5f});
        uint32_t ring = static_cast<uint32_t>(m.vertices.size());
        // Copies the rim with the cap's flat normal, so the edge stays sharp.
        for (int s = 0; s <= segments; ++s)
            addVertex(m, m.vertices[end * stride + s], facing, m.uvs[end * stride + s]);
        // centre is given twice: the first triangle is the fan's slice, and the second has no area
        // and is dropped.
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
            addQuad(m, centre, ring + s, ring + s + 1, centre);
    }
    return m;
}

MeshData makeSpokes(int count, float inner, float outer, float width) {
    MeshData m;
    count = std::clamp(count, 1, 64);
    if (outer <= inner || width <= 0) return m;
    // The box lies along z around the origin, so each copy is moved out to the middle of its span:
    // inner 0.2 and outer 1 give a length of 0.8 centred at 0.6.
    const MeshData spoke = makeBox({width, width, outer - inner});
    for (int k = 0; k < count; ++k) {
        // k / count stops short of a full turn, so the last spoke doesn't land on the first; four
        // spokes point along +z, +x, -z and -x.
        float a = static_cast<float>(k) / count * 2 * kPi;
        Vec3 out(std::sin(a), 0, std::cos(a)), side(std::cos(a), 0, -std::sin(a));
        appendMoved(m, spoke, side, {0, 1, 0}, out, out * ((inner + outer) * 0.5f));
    }
    return m;
}

} // namespace tg
