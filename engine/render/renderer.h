#pragma once
// The renderer behind the engine: holds meshes and textures by handle and draws a RenderFrame. Two
// backends: NullRenderer (nothing drawn; tests, tools, headless runs) and GlRenderer (OpenGL 3.3 core or
// OpenGL ES 3.0). Both measure text with the same font, so UI layout is the same headless.
#include "engine/core/data_paths.h"
#include "engine/render/font.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_types.h"

#include <array>
#include <string>

namespace tg {

// What the last frame cost, for benchmarks and the debug overlay.
struct RenderStats {
    int drawCalls = 0;
    int meshesDrawn = 0;     // after culling, all cameras
    int trianglesDrawn = 0;  // all passes, shadow included
    int shadowTriangles = 0; // of those, the shadow map's
    int shadowCasters = 0;
};

class Renderer {
public:
    // fontPath: the UI font (usually dataPaths().font); a missing font logs a warning and text draws nothing.
    explicit Renderer(const std::string& fontPath);
    virtual ~Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Uploads a mesh; an empty id and an error line when the data does not validate.
    virtual MeshId createMesh(const MeshData& data) = 0;
    // New data for the same id; buffers are rewritten in place when the data fits them. False and an error
    // line for a stale id or bad data (the mesh keeps its old data).
    virtual bool updateMesh(MeshId id, const MeshData& data) = 0;
    // Stale ids are ignored.
    virtual void destroyMesh(MeshId id) = 0;
    virtual bool hasMesh(MeshId id) const = 0;
    // Bounds of the mesh's vertices; zero bounds for a stale id.
    virtual Bounds meshBounds(MeshId id) const = 0;
    // A shared built-in shape, made on first use; never destroy it.
    MeshId builtinMesh(BuiltinMesh shape);

    // Uploads RGBA pixels; an empty id and an error line for an empty or inconsistent image.
    virtual TextureId createTexture(const Image& image, const TextureSettings& settings = {}) = 0;
    // New pixels for the same id (the size may change).
    virtual bool updateTexture(TextureId id, const Image& image) = 0;
    virtual void destroyTexture(TextureId id) = 0;
    virtual bool hasTexture(TextureId id) const = 0;

    // Draws the frame into the current drawable; the caller swaps the window afterwards.
    virtual void render(const RenderFrame& frame) = 0;
    // The frame just drawn, top row first. Call after render() and before the window swaps.
    virtual bool readPixels(Image& out) = 0;
    const RenderStats& stats() const { return stats_; }

    // The UI font, for measuring and laying out text.
    Font& font() { return font_; }

protected:
    // Shared by both backends, so a bad mesh is refused the same way headless.
    static bool checkMesh(const MeshData& data, const char* action);
    static bool checkImage(const Image& image, const char* action);

    RenderStats stats_;
    Font font_;

private:
    std::array<MeshId, 6> builtins_{};
};

} // namespace tg
