#pragma once
// Big meshes (a level's ground, its scattered scenery, a long road) cut into pieces by place, so a pass
// draws only the pieces it can see, and the shadow map only those near the view, instead of the whole mesh.
#include "engine/core/math.h"

#include <cstdint>
#include <vector>

namespace tg {

// One piece: a run of whole triangles in the reordered index list, and a sphere around their vertices.
struct MeshChunk {
    uint32_t firstIndex = 0; // into the triangle list, a multiple of 3
    uint32_t indexCount = 0;
    Vec3 center{0}; // mesh space
    float radius = 0;
};

// Usual triangles per piece: small enough that culling trims much, big enough that draw calls stay few.
inline constexpr size_t kChunkTriangles = 256;

// Sorts the triangles (index triples) into a grid over the mesh, cells row after row so that neighbours
// lie next to each other in the list and merge into one draw, and returns the non-empty cells in that
// order. Meshes of at most four pieces' worth are left alone (empty result, triangles untouched).
std::vector<MeshChunk> chunkTriangles(const std::vector<Vec3>& vertices, std::vector<uint32_t>& triangles,
                                      size_t targetTriangles = kChunkTriangles);

} // namespace tg
