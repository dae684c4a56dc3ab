#pragma once
// The headless renderer: keeps what it is given (mesh sizes and bounds, texture sizes) so handles behave as
// on the GPU, and draws nothing. readPixels gives a black picture of the last frame's size.
#include "engine/render/renderer.h"
#include "engine/render/slot_pool.h"

namespace tg {

class NullRenderer final : public Renderer {
public:
    explicit NullRenderer(const std::string& fontPath = dataPaths().font.string());

    MeshId createMesh(const MeshData& data) override;
    bool updateMesh(MeshId id, const MeshData& data) override;
    void destroyMesh(MeshId id) override;
    bool hasMesh(MeshId id) const override { return meshes_.get(id) != nullptr; }
    Bounds meshBounds(MeshId id) const override;
    // Vertex and triangle counts of a mesh as last given; 0 for a stale id.
    size_t meshVertexCount(MeshId id) const;
    size_t meshTriangleCount(MeshId id) const;

    TextureId createTexture(const Image& image, const TextureSettings& settings = {}) override;
    bool updateTexture(TextureId id, const Image& image) override;
    void destroyTexture(TextureId id) override;
    bool hasTexture(TextureId id) const override { return textures_.get(id) != nullptr; }

    // Counts what would be drawn (no culling) into stats().
    void render(const RenderFrame& frame) override;
    bool readPixels(Image& out) override;

private:
    struct MeshInfo {
        size_t vertices = 0, triangles = 0;
        Bounds bounds;
    };
    struct TextureInfo {
        int width = 0, height = 0;
    };
    SlotPool<MeshInfo> meshes_;
    SlotPool<TextureInfo> textures_;
    int lastWidth_ = 0, lastHeight_ = 0;
};

} // namespace tg
