#pragma once
// Inside the GL renderer: the GPU objects and the per-frame scratch shared by its .cpp files
// (render_gl: frame order and resources; batch_gl: culling and batching; scene_gl: 3D passes; ui_gl: UI,
// text and flares).
#include "engine/platform/window_sdl.h"
#include "engine/render/mesh_chunks.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"
#include "engine/render/slot_pool.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <vector>

namespace tg::gl {

// Interleaved vertex as the GPU sees it (36 bytes).
struct GpuVertex {
    float position[3];
    float normal[3];
    uint8_t color[4];
    float uv[2];
};

// Meshes up to this many vertices are drawn from one world-space buffer kept across frames:
// one draw call per material however many there are. Bigger meshes are drawn instanced.
inline constexpr size_t kBatchVertexLimit = 512;

struct Mesh {
    std::vector<GpuVertex> cpuVertices; // kept for small meshes only, to batch them
    std::vector<uint32_t> cpuIndices;
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    size_t vertexCapacity = 0, indexCapacity = 0; // in vertices / indices
    GLsizei indexCount = 0;
    uint32_t revision = 0; // bumps with every upload, so batching knows the data changed
    Bounds bounds;
    Vec3 sphereCenter{0};
    float sphereRadius = 0;
    std::vector<MeshChunk> chunks; // big instanced meshes: pieces by place, culled one by one; else empty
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
    uint64_t key;   // sort order: the batch for opaque meshes, far-to-near distance for transparent ones
    uint64_t batch; // draws with equal batch (and next to each other) go in one call
    float distance; // from the camera, near-to-far inside a batch
    uint32_t draw;  // index into RenderFrame::meshes
    bool operator<(const Visible& o) const { return key != o.key ? key < o.key : distance < o.distance; }
};

using Planes = std::array<Vec4, 6>;

// What a pass can see, to cut big meshes down to the pieces it needs.
struct PassCull {
    Planes planes{};
    bool shadow = false; // the sun's pass: also drop pieces whose shadow cannot reach the view
    Vec3 eye{0};
    // Pieces wholly farther than this from the eye would come out in the fog's colour alone, in front of
    // a sky of nearly that colour: left out. Infinite without fog.
    float fogLimit = std::numeric_limits<float>::infinity();
};

// What one camera draws, gathered before any pass runs.
struct CameraList {
    std::vector<Visible> opaque, transparent;
    PassCull cull;
};

// Consecutive entries of a sorted visible list drawn as one call.
struct Run {
    size_t begin, end;
    float nearest;
    bool batched;     // from the world-space buffer, else instanced
    size_t first = 0; // first index (batched) or instance (instanced)
    size_t indexCount = 0;
};

struct Program {
    // How to build it when first asked for (programId); mesh variants are built by useMeshProgram.
    struct Recipe {
        const char* name = nullptr;
        const char* vertex = nullptr;
        const char* fragment = nullptr;
        std::string defines;
    } recipe;
    bool tried = false; // built once at most: a driver that refuses it says so once
    GLuint id = 0;
    std::map<std::string, GLint, std::less<>> uniforms;
    uint32_t serial = 0; // the pass whose uniforms it holds (mesh variants)
    GLint at(const char* name);
};

// What every mesh variant needs to know about the camera pass it draws in.
struct MeshUniforms {
    Mat4 viewProj{1}, shadowMatrix{1};
    float shadowNormalOffset = 0, shadowStrength = 0;
    Vec2 shadowTexel{0};
    Vec3 cameraPosition{0}, ambient{0}, sunDirection{0, 1, 0}, sunColor{0};
    Vec3 fogColor{0};
    Vec2 fogRange{0, 1};
    int lightCount = 0;
    Vec4 lightPosition[8], lightColor[8], lightSpot[8];
};

// Screen-space vertex of UI, text and flares.
struct UiVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

// One program and state to compile ahead of the frames that need it.
struct WarmItem {
    enum Kind { Opaque, Transparent, Shadow, Sky, Particles, Flares } kind;
    uint32_t features; // mesh variants: MeshFeature bits
};

struct State {
    GlApi api = GlApi::Core33;
    SlotPool<Mesh> meshes;
    SlotPool<Texture> textures;
    std::map<uint32_t, Program> meshPrograms; // by MeshFeature bits, built on first use
    Program depth, depthWorld, sky, ui, particle;
    MeshUniforms pass;
    uint32_t passSerial = 0;   // bumps per camera pass
    uint32_t passFeatures = 0; // fog and local lights, when the pass has them
    GLuint skyVao = 0, skyVertices = 0, skyIndices = 0;
    GLsizei skyIndexCount = 0;
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0; // bytes
    GLuint particleVao = 0, particleCorners = 0, particleBuffer = 0;
    size_t particleCapacity = 0;
    GLuint uiVao = 0, uiBuffer = 0;
    size_t uiCapacity = 0;
    GLuint white = 0, glow = 0; // 1×1 white; soft round blob for particles and flares
    GLuint shadowMap = 0, shadowFramebuffer = 0;
    int shadowSize = 1024;
    // Where a font size's glyphs live: in the shared UI atlas when they fit, else in a texture of their own.
    struct FontPlace {
        GLuint texture = 0;
        Vec2 offset{0}, scale{1};
        bool own = false;
    };
    std::map<int, FontPlace> fontPlaces; // by atlas pixel size
    // The shared UI atlas: a white block for plain rectangles, then font sizes on shelves, so a panel and
    // its texts draw in one call.
    GLuint uiAtlas = 0;
    int uiAtlasSide = 2048;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    Vec2 whiteUv{0};

