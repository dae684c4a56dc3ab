/*
 * Runs a NullRenderer through its mesh, texture and readback calls and checks the ids, counts and
 * log lines that come back. The fixture gives each test a new renderer and a new log capture, so
 * slot reuse and message counts start from nothing. The refusal tests match failed calls with the
 * messages they must log, and the mesh ones also check that existing contents survive.
 */
#include "engine/core/log.h"
#include "engine/render/null_renderer.h"

#include <gtest/gtest.h>

using namespace tg;

namespace {

class NullRendererTest : public ::testing::Test {
protected:
    NullRenderer renderer;
    log::Capture logged;
};

TEST_F(NullRendererTest, RuntimeMeshRebuildKeepsItsIdAndTakesTheNewData) {
    MeshId id = renderer.createMesh(makeQuad());
    ASSERT_TRUE(id.valid());
    MeshData bigger = makeSphere(2);
    ASSERT_TRUE(renderer.updateMesh(id, bigger));
    EXPECT_TRUE(renderer.hasMesh(id));
    EXPECT_EQ(renderer.meshVertexCount(id), bigger.vertices.size());
    EXPECT_EQ(renderer.meshTriangleCount(id), bigger.triangleCount());
    EXPECT_NEAR(renderer.meshBounds(id).max.y, 2, 1e-5f);
    ASSERT_TRUE(renderer.updateMesh(id, MeshData{})) << "a mesh may become empty (skid marks all gone)";
    EXPECT_EQ(renderer.meshTriangleCount(id), 0u);
    // Emptying a mesh is an ordinary update, so it must not log a complaint.
    EXPECT_TRUE(logged.lines().empty());
}

TEST_F(NullRendererTest, BadDataIsRefusedAndTheMeshKeepsWhatItHad) {
    MeshId id = renderer.createMesh(makeBox());
    MeshData bad = makeQuad();
    // The quad has four vertices, 0 to 3, so a triangle naming vertex 40 points outside its data.
    bad.triangles[0] = 40;
    EXPECT_FALSE(renderer.updateMesh(id, bad));
    EXPECT_EQ(renderer.meshVertexCount(id), 24u);
    EXPECT_FALSE(renderer.createMesh(bad).valid());
    // One message comes from the refused update and one from the refused create.
    EXPECT_EQ(logged.countContaining("names vertex 40"), 2);
}

TEST_F(NullRendererTest, DestroyedMeshIdStaysStaleWhenItsSlotIsReused) {
    MeshId old = renderer.createMesh(makeBox());
    renderer.destroyMesh(old);
    MeshId fresh = renderer.createMesh(makeQuad());
    // The index alone cannot tell the two meshes apart; the ids must differ in something else.
    EXPECT_EQ(fresh.index, old.index);
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(renderer.hasMesh(old));
    EXPECT_FALSE(renderer.updateMesh(old, makeBox()));
    EXPECT_EQ(renderer.meshVertexCount(fresh), 4u) << "the stale update must not reach the new mesh";
    EXPECT_EQ(logged.countContaining("the mesh was destroyed"), 1);
    renderer.destroyMesh(old); // harmless
    EXPECT_TRUE(renderer.hasMesh(fresh));
}

TEST_F(NullRendererTest, BuiltinShapesAreSharedAndNeverEmpty) {
    MeshId box = renderer.builtinMesh(BuiltinMesh::Box);
    EXPECT_EQ(renderer.builtinMesh(BuiltinMesh::Box), box);
    EXPECT_NE(renderer.builtinMesh(BuiltinMesh::Sphere), box);
    EXPECT_EQ(renderer.meshTriangleCount(box), 12u);
}

TEST_F(NullRendererTest, TexturesRefuseImagesWithoutPixels) {
    EXPECT_TRUE(renderer.createTexture(Image(2, 2)).valid());
    Image broken(2, 2);
    // Four pixels of four bytes need 16 bytes, so 3 no longer match the stated size.
    broken.rgba.resize(3);
    EXPECT_FALSE(renderer.createTexture(broken).valid());
    EXPECT_FALSE(renderer.createTexture(Image()).valid());
    EXPECT_EQ(logged.countContaining("cannot create texture"), 2);
}

TEST_F(NullRendererTest, ReadsBackABlackPictureOfTheLastFrameSize) {
    Image image;
    EXPECT_FALSE(renderer.readPixels(image)) << "nothing drawn yet";
    RenderFrame frame;
    frame.width = 64;
    frame.height = 36;
    renderer.render(frame);
    ASSERT_TRUE(renderer.readPixels(image));
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 36);
    // The last pixel of a 64 by 36 picture, so the buffer must cover the full frame; its alpha is
    // opaque.
    EXPECT_EQ(image.pixel(63, 35)[3], 255);
}

} // namespace
