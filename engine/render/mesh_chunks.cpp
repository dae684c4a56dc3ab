#include "engine/render/mesh_chunks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace tg {

namespace {

// Cells per axis for about `cells` cells of equal side over the extents: thin axes (a flat ground's
// height) get one cell, the rest share the count.
std::array<int, 3> gridFor(const Vec3& extent, size_t cells) {
    std::array<int, 3> axes = {0, 1, 2};
    std::sort(axes.begin(), axes.end(), [&](int a, int b) { return extent[a] > extent[b]; });
    std::array<int, 3> n = {1, 1, 1};
    for (int used = 3; used >= 1; --used) {
        double volume = 1;
        for (int k = 0; k < used; ++k)
            volume *= std::max(extent[axes[k]], 1e-6f);
        double side = std::pow(volume / static_cast<double>(cells), 1.0 / used);
        if (used > 1 && extent[axes[used - 1]] < side) continue; // too thin to split: one axis fewer
        for (int k = 0; k < used; ++k)
            n[axes[k]] = std::clamp(static_cast<int>(std::lround(extent[axes[k]] / side)), 1, 256);
        break;
    }
    return n;
}

} // namespace

std::vector<MeshChunk> chunkTriangles(const std::vector<Vec3>& vertices, std::vector<uint32_t>& triangles,
                                      size_t targetTriangles) {
    const size_t count = triangles.size() / 3;
    targetTriangles = std::max<size_t>(targetTriangles, 1);
    if (count <= 4 * targetTriangles) return {};

    std::vector<Vec3> centroids(count);
    Vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
    for (size_t t = 0; t < count; ++t) {
        centroids[t] =
            (vertices[triangles[3 * t]] + vertices[triangles[3 * t + 1]] + vertices[triangles[3 * t + 2]]) /
            3.0f;
        low = glm::min(low, centroids[t]);
        high = glm::max(high, centroids[t]);
    }
    const Vec3 extent = high - low;
    const std::array<int, 3> n = gridFor(extent, (count + targetTriangles - 1) / targetTriangles);
    auto cellOf = [&](const Vec3& p) {
        std::array<int, 3> c{};
        for (int a = 0; a < 3; ++a) {
            float f = extent[a] > 0 ? (p[a] - low[a]) / extent[a] : 0.0f;
            c[a] = std::clamp(static_cast<int>(f * n[a]), 0, n[a] - 1);
        }
        // z rows of y layers of x cells: cells side by side in x are neighbours in the list.
        return static_cast<size_t>((c[2] * n[1] + c[1]) * n[0] + c[0]);
    };

    // A counting sort keeps each cell's triangles in their first order (kind to the vertex cache).
    const size_t cells = static_cast<size_t>(n[0]) * n[1] * n[2];
    std::vector<size_t> cellOfTriangle(count), start(cells + 1, 0);
    for (size_t t = 0; t < count; ++t) {
        cellOfTriangle[t] = cellOf(centroids[t]);
        ++start[cellOfTriangle[t] + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<uint32_t> sorted(count * 3);
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (size_t t = 0; t < count; ++t) {
        size_t to = next[cellOfTriangle[t]]++;
        std::copy_n(triangles.begin() + static_cast<std::ptrdiff_t>(3 * t), 3, sorted.begin() + 3 * to);
    }
    triangles.swap(sorted);

    std::vector<MeshChunk> chunks;
    for (size_t c = 0; c < cells; ++c) {
        if (start[c] == start[c + 1]) continue;
        Vec3 boxLow(std::numeric_limits<float>::max()), boxHigh(-std::numeric_limits<float>::max());
        for (size_t i = 3 * start[c]; i < 3 * start[c + 1]; ++i) {
            boxLow = glm::min(boxLow, vertices[triangles[i]]);
            boxHigh = glm::max(boxHigh, vertices[triangles[i]]);
        }
        MeshChunk chunk;
        chunk.firstIndex = static_cast<uint32_t>(3 * start[c]);
        chunk.indexCount = static_cast<uint32_t>(3 * (start[c + 1] - start[c]));
        chunk.center = (boxLow + boxHigh) * 0.5f;
        chunk.radius = glm::length(boxHigh - boxLow) * 0.5f;
        chunks.push_back(chunk);
    }
    return chunks;
}

} // namespace tg