    // Per-frame scratch, kept to reuse memory.
    std::vector<Vec4> spheres; // world bounding sphere of each draw (centre, radius); radius < 0: no mesh
    std::vector<Visible> shadowList;
    PassCull shadowCull;
    std::vector<CameraList> cameraLists;
    std::vector<Run> runs;
    std::vector<Instance> instances;
    // The world buffer keeps every batched draw at a place given by draw order, so a draw that is the same
    // as last frame (a still scenery piece) costs nothing; only changed, visible draws are redone.
    struct WorldSlot {
        MeshId mesh;           // empty: nothing valid here yet
        uint32_t revision = 0; // of the mesh data
        Mat4 model{1};
        Color color;
        bool vertexColors = false;
        int32_t base = -1;
        uint32_t count = 0;
    };
    std::vector<int32_t> worldBase; // per draw: first vertex in the world buffer; -1 not batched
    std::vector<uint8_t> wanted;    // per draw: some pass draws it this frame
    std::vector<WorldSlot> worldSlots;
    std::vector<GpuVertex> world; // CPU copy of the world buffer
    std::vector<uint32_t> passIndices;
    GLuint worldVao = 0, worldBuffer = 0, passIndexBuffer = 0;
    size_t worldCapacity = 0, passIndexCapacity = 0; // bytes
    Mat4 shadowViewProj{1};
    std::array<Vec4, 6> shadowViewPlanes{}; // the first camera's view out to the shadow distance
    Vec3 shadowDirection{0, -1, 0};         // the way the sun's light travels, unit
    std::vector<UiVertex> uiVertices;
    std::vector<GlyphQuad> glyphs;
    Mat4 shadowMatrix{1};
    bool shadowsOn = false;
    float shadowTexelWorld = 0; // metres per shadow texel this frame
    int errorsLogged = 0;
    bool software = false; // a software rasteriser draws (Mesa's llvmpipe or softpipe, SwiftShader)

    // The 3D view's own target when it is drawn smaller than the window or multisampled: drawn there, then
    // resolved and scaled into the window, the UI at full size on top.
    struct Target {
        GLuint framebuffer = 0, color = 0, depth = 0; // renderbuffers
        int width = 0, height = 0, samples = 0;
    };
    Target scene, resolve;
    float renderScale = 0;                 // asked for: 0 = pick by the window's size, else 0.25 … 1
    float scaleUsed = 1;                   // of the last frame
    int samples = 1;                       // asked for; 1 = no multisampling
    int maxSamples = 1;                    // what the driver takes
    int targetWidth = 0, targetHeight = 0; // what the cameras draw into this frame, pixels

    int framesDrawn = 0;

    struct Warm {
        std::vector<WarmItem> queue;
        size_t next = 0;
        GLuint worldVao = 0, meshVao = 0, vertices = 0, instance = 0, indices = 0, texture = 0;
    } warm;
};

// The program, built on first use from its recipe; 0 when the driver refused it (said once).
GLuint programId(State& s, Program& p);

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

// Culling and batching (batch_gl.cpp).
Planes frustumPlanes(const Mat4& viewProj);
// World bounding spheres of every draw.
void computeSpheres(State& s, const RenderFrame& frame);
// Shadow casters inside the light's box into s.shadowList.
void gatherShadowCasters(State& s, const RenderFrame& frame);
// What a camera sees into list, opaque sorted by batch then near to far, transparent far to near.
void gatherCamera(State& s, const RenderFrame& frame, const CameraView& camera, const Mat4& viewProj,
                  CameraList& list);
// Brings the world buffer up to date for every small mesh some list wants, uploading what changed.
void buildWorldBuffer(State& s, const RenderFrame& frame);
// Draws a sorted list in runs. material: set each run's material (colour passes); nearFirst: runs ordered
// by their nearest draw so the depth test spares hidden pixels.
// cullFrom: camera position to drop back faces of batched single-sided meshes from (null: keep all).
// pass: what the pass sees, for the pieces of big meshes.
void drawList(State& s, const RenderFrame& frame, const std::vector<Visible>& list, bool material,
              bool nearFirst, const Vec3* cullFrom, const PassCull& pass, RenderStats& stats);

// Shader warm-up (warm_gl.cpp): the variants a level is likely to need, queued; then drawn, covering no
// pixel, a few a frame into framebuffer (the one the world will be drawn into) in frames without a world.
void queueWarmUp(State& s);
void warmUp(State& s, GLuint framebuffer, int width, int height);
void freeWarmObjects(State& s);

// The 3D passes (scene_gl.cpp).
struct PixelViewport {
    int x, y, w, h;
    bool full;
};
PixelViewport pixelViewport(const CameraView& c, int width, int height);
// Fits the sun's shadow map to the first camera; sets s.shadowsOn and the shadow matrices.
void fitShadow(State& s, const RenderFrame& frame);
void renderShadowMap(State& s, const RenderFrame& frame, RenderStats& stats);
void renderCamera(State& s, const RenderFrame& frame, const CameraView& camera, const CameraList& list,
                  RenderStats& stats);
// Binds the mesh program for a set of MeshFeature bits (building it on first use) with this pass's
// uniforms; null when it does not build.
Program* useMeshProgram(State& s, uint32_t features);
// View matrix for a camera in the left-handed world: the inverse pose, then z mirrored for GL.
Mat4 viewMatrix(const CameraView& camera);
Mat4 projectionMatrix(const CameraView& camera, float aspect);

// Screen space (ui_gl.cpp).
void renderFlares(State& s, const RenderFrame& frame, const CameraView& camera, const Mat4& viewProj,
                  int viewportX, int viewportY, int viewportW, int viewportH, RenderStats& stats);
void renderUi(State& s, Font& font, const RenderFrame& frame, RenderStats& stats);

} // namespace tg::gl
