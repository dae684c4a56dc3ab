#pragma once
// What the world looks like, as scene components: Camera, MeshRenderer, Light, ParticleSystem,
// RenderSettings and LensFlare. They hold what the designer (or game code) set; the RenderService turns the
// live ones (enabled, on a showing object) into a RenderFrame every frame, after the after-frame hooks, so
// each draws at its object's final pose of the frame.
//
// Without a RenderService in the runtime (logic tests) the components keep their fields and draw nothing.
#include "engine/core/class_desc.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_frame.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tg {

class RenderService;

// A texture for meshes and particles by name, made in code (no image files): "checker", "grid",
// "stripes", "noise"; "" is none. Another name is a load error listing these.
struct MaterialTexture {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const MaterialTexture&) const = default;
};

// The names there are, in catalogue order.
const std::vector<std::string>& materialTextureNames();
// The texture's image (RGBA, 64 × 64, light greys so the material colour tints it); empty for another name.
Image makeMaterialTexture(const std::string& name);

template <> struct Codec<MaterialTexture> {
    static std::string typeName() { return "texture"; }
    static Json toJson(const MaterialTexture& t) { return t.name; }
    static bool fromJson(const Json& j, MaterialTexture& t, const LoadContext&, std::string& e);
};

// A view into the world from its object's pose (looking along the object's forward, +z). The enabled
// cameras draw in order of depth, lowest first, so a camera with a higher depth draws over the others
// (a zone camera that takes over is enabled with a higher depth, or the normal one is disabled).
class Camera : public Component {
public:
    float fieldOfView = 60;     // vertical, degrees; usual 60
    float nearClipPlane = 0.3f; // metres; keep above ~0.01 or depth precision suffers
    float farClipPlane = 1000;  // metres
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1}; // wiped to with "solidColor"
    float depth = 0;       // draw order: lower first; equal depths draw in the order they were enabled
    Vec4 rect{0, 0, 1, 1}; // part of the window: x, y from the bottom-left, width, height, in 0..1
    int cullingMask = -1;  // bit per layer of the objects it draws; -1 = every layer, 0 = none

    // What the renderer needs of it, at its object's world pose now.
    CameraView view() const;

    void onEnable() override;
    void onDisable() override;
    static const ClassDesc& describe();

private:
    RenderService* render_ = nullptr;
};

// Which shape a MeshRenderer draws: a built-in one (mesh_data.h gives the sizes), or "none" for a mesh set
// by code (or nothing).
enum class MeshShape { None, Box, Sphere, Cylinder, Capsule, Plane, Quad };

// A mesh drawn with its object's localToWorld and layer. The mesh is a built-in shape or a runtime mesh
// given by code (skid marks, roads), which replaces the shape until clearMesh(). A runtime mesh is uploaded
// at the next render after it changes, into the same renderer mesh each time, and freed when the component
// goes.
class MeshRenderer : public Component {
public:
    MeshShape mesh = MeshShape::None;
    Color color{1, 1, 1, 1};   // multiplies the texture and the vertex colours
    MaterialTexture texture;   // "" = plain colour
    bool vertexColors = false; // multiply by the mesh's vertex colours (skid marks carry darkness in alpha)
    bool transparent = false;  // alpha-blended, drawn after opaque meshes, no depth writes
    bool unlit = false;        // full colour whatever the lights (lamps, signs)
    bool doubleSided = false;  // back faces too (flat cards)
    bool castShadows = true;
    bool receiveShadows = true;
    // Set by code that builds a ground (see Material::groundSlope); not a scene field.
    float groundSlope = -1;

    // A runtime mesh: takes the data (move it in to avoid a copy). Bad data logs an error at upload and the
    // renderer keeps the last good one.
    void setMesh(MeshData data);
    // The runtime mesh's data to change in place; call meshChanged() after, or the change is not drawn.
    MeshData& meshData() { return data_; }
    void meshChanged();
    // Back to the built-in shape; the renderer's mesh is freed.
    void clearMesh();
    bool hasRuntimeMesh() const { return runtime_; }
    // The renderer's mesh for the runtime data; empty before the first render after setMesh.
    MeshId runtimeMeshId() const { return meshId_; }

    // The material fields as the renderer takes them (without the texture, which the service resolves).
    Material material() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    static const ClassDesc& describe();

private:
    friend class RenderService;
    RenderService* render_ = nullptr;
    RenderService* uploadedBy_ = nullptr; // who holds meshId_
    MeshData data_;
    MeshId meshId_;
    bool runtime_ = false;
    bool dirty_ = false;
};

enum class LightKind { Directional, Point, Spot };

