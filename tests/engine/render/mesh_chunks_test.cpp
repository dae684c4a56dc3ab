/*
 * Checks how chunkTriangles splits a mesh into pieces with bounding spheres. It reorders the index
 * list it is given and returns ranges into that list, so each test passes a copy and keeps the
 * mesh's own list for comparison. An empty result means that the mesh stays whole.
 */
#include "engine/render/mesh_chunks.h"
#include "engine/render/mesh_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

using namespace tg;

namespace {

// Sorting whole triangles lets two lists compare equal whatever order their triangles are in. The
// corner order within a triangle is kept, so a flipped triangle or one that appears twice still
// shows as a difference.
std::vector<std::array<uint32_t, 3>> sortedTriangles(const std::vector<uint32_t>& indices) {
    std::vector<std::array<uint32_t, 3>> out;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        out.push_back({indices[i], indices[i + 1], indices[i + 2]});
    std::sort(out.begin(), out.end());
    return out;
}

struct ChunkCase {
    std::string name;
    MeshData mesh;
    int minChunks, maxChunks;
};

class ChunkTriangles : public ::testing::TestWithParam<int> {};

// A ground, a long thin strip like a road, and a round mesh: every triangle lands in exactly one piece,
// each piece's sphere holds all of its vertices, and the pieces follow each other through the list.
TEST(ChunkTriangles, PiecesCoverEveryTriangleOnceInsideTheirSpheres) {
    // The ground has 110 × 210 × 2 = 46,200 triangles, and 46,200 / 512 is about 90, inside 60 to
    // 120. The strip has 5,600, which gives about 11.
    const ChunkCase cases[] = {
        {"ground", makePlane(900, 1700, 110, 210), 60, 120},
        {"road strip", makePlane(8, 1400, 2, 1400), 8, 16},
        {"sphere", makeSphere(5, 96, 64), 8, 30},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> triangles = c.mesh.triangles;
        std::vector<MeshChunk> chunks = chunkTriangles(c.mesh.vertices, triangles, 512);
        EXPECT_EQ(sortedTriangles(triangles), sortedTriangles(c.mesh.triangles));
        EXPECT_GE(static_cast<int>(chunks.size()), c.minChunks);
        EXPECT_LE(static_cast<int>(chunks.size()), c.maxChunks);
        // The end of the previous piece. Each piece must start right there, which rules out gaps
        // and overlaps.
        uint32_t next = 0;
        for (const MeshChunk& chunk : chunks) {
            EXPECT_EQ(chunk.firstIndex, next);
            EXPECT_GT(chunk.indexCount, 0u);
            EXPECT_EQ(chunk.indexCount % 3, 0u);
            next = chunk.firstIndex + chunk.indexCount;
            for (uint32_t i = chunk.firstIndex; i < next; ++i)
                EXPECT_LE(glm::distance(c.mesh.vertices[triangles[i]], chunk.center), chunk.radius * 1.0001f);
        }
        EXPECT_EQ(next, triangles.size());
    }
}

TEST(ChunkTriangles, PiecesOfAGroundAreSmallerThanIt) {
    MeshData ground = makePlane(900, 1700, 110, 210);
    std::vector<uint32_t> triangles = ground.triangles;
    std::vector<MeshChunk> chunks = chunkTriangles(ground.vertices, triangles, 512);
    // Without this the loop below would pass on an empty list without checking anything.
    ASSERT_GT(chunks.size(), 1u);
    for (const MeshChunk& chunk : chunks)
        EXPECT_LT(chunk.radius, 200.0f); // the whole ground's is over 900 m
}

TEST(ChunkTriangles, ASmallMeshStaysWhole) {
    MeshData car = makeSphere(1, 32, 24); // about 1,500 triangles
    std::vector<uint32_t> triangles = car.triangles;
    EXPECT_TRUE(chunkTriangles(car.vertices, triangles, 512).empty());
    // Compared unsorted: a mesh that is not split must keep its triangle order too.
    EXPECT_EQ(triangles, car.triangles);
}

} // namespace
