#pragma once
// How far the drawn ground rises above a road's surface anywhere on the road (negative: it stays below
// everywhere), sampled every half metre along and across it.
#include "engine/render/render_components.h"
#include "game/track/road_spline.h"
#include "game/track/terrain.h"

#include <algorithm>
#include <cmath>

namespace tg::game::testing {

inline float groundAboveRoad(const Terrain& terrain, const RoadSpline& road) {
    const MeshData& mesh = terrain.gameObject().getComponent<MeshRenderer>()->meshData();
    const Vec3 origin = terrain.gameObject().position();
    const Vec3 first = mesh.vertices.front();
    const float dx = mesh.vertices[1].x - first.x;
    int row = 0;
    while (row < static_cast<int>(mesh.vertices.size()) && mesh.vertices[row].z == first.z)
        ++row;
    const int rows = static_cast<int>(mesh.vertices.size()) / row;
    const float dz = mesh.vertices[row].z - first.z;
    auto ground = [&](float x, float z) {
        const float gx = (x - origin.x - first.x) / dx, gz = (z - origin.z - first.z) / dz;
        const int i = std::clamp(static_cast<int>(std::floor(gx)), 0, row - 2);
        const int j = std::clamp(static_cast<int>(std::floor(gz)), 0, rows - 2);
        const float fx = gx - i, fz = gz - j;
        auto y = [&](int a, int b) { return mesh.vertices[static_cast<size_t>(b * row + a)].y + origin.y; };
        // The cell's two triangles share the diagonal from (i + 1, j) to (i, j + 1).
        if (fx + fz <= 1) return y(i, j) + (y(i + 1, j) - y(i, j)) * fx + (y(i, j + 1) - y(i, j)) * fz;
        return y(i + 1, j + 1) + (y(i, j + 1) - y(i + 1, j + 1)) * (1 - fx) +
               (y(i + 1, j) - y(i + 1, j + 1)) * (1 - fz);
    };
    // Roads are placed by their points; their objects are only ever moved, never turned.
    const Vec3 at = road.gameObject().position();
    const float half = road.shape.width / 2 - 0.05f;
    float worst = -1e9f;
    for (float d = 1; d < road.totalLength() - 1; d += 0.5f)
        for (float lateral = -half; lateral <= half + 1e-3f; lateral += half / 6) {
            const RoadFrame f = road.curve().frameAt(d);
            const Vec3 p = at + f.position + f.right * lateral;
            worst = std::max(worst, ground(p.x, p.z) - (at.y + road.curve().surfaceHeightAt(d, lateral)));
        }
    return worst;
}

} // namespace tg::game::testing
