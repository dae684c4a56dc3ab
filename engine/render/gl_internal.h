#pragma once
// Inside the GL renderer: the GPU objects and the per-frame scratch shared by its .cpp files
// (render_gl: frame order and resources; scene_gl: 3D passes; ui_gl: UI, text and flares).
#include "engine/platform/window_sdl.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"
#include "engine/render/slot_pool.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <map>
#include <vector>

namespace tg::gl {

struct Mesh {
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    size_t vertexCapacity = 0, indexCapacity = 0; // in vertices / indices
    GLsizei indexCount = 0;
    Bounds bounds;
    Vec3 sphereCenter{0};
    float sphereRadius = 0;
};

struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
    TextureSettings settings;
};

// Per-instance data of a mesh batch: model matrix and colour (80 bytes).
struct Instance {
    Mat4 model;
    Vec4 color;
};

// A mesh draw after culling, with what batching sorts on.
struct Visible {
    uint64_t key;   // opaque: mesh, texture, flags; transparent: far-to-near distance
    float distance; // from the camera, for near-to-far order inside a batch
    uint32_t draw;  // index into RenderFrame::meshes
    bool operator<(const Visible& o) const { return key != o.key ? key < o.key : distance < o.distance; }
};

// Consecutive entries of a sorted visible list drawn as one instanced call.
struct Run {
    size_t begin, end;
    float nearest;
};

struct Program {
    GLuint id = 0;
    std::map<std::string, GLint, std::less<>> uniforms;
    GLint at(const char* name);
};

// Screen-space vertex of UI, text and flares.
struct UiVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

struct State {
    GlApi api = GlApi::Core33;
    SlotPool<Mesh> meshes;
    SlotPool<Texture> textures;
    Program mesh, depth, sky, ui, particle;
    GLuint emptyVao = 0;
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0; // bytes
    GLuint particleVao = 0, particleCorners = 0, particleBuffer = 0;
    size_t particleCapacity = 0;
    GLuint uiVao = 0, uiBuffer = 0;
    size_t uiCapacity = 0;
    GLuint white = 0, glow = 0; // 1×1 white; soft round blob for particles and flares
    GLuint shadowMap = 0, shadowFramebuffer = 0;
    int shadowSize = 2048;
    std::map<int, GLuint> fontTextures; // by atlas pixel size

    // Per-frame scratch, kept to reuse memory.
    std::vector<Vec4> spheres; // world bounding sphere of each draw (centre, radius); radius < 0: no mesh
    std::vector<Visible> visible;
    std::vector<Run> runs;
    std::vector<Instance> instances;
    std::vector<UiVertex> uiVertices;
    std::vector<GlyphQuad> glyphs;
    Mat4 shadowMatrix{1};
    bool shadowsOn = false;
    float shadowTexelWorld = 0; // metres per shadow texel this frame
    int errorsLogged = 0;
};

// Colour as 0..1 floats to bytes.
inline uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// 1 when the GL error queue is empty; otherwise logs the first few errors naming where they showed up.
bool checkErrors(State& s, const char* where);

// Resources (render_gl.cpp).
GLuint makeTexture(int width, int height, const uint8_t* rgba, const TextureSettings& settings);
// Uploads one pass's instances into the shared instance buffer (once per pass, not per batch).
void uploadInstances(State& s, const std::vector<Instance>& instances);
// Points the bound VAO's instance slots at instance number first of the last upload.
void pointInstances(State& s, size_t first);

// The 3D passes (scene_gl.cpp).
void computeSpheres(State& s, const RenderFrame& frame);
void renderShadowMap(State& s, const RenderFrame& frame, RenderStats& stats);
void renderCamera(State& s, const RenderFrame& frame, const CameraView& camera, RenderStats& stats);
// View matrix for a camera in the left-handed world: the inverse pose, then z mirrored for GL.
Mat4 viewMatrix(const CameraView& camera);
Mat4 projectionMatrix(const CameraView& camera, float aspect);

// Screen space (ui_gl.cpp).
void renderFlares(State& s, const RenderFrame& frame, const CameraView& camera, const Mat4& viewProj,
                  int viewportX, int viewportY, int viewportW, int viewportH, RenderStats& stats);
void renderUi(State& s, Font& font, const RenderFrame& frame, RenderStats& stats);

} // namespace tg::gl
