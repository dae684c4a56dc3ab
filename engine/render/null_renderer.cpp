/*
 * Mimics a GPU renderer's bookkeeping without drawing: two slot pools keep only counts, bounds and
 * sizes, and the queries are answered from them. Create and update calls check their data before
 * they touch a pool, so refused input leaves the records as they were. render() remembers the
 * frame's size and adds up statistics. readPixels() works from that size, so it needs an earlier
 * render() with a positive width and height.
 */
#include "engine/render/null_renderer.h"

#include "engine/core/log.h"

namespace tg {

NullRenderer::NullRenderer(const std::string& fontPath) : Renderer(fontPath) {}

MeshId NullRenderer::createMesh(const MeshData& data) {
    if (!checkMesh(data, "create")) return {};
    return meshes_.add<MeshId>({data.vertices.size(), data.triangleCount(), computeBounds(data)});
}

bool NullRenderer::updateMesh(MeshId id, const MeshData& data) {
    MeshInfo* info = meshes_.get(id);
    if (!info) {
        log::error("cannot update mesh: the mesh was destroyed; create a new one");
        return false;
    }
    // Checked before the record is written, so after a refused update the mesh still reports its
    // last good counts and bounds.
    if (!checkMesh(data, "update")) return false;
    *info = {data.vertices.size(), data.triangleCount(), computeBounds(data)};
    return true;
}

void NullRenderer::destroyMesh(MeshId id) {
    meshes_.remove(id);
}

Bounds NullRenderer::meshBounds(MeshId id) const {
    const MeshInfo* info = meshes_.get(id);
    return info ? info->bounds : Bounds{};
}

size_t NullRenderer::meshVertexCount(MeshId id) const {
    const MeshInfo* info = meshes_.get(id);
    return info ? info->vertices : 0;
}

size_t NullRenderer::meshTriangleCount(MeshId id) const {
    const MeshInfo* info = meshes_.get(id);
    return info ? info->triangles : 0;
}

TextureId NullRenderer::createTexture(const Image& image, const TextureSettings&) {
    if (!checkImage(image, "create")) return {};
    return textures_.add<TextureId>({image.width, image.height});
}

bool NullRenderer::updateTexture(TextureId id, const Image& image) {
    TextureInfo* info = textures_.get(id);
    if (!info) {
        log::error("cannot update texture: the texture was destroyed; create a new one");
        return false;
    }
    if (!checkImage(image, "update")) return false;
    *info = {image.width, image.height};
    return true;
}

void NullRenderer::destroyTexture(TextureId id) {
    textures_.remove(id);
}

void NullRenderer::render(const RenderFrame& frame) {
    lastWidth_ = frame.width;
    lastHeight_ = frame.height;
    // Cleared at each call, so the counts cover one frame and do not build up.
    stats_ = {};
    for (const MeshDraw& d : frame.meshes) {
        const MeshInfo* info = meshes_.get(d.mesh);
        // A draw whose mesh is no longer in the pool is skipped and not counted.
        if (!info) continue;
        stats_.meshesDrawn += static_cast<int>(frame.cameras.size());
        // Each camera counts the mesh again, whatever its cullingMask: 12 triangles seen by 2
        // cameras add 2 meshes and 24 triangles.
        stats_.trianglesDrawn += static_cast<int>(info->triangles * frame.cameras.size());
    }
}

bool NullRenderer::readPixels(Image& out) {
    if (lastWidth_ <= 0 || lastHeight_ <= 0) return false;
    out = Image(lastWidth_, lastHeight_, 0, 0, 0, 255);
    return true;
}

} // namespace tg
