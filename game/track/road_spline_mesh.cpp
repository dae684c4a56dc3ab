// The road's mesh and collider from its centre line: cross-sections every segmentLength, joined into strips.
// Each colour band (stripe, asphalt, lane line) is a strip of its own, so colours change sharply and the
// smoothed normals stay flat across the surface.
#include "game/track/road_spline.h"

#include <algorithm>
#include <cmath>

namespace tg::game {

namespace {

// Strips along the road between two rows of points (one point per cross-section). The front of a strip is
// cross(along the road, from row p to row q), as the mesh's winding wants.
class StripBuilder {
public:
    StripBuilder(MeshData& mesh, bool closed) : mesh_(mesh), closed_(closed) {}

    void strip(const std::vector<Vec3>& p, const std::vector<Vec3>& q, const Color& color) {
        auto base = static_cast<uint32_t>(mesh_.vertices.size());
        size_t n = p.size();
        for (size_t i = 0; i < n; ++i) {
            push(p[i], color);
            push(q[i], color);
        }
        size_t segments = closed_ ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            uint32_t p0 = base + 2 * static_cast<uint32_t>(i), q0 = p0 + 1;
            uint32_t p1 = base + 2 * static_cast<uint32_t>((i + 1) % n), q1 = p1 + 1;
            mesh_.triangles.insert(mesh_.triangles.end(), {p0, p1, q0, q0, p1, q1});
        }
    }

    // One quad per segment with its own vertices, so each can take its own colour (dashes).
    template <typename ColorOf>
    void quads(const std::vector<Vec3>& p, const std::vector<Vec3>& q, ColorOf colorOf) {
        size_t n = p.size();
        size_t segments = closed_ ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            size_t j = (i + 1) % n;
            Color c = colorOf(i);
            auto base = static_cast<uint32_t>(mesh_.vertices.size());
            push(p[i], c);
            push(q[i], c);
            push(p[j], c);
            push(q[j], c);
            mesh_.triangles.insert(mesh_.triangles.end(),
                                   {base, base + 2, base + 1, base + 1, base + 2, base + 3});
        }
    }

private:
    void push(const Vec3& v, const Color& c) {
        mesh_.vertices.push_back(v);
        mesh_.colors.push_back(c);
    }
    MeshData& mesh_;
    bool closed_;
};

struct Sections {
    std::vector<float> distance;
    std::vector<RoadFrame> frame;
};

Sections sectionsOf(const RoadCurve& curve, float segmentLength) {
    Sections out;
    float len = curve.length();
    float step = std::clamp(segmentLength, 0.25f, 50.0f);
    int segments = std::max(curve.closed() ? 3 : 1, static_cast<int>(std::ceil(len / step)));
    int count = curve.closed() ? segments : segments + 1;
    for (int i = 0; i < count; ++i) {
        float d = len * static_cast<float>(i) / static_cast<float>(segments);
        out.distance.push_back(d);
        out.frame.push_back(curve.frameAt(d));
    }
    return out;
}

// The row of points at a lateral offset (m, + right) and a height above the surface (m, along its normal).
std::vector<Vec3> row(const Sections& s, float lateral, float height = 0) {
    std::vector<Vec3> out;
    out.reserve(s.frame.size());
    for (const auto& f : s.frame)
        out.push_back(f.position + f.right * lateral + f.up * height);
    return out;
}

std::vector<Vec3> dropped(std::vector<Vec3> points, float depth) {
    for (auto& p : points)
        p.y -= depth;
    return points;
}

void addRails(StripBuilder& b, const Sections& s, const RoadShape& shape) {
    float half = shape.width / 2, h = shape.railHeight, w = shape.railWidth;
    const Color& c = shape.railColor;
    // Left wall: inner face (towards the road), top, outer face.
    b.strip(row(s, -half, h), row(s, -half), c);
    b.strip(row(s, -half - w, h), row(s, -half, h), c);
    b.strip(row(s, -half - w), row(s, -half - w, h), c);
    // Right wall, mirrored.
    b.strip(row(s, half), row(s, half, h), c);
    b.strip(row(s, half, h), row(s, half + w, h), c);
    b.strip(row(s, half + w, h), row(s, half + w), c);
}

} // namespace

RoadMeshes buildRoadMeshes(const RoadCurve& curve, const RoadShape& shape) {
    RoadMeshes out;
    if (curve.length() <= 0 || shape.width <= 0) return out;
    Sections s = sectionsOf(curve, shape.segmentLength);
    out.crossSections = static_cast<int>(s.frame.size());
    const float half = shape.width / 2;

    StripBuilder visual(out.visual, curve.closed());
    // Bands across the surface, left to right: stripe, asphalt and lane lines in turn, stripe.
    float edge = std::clamp(shape.edgeWidth, 0.0f, half);
    int lanes = std::max(1, shape.lanes);
    float lineHalf = std::clamp(shape.lineWidth / 2, 0.0f, shape.width / lanes / 4);
    std::vector<float> lines;
    for (int k = 1; k < lanes; ++k)
        lines.push_back(-half + shape.width * static_cast<float>(k) / static_cast<float>(lanes));
    if (edge > 0) visual.strip(row(s, -half), row(s, -half + edge), shape.edgeColor);
    float from = -half + edge;
    for (float x : lines) {
        visual.strip(row(s, from), row(s, x - lineHalf), shape.surfaceColor);
        float dash = std::max(0.1f, shape.dashLength);
        visual.quads(row(s, x - lineHalf), row(s, x + lineHalf), [&](size_t i) {
            size_t j = (i + 1) % s.distance.size();
            float end = j == 0 ? curve.length() : s.distance[j];
            float mid = (s.distance[i] + end) / 2;
            return std::fmod(mid, 2 * dash) < dash ? shape.lineColor : shape.surfaceColor;
        });
        from = x + lineHalf;
    }
    visual.strip(row(s, from), row(s, half - edge), shape.surfaceColor);
    if (edge > 0) visual.strip(row(s, half - edge), row(s, half), shape.edgeColor);
    if (shape.skirtDepth > 0) {
        visual.strip(dropped(row(s, -half), shape.skirtDepth), row(s, -half), shape.skirtColor);
        visual.strip(row(s, half), dropped(row(s, half), shape.skirtDepth), shape.skirtColor);
    }
    if (shape.rails) addRails(visual, s, shape);
    computeNormals(out.visual);

    MeshData solid;
    StripBuilder collider(solid, curve.closed());
    collider.strip(row(s, -half), row(s, half), shape.surfaceColor);
    if (shape.rails) addRails(collider, s, shape);
    out.colliderVertices = std::move(solid.vertices);
    out.colliderIndices = std::move(solid.triangles);
    return out;
}

} // namespace tg::game
