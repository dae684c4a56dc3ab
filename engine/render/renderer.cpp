/*
 * Does the work both backends share: loading the font, making built-in shapes through the
 * backend's own createMesh, and checking data before an upload.
 */
#include "engine/render/renderer.h"

#include "engine/core/log.h"

namespace tg {

Renderer::Renderer(const std::string& fontPath) {
    font_.load(fontPath);
}

MeshId Renderer::builtinMesh(BuiltinMesh shape) {
    MeshId& id = builtins_[static_cast<size_t>(shape)];
    // An id left empty by a failed createMesh is tried again on the next call.
    if (!hasMesh(id)) id = createMesh(makeBuiltin(shape));
    return id;
}

bool Renderer::checkMesh(const MeshData& data, const char* action) {
    std::string why = validateMesh(data);
    if (why.empty()) return true;
    log::errorf("cannot {} mesh: {}", action, why);
    return false;
}

bool Renderer::checkImage(const Image& image, const char* action) {
    // The size must match exactly: 2 × 2 pixels need 16 bytes.
    if (!image.empty() && image.rgba.size() == static_cast<size_t>(image.width) * image.height * 4)
        return true;
    log::errorf("cannot {} texture: {}×{} image with {} bytes of pixels", action, image.width, image.height,
                image.rgba.size());
    return false;
}

} // namespace tg
