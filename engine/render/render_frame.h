#pragma once
// What one frame shows, as plain data: the components (cameras, mesh renderers, lights, particles, UI)
// fill a RenderFrame every frame and the renderer draws it. Nothing here holds GPU state; meshes and
// textures are named by the handles their renderer gave out.
//
// World: x right, y up, z forward (left-handed), metres. Front faces wind clockwise seen from the front.
// UI: screen pixels, origin at the top-left corner, y down.
#include "engine/core/math.h"
#include "engine/render/render_types.h"

#include <string>
#include <variant>
#include <vector>

namespace tg {

// What a camera wipes before it draws.
enum class ClearFlags {
    Skybox,     // colour and depth, then the sky gradient behind everything
    SolidColor, // colour (the camera's background) and depth
    DepthOnly,  // depth only: draws over the cameras before it (overlays, mirrors)
    Nothing,    // draws straight over what is there
};

// One view into the world. Cameras draw in list order.
struct CameraView {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0}; // looks along rotation * (0, 0, 1)
    float fovDegrees = 60;     // vertical field of view; usual 60
    float nearClip = 0.3f;     // metres; keep above ~0.01 or depth precision suffers
    float farClip = 1000;      // metres
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color background{0.19f, 0.3f, 0.47f, 1}; // used by SolidColor
    // Part of the window it draws into, in 0..1 of the window (x, y from the bottom-left, width, height).
    Vec4 viewport{0, 0, 1, 1};
    uint32_t cullingMask = 0xffffffffu; // draws meshes whose layer bit is set
};

// The sun: one directional light, with an optional shadow map.
struct DirectionalLight {
    bool enabled = true;
    Vec3 direction{0.3f, -1, 0.4f}; // the way the light travels (down = y negative); need not be unit
    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;         // usual 0..2
    bool shadows = true;         // cast shadows from meshes with castShadows
    float shadowStrength = 0.8f; // 0 = no darkening, 1 = black shadows
    float shadowDistance = 50;   // metres of view covered by the shadow map; bigger is blurrier
};

enum class LightType { Point, Spot };

// A local light (headlight, brake light, police light). At most eight per frame are drawn: the nearest to
// the first camera.
struct LocalLight {
    LightType type = LightType::Point;
    Vec3 position{0, 0, 0};
    Vec3 direction{0, 0, 1}; // spot lights: the way the cone points
    Color color{1, 1, 1, 1};
    float intensity = 1;         // brake lights go up to 8
    float range = 10;            // metres; nothing lit beyond
    float spotAngleDegrees = 30; // full cone angle of a spot light
};

// A glow sprite: at the sun (towards where the light comes from) or at a point in the world.
struct LensFlare {
    float brightness = 0; // 0 = not drawn; 1 = a glow a quarter of the screen high
    Color color{1, 0.95f, 0.8f, 1};
    bool atSun = true;      // false: at position
    Vec3 position{0, 0, 0}; // world position when not at the sun
};

// Linear distance fog on meshes (not on the sky or UI).
struct Fog {
    bool enabled = false;
    Color color{0.7f, 0.75f, 0.8f, 1};
    float start = 50; // metres from the camera where fog begins
    float end = 300;  // metres where it is solid
};

// Vertical gradient behind everything for Skybox cameras.
struct Sky {
    Color top{0.25f, 0.45f, 0.8f, 1};
    Color horizon{0.75f, 0.85f, 0.95f, 1};
    Color bottom{0.35f, 0.33f, 0.3f, 1};
};

// How a mesh surface looks.
struct Material {
    Color color{1, 1, 1, 1};   // multiplies the texture and the vertex colours
    TextureId texture;         // empty: plain colour
    bool vertexColors = false; // multiply by the mesh's vertex colours (skid marks carry darkness in alpha)
    bool transparent = false;  // alpha-blended, drawn after opaque meshes, far to near, no depth writes
    bool unlit = false;        // full colour regardless of lights (lamps, signs)
    bool doubleSided = false;  // draw back faces too (flat cards, plane seen from below)
    bool castShadows = true;
    bool receiveShadows = true;
    // A ground (one surface over the plan, never over itself) whose every slope is below this steepness
    // (rise over run): nothing on or above it can be in its shadow while the sun stands steeper, so the
    // shadow map leaves it out. Negative: not such a ground.
    float groundSlope = -1;
};

// One mesh placed in the world.
struct MeshDraw {
    MeshId mesh;
    Material material;
    Mat4 model{1}; // local to world
    int layer = 0; // 0..31, tested against each camera's cullingMask
};

// One camera-facing square particle.
struct Particle {
    Vec3 position{0, 0, 0};
    float size = 1; // metres across
    Color color{1, 1, 1, 1};
    float rotationDegrees = 0; // in the screen plane
};

// Particles of one emitter, drawn together.
struct ParticleBatch {
    TextureId texture;     // empty: a soft round blob
    bool additive = false; // true: light adds up (sparks); false: alpha-blended (dust, smoke)
    std::vector<Particle> particles;
};

// How a UI image fills its rectangle.
enum class FillMethod {
    None,       // whole image
    Horizontal, // the left part, fillAmount of the width (fillFromEnd: the right part)
    Vertical,   // the bottom part, fillAmount of the height (fillFromEnd: the top part)
};

// A filled or textured rectangle in screen pixels.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0; // top-left corner and size, pixels
    Color color{1, 1, 1, 1};
    TextureId texture;   // empty: plain colour
    Vec4 uv{0, 0, 1, 1}; // texture part: u0, v0 (top-left), u1, v1
    FillMethod fill = FillMethod::None;
    float fillAmount = 1; // 0..1
    bool fillFromEnd = false;
    float rotationDegrees = 0; // clockwise on screen, about the pivot (needles)
    Vec2 pivot{0.5f, 0.5f};    // in 0..1 of the rectangle, from its top-left
};

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

// A run of text laid out inside a rectangle; lines break at '\n' (and at spaces when wrap is on).
struct UiText {
    std::string text;                          // UTF-8; characters outside Latin-1 show as '?'
    float x = 0, y = 0, width = 0, height = 0; // rectangle, pixels
    float fontSize = 24;                       // pixels per line of the font's em box
    Color color{1, 1, 1, 1};
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    bool wrap = false;
};

using UiItem = std::variant<UiRect, UiText>;

// Everything one frame draws.
struct RenderFrame {
    int width = 0, height = 0; // drawable size in pixels (the window's), usually from the window each frame
    std::vector<CameraView> cameras;       // in draw order; no camera: the UI still draws over black
    Color ambient{0.35f, 0.37f, 0.42f, 1}; // light that reaches everything
    DirectionalLight sun;
    std::vector<LocalLight> lights;
    std::vector<LensFlare> flares;
    Fog fog;
    Sky sky;
    std::vector<MeshDraw> meshes;
    std::vector<ParticleBatch> particles;
    std::vector<UiItem> ui; // drawn last, in order, over every camera

    // A new UI item at the end of the list, made in place; fill in its fields.
    UiRect& addRect() { return std::get<UiRect>(ui.emplace_back(std::in_place_type<UiRect>)); }
    UiText& addText() { return std::get<UiText>(ui.emplace_back(std::in_place_type<UiText>)); }

    // Empties the per-frame lists, keeping their memory.
    void clearLists() {
        cameras.clear();
        lights.clear();
        flares.clear();
        meshes.clear();
        particles.clear();
        ui.clear();
    }
};

} // namespace tg