// A light at its object. Directional lights shine along the object's forward; the first enabled one is the
// sun (with the shadow map when `shadows` is on) and any further directional lights are not drawn. Point
// and spot lights (headlights, brake and police lights) light what is within `range`; at most eight per
// frame are drawn, the nearest to the first camera.
class Light : public Component {
public:
    LightKind lightType = LightKind::Point; // "lightType" in files, since "type" names the component there
    Color color{1, 1, 1, 1};
    float intensity = 1;         // usual 0..2; brake lights go up to 8
    float range = 10;            // metres (point and spot)
    float spotAngle = 30;        // full cone angle, degrees (spot)
    bool shadows = false;        // directional: cast shadows from meshes with castShadows
    float shadowStrength = 0.8f; // 0 = no darkening, 1 = black shadows

    void onEnable() override;
    void onDisable() override;
    static const ClassDesc& describe();

private:
    RenderService* render_ = nullptr;
};

enum class ParticleShape { Cone, Sphere };

// Camera-facing particles emitted at its object (dust, smoke, sparks). Particles live in the world: once
// out they no longer follow the object. Simulated in scaled time every frame just before drawing, so a
// time scale of 0 freezes them. A particle's alpha fades from startColor's to 0 over its life.
class ParticleSystem : public Component {
public:
    float emissionRate = 10;    // particles per second while emitting
    bool enableEmission = true; // off: no new particles, the ones out live on
    Color startColor{1, 1, 1, 1};
    float startSize = 0.5f;  // metres across
    float startLifetime = 1; // seconds
    float startSpeed = 2;    // metres per second, along the shape's directions
    float gravity = 0;       // multiplies 9.81 m/s² downwards; 0 = floats
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25;    // cone: half angle around the object's forward, degrees
    float shapeRadius = 0.1f; // metres around the object where particles start
    int maxParticles = 200;   // no more are out at once
    bool additive = false;    // light adds up (sparks); off: alpha-blended (dust)
    MaterialTexture texture;  // "" = a soft round blob

    struct State {
        Vec3 position{0, 0, 0};
        Vec3 velocity{0, 0, 0};
        float age = 0, lifetime = 1, size = 1;
        Color color{1, 1, 1, 1};
    };

    // Operations: emission on / off, particles out at once, all particles gone.
    void Play() { enableEmission = true; }
    void Stop() { enableEmission = false; }
    void Emit(int count);
    void Clear();

    // Moves the particles on by dt seconds, ends the old ones and emits new ones (the RenderService calls
    // it with the frame's scaled time).
    void simulate(float dt);
    const std::vector<State>& particles() const { return particles_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    void onEnable() override;
    void onDisable() override;
    // maxParticles 0 … kMaxParticles.
    std::string fieldsError() const override;
    static constexpr int kMaxParticles = 100'000;
    static const ClassDesc& describe();

private:
    void emitOne();
    RenderService* render_ = nullptr;
    std::vector<State> particles_;
    float emitCarry_ = 0; // the part of a particle owed from earlier frames
    std::minstd_rand random_{20240611u};
};

// The scene's sky, fog and ambient light; the first enabled one counts. Without one the frame's defaults
// hold.
class RenderSettings : public Component {
public:
    bool fog = false;
    Color fogColor{0.7f, 0.75f, 0.8f, 1};
    float fogStartDistance = 50; // metres from the camera
    float fogEndDistance = 300;  // metres where the fog is solid
    Color skyTopColor{0.25f, 0.45f, 0.8f, 1};
    Color skyHorizonColor{0.75f, 0.85f, 0.95f, 1};
    Color skyBottomColor{0.35f, 0.33f, 0.3f, 1};
    Color ambientLight{0.35f, 0.37f, 0.42f, 1};
    float shadowDistance = 50; // metres of view the sun's shadows cover; bigger is blurrier

    void onEnable() override;
    void onDisable() override;
    static const ClassDesc& describe();

private:
    RenderService* render_ = nullptr;
};

// A glow: at the sun when its object carries the sun's Light, otherwise at its object's position. Scene
// files call it "LensFlare"; in C++ it is LensFlareSource, since tg::LensFlare is the frame's glow sprite.
class LensFlareSource : public Component {
public:
    float brightness = 1; // 0 = not drawn; 1 = a glow a quarter of the screen high
    Color color{1, 0.95f, 0.8f, 1};

    void onEnable() override;
    void onDisable() override;
    static const ClassDesc& describe();

private:
    RenderService* render_ = nullptr;
};

} // namespace tg

template <> struct tg::EnumNames<tg::ClearFlags> {
    static constexpr const char* names[] = {"skybox", "solidColor", "depthOnly", "nothing"};
};
template <> struct tg::EnumNames<tg::MeshShape> {
    static constexpr const char* names[] = {"none", "box", "sphere", "cylinder", "capsule", "plane", "quad"};
};
template <> struct tg::EnumNames<tg::LightKind> {
    static constexpr const char* names[] = {"directional", "point", "spot"};
};
template <> struct tg::EnumNames<tg::ParticleShape> {
    static constexpr const char* names[] = {"cone", "sphere"};
};
