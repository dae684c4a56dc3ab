#pragma once
// The OpenGL renderer (3.3 core or ES 3.0, one set of shaders). Draws into the context current on this
// thread (the window's); it owns its GPU objects and frees them while that context is still current.
//
// Per frame: one shadow map for the sun, fitted to the first camera; then each camera in order (clear,
// opaque meshes near to far, sky, transparent meshes far to near, particles, lens flares); then the UI over
// the whole window. Meshes of up to 512 vertices are batched into one world-space buffer (one call per
// material, still draws cost nothing on later frames); bigger ones are drawn instanced, and the biggest
// (ground, scenery, roads) piece by piece, each pass drawing only the pieces it sees. Whatever lies wholly
// beyond the fog's end is left out over a sky. Mesh tangents are kept by the mesh data but not used by
// these shaders (no normal maps).
#include "engine/platform/window_sdl.h"
#include "engine/render/render_scale_control.h"
#include "engine/render/renderer.h"

#include <memory>

namespace tg {

namespace gl {
struct State;
}

class GlRenderer final : public Renderer {
public:
    // Null and an error line when the shaders do not build on this driver.
    static std::unique_ptr<GlRenderer> create(GlApi api,
                                              const std::string& fontPath = dataPaths().font.string());
    ~GlRenderer() override;

    MeshId createMesh(const MeshData& data) override;
    bool updateMesh(MeshId id, const MeshData& data) override;
    void destroyMesh(MeshId id) override;
    bool hasMesh(MeshId id) const override;
    Bounds meshBounds(MeshId id) const override;

    TextureId createTexture(const Image& image, const TextureSettings& settings = {}) override;
    bool updateTexture(TextureId id, const Image& image) override;
    void destroyTexture(TextureId id) override;
    bool hasTexture(TextureId id) const override;

    void render(const RenderFrame& frame) override;
    bool readPixels(Image& out) override;

    // Shadow map resolution in texels per side (usual 1024; 2048 is sharper and costs twice the fill).
    void setShadowMapSize(int size);

    // The 3D view drawn at this fraction of the window's width and height and scaled up to it; the UI stays
    // at full size. 0 picks by the window's size (autoRenderScale); other values are held to 0.25 … 1.
    void setRenderScale(float scale);
    // The fraction the last frame was drawn at.
    float renderScale() const;
    // Whether the last frame drew a 3D view: only those frames tell what the render scale costs.
    bool drewView() const { return drewView_; }
    // Samples per pixel of the 3D view (1: none), held to what the driver takes. The default: 4 where the
    // driver takes them, none on a software rasteriser, where they cost far more than they are worth.
    void setMultisample(int samples);
    int multisample() const;
    // Shader variants still to be compiled ahead, in frames that draw no world (the splash, loading
    // screens, flat menus): the first frame goes out at once, then each such frame takes a few.
    size_t warmUpLeft() const;

private:
    GlRenderer(GlApi api, const std::string& fontPath);
    bool init();
    std::unique_ptr<gl::State> state_;
    int lastWidth_ = 0, lastHeight_ = 0;
    bool drewView_ = false;
};

} // namespace tg
