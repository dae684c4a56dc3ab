/*
 * Implements the scene components that feed the renderer, and the small greyscale textures they
 * can name. Every component joins the RenderService in onEnable() and leaves it in onDisable(),
 * through a pointer that stays null when the runtime has no such service. Camera and MeshRenderer
 * turn their fields into plain frame data on request, while MeshRenderer also tracks whether its
 * runtime mesh needs uploading. ParticleSystem advances its own particles in simulate(). The
 * describe() methods list the fields and operations that are reachable by name.
 */
#include "engine/render/render_components.h"

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/saturate.h"
#include "engine/render/render_service.h"

#include <algorithm>
#include <cmath>

namespace tg {

// --- Textures made in code ---

const std::vector<std::string>& materialTextureNames() {
    // Both the image maker and the JSON reader check against this list, so a name added here is
    // accepted at once, but draws as noise until makeMaterialTexture() has a branch for it.
    static const std::vector<std::string> names = {"checker", "grid", "stripes", "noise"};
    return names;
}

Image makeMaterialTexture(const std::string& name) {
    constexpr int kSize = 64;
    auto& names = materialTextureNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) return {};
    Image image(kSize, kSize, 255, 255, 255, 255);
    // The seed is fixed, so the noise image is the same on every call. It must not be 0, since the
    // xorshift steps below would then yield 0 forever.
    uint32_t noise = 0x9e3779b9u;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint8_t v = 255;
            if (name == "checker") {
                // Squares of 16 pixels: at x = 20, y = 5 the sum is 1 + 0, odd, so 255; at x = 20,
                // y = 20 it is 2, so 170.
                v = ((x / 16 + y / 16) % 2) ? 255 : 170;
            } else if (name == "grid") {
                // Lines fall on 0, 16, 32 and 48. As 64 is a multiple of 16, the spacing carries
                // on unbroken when the image repeats.
                v = (x % 16 == 0 || y % 16 == 0) ? 120 : 255;
            } else if (name == "stripes") {
                v = (x / 8) % 2 ? 255 : 140; // a dashed lane line when stretched along a road
            } else {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                // The remainder is 0 to 65, so v stays within 190 to 255 and cannot wrap in a
                // byte.
                v = static_cast<uint8_t>(190 + noise % 66);
            }
            uint8_t* p = image.pixel(x, y);
            // Only the three colour channels are written; alpha keeps the 255 the image was filled
            // with.
            p[0] = p[1] = p[2] = v;
        }
    }
    return image;
}

bool Codec<MaterialTexture>::fromJson(const Json& j, MaterialTexture& t, const LoadContext&, std::string& e) {
    // JSON null resets the field to no texture, the same result as "".
    if (j.is_null()) return (t = {}), true;
    if (j.is_string()) {
        std::string name = j.get<std::string>();
        auto& names = materialTextureNames();
        if (name.empty() || std::find(names.begin(), names.end(), name) != names.end())
            return (t = {std::move(name)}), true;
    }
    std::string all;
    for (const std::string& n : materialTextureNames())
        all += (all.empty() ? "\"" : ", \"") + n + "\"";
    // For "wood" the message starts with: no texture "wood"; and then lists the choices. A value
    // that is not a string gets the list alone. On this path t is left unchanged.
    e = (j.is_string() ? "no texture \"" + j.get<std::string>() + "\"; " : std::string()) +
        "expected \"\" or one of " + all;
    return false;
}

namespace {

// Each component finds the service when it comes alive and leaves it when it goes; none when the runtime
// has no RenderService (logic tests).
template <typename T> void join(T& component, RenderService*& render) {
    // The word template is required because the type of component depends on T; without it the <
    // would be parsed as a comparison.
    render = component.runtime().template service<RenderService>();
    if (render) render->add(component);
}

template <typename T> void leave(T& component, RenderService*& render) {
    if (render) render->remove(component);
    // Nulling the pointer makes a second leave() harmless, as the check above then skips remove().
    render = nullptr;
}

} // namespace

// --- Camera ---

CameraView Camera::view() const {
    CameraView v;
    const GameObject& o = gameObject();
    v.position = o.position();
    v.rotation = o.rotation();
    v.fovDegrees = fieldOfView;
    v.nearClip = nearClipPlane;
    v.farClip = farClipPlane;
    v.clearFlags = clearFlags;
    v.background = backgroundColor;
    v.viewport = rect;
    // The conversion turns -1 into 0xffffffff, which sets the bit of every layer.
    v.cullingMask = static_cast<uint32_t>(cullingMask);
    return v;
}

void Camera::onEnable() {
    join(*this, render_);
}
void Camera::onDisable() {
    leave(*this, render_);
}

const ClassDesc& Camera::describe() {
    // Built on the first call and shared afterwards. The strings are the names the fields are
    // known by outside C++, so renaming one affects scenes that use it, while renaming the member
    // does not.
    static const ClassDesc d = ClassBuilder<Camera>("Camera")
                                   .field("fieldOfView", &Camera::fieldOfView)
                                   .field("nearClipPlane", &Camera::nearClipPlane)
                                   .field("farClipPlane", &Camera::farClipPlane)
                                   .field("clearFlags", &Camera::clearFlags)
                                   .field("backgroundColor", &Camera::backgroundColor)
                                   .field("depth", &Camera::depth)
                                   .field("rect", &Camera::rect)
                                   .field("cullingMask", &Camera::cullingMask)
                                   .build();
    return d;
}

// --- MeshRenderer ---

void MeshRenderer::setMesh(MeshData data) {
    data_ = std::move(data);
    runtime_ = true;
    dirty_ = true;
}

// Also switches to the runtime mesh, so code may fill meshData() directly and call this without
// ever calling setMesh().
void MeshRenderer::meshChanged() {
    runtime_ = true;
    dirty_ = true;
}

void MeshRenderer::clearMesh() {
    // The release goes through uploadedBy_ and not render_, because onDisable() sets render_ to
    // null while the uploaded mesh may still be held. uploadedBy_ must therefore stay valid until
    // this call.
    if (uploadedBy_) uploadedBy_->releaseMesh(meshId_);
    uploadedBy_ = nullptr;
    meshId_ = {};
    data_.clear();
    runtime_ = false;
    // Drops a pending upload too, so a setMesh() followed at once by clearMesh() leaves nothing
    // marked for the renderer.
    dirty_ = false;
}

Material MeshRenderer::material() const {
    Material m;
    m.color = color;
    m.vertexColors = vertexColors;
    m.transparent = transparent;
    m.unlit = unlit;
    m.doubleSided = doubleSided;
    m.castShadows = castShadows;
    m.receiveShadows = receiveShadows;
    m.groundSlope = groundSlope;
    return m;
}

void MeshRenderer::onEnable() {
    join(*this, render_);
}
void MeshRenderer::onDisable() {
    leave(*this, render_);
}
void MeshRenderer::onDestroy() {
    // onDisable() does not call clearMesh() itself, so this is where the component gives up its
    // mesh for good.
    clearMesh();
}

const ClassDesc& MeshRenderer::describe() {
    static const ClassDesc d = ClassBuilder<MeshRenderer>("MeshRenderer")
                                   .field("mesh", &MeshRenderer::mesh)
                                   .field("color", &MeshRenderer::color)
                                   .field("texture", &MeshRenderer::texture)
                                   .field("vertexColors", &MeshRenderer::vertexColors)
                                   .field("transparent", &MeshRenderer::transparent)
                                   .field("unlit", &MeshRenderer::unlit)
                                   .field("doubleSided", &MeshRenderer::doubleSided)
                                   .field("castShadows", &MeshRenderer::castShadows)
                                   .field("receiveShadows", &MeshRenderer::receiveShadows)
                                   .build();
    return d;
}

// --- Light ---

void Light::onEnable() {
    join(*this, render_);
}
void Light::onDisable() {
    leave(*this, render_);
}

const ClassDesc& Light::describe() {
    static const ClassDesc d = ClassBuilder<Light>("Light")
                                   .field("lightType", &Light::lightType)
                                   .field("color", &Light::color)
                                   .field("intensity", &Light::intensity)
                                   .field("range", &Light::range)
                                   .field("spotAngle", &Light::spotAngle)
                                   .field("shadows", &Light::shadows)
                                   .field("shadowStrength", &Light::shadowStrength)
                                   .build();
    return d;
}

// --- ParticleSystem ---

void ParticleSystem::Emit(int count) {
    // The room is tested again before each particle: with maxParticles 200 and 195 out, Emit(20)
    // adds 5. A count of zero or less adds none.
    for (int i = 0; i < count && particleCount() < maxParticles; ++i)
        emitOne();
}

void ParticleSystem::Clear() {
    particles_.clear();
    // Without this the fraction owed from before would bring the first new particle out early.
    // Emission itself stays on or off as it was.
    emitCarry_ = 0;
}

void ParticleSystem::emitOne() {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const GameObject& o = gameObject();
    Quat rotation = o.rotation();
    Vec3 direction;
    if (shape == ParticleShape::Sphere) {
        // Uniform on the sphere: height uniform in -1..1, angle uniform around.
        float z = unit(random_) * 2 - 1, a = unit(random_) * 2 * kPi,
              r = std::sqrt(std::max(0.0f, 1 - z * z));
        // The object's rotation is not applied here, since a uniform spread over the sphere looks
        // the same however it is turned.
        direction = Vec3(r * std::cos(a), r * std::sin(a), z);
    } else {
        // Within the cone about forward: cos of the angle uniform between cos(half angle) and 1.
        float cosMax = std::cos(std::clamp(shapeAngle, 0.0f, 180.0f) * kDeg2Rad);
        // An angle of 0 gives cosMax 1, so c = 1, s = 0 and all go straight forward; 180 gives
        // cosMax -1 and covers the whole sphere. The max() keeps rounding from passing a negative
        // number to sqrt.
        float c = 1 - unit(random_) * (1 - cosMax), s = std::sqrt(std::max(0.0f, 1 - c * c));
        float a = unit(random_) * 2 * kPi;
        // The cone is built about +z, the local forward, and then turned into the world by the
        // object's rotation.
        direction = rotation * Vec3(s * std::cos(a), s * std::sin(a), c);
    }
    State p;
    // The offset runs along the flight direction, so a particle starts 0 to shapeRadius metres out
    // and moves away from the object when the speed is positive.
    p.position = o.position() + direction * (shapeRadius * unit(random_));
    p.velocity = direction * startSpeed;
    // Keeps the lifetime above zero even when the field is 0 or negative; such a particle ends on
    // the next step of a millisecond or more.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    // A frozen step returns before anything changes, so the emission carry is kept as well.
    if (dt <= 0) return;
    const Vec3 fall(0, -9.81f * gravity * dt, 0);
    for (State& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so the fall counts in the same step: with gravity 1
        // and dt 0.1 a resting particle gains -0.981 m/s and drops 0.0981 m.
        p.velocity += fall;
        p.position += p.velocity * dt;
    }
    // Old particles go before new ones are emitted, which frees their places under maxParticles in
    // the same step. New ones come last and so start with age 0.
    std::erase_if(particles_, [](const State& p) { return p.age >= p.lifetime; });
    if (!enableEmission || emissionRate <= 0) {
        // Emission that comes back on starts afresh rather than with a burst owed from before.
        emitCarry_ = 0;
        return;
    }
    // At rate 9 and dt 0.25 the carry becomes 2.25: two particles are due and 0.25 is kept, so the
    // average rate holds whatever the frame length.
    emitCarry_ += emissionRate * dt;
    // A plain cast of a float outside int's range is undefined in C++, and an extreme rate could
    // reach that.
    int due = saturatingInt(emitCarry_);
    emitCarry_ -= static_cast<float>(due);
    // The due count is already taken off the carry, so particles that find no room are dropped and
    // not made up for later.
    Emit(due);
}

void ParticleSystem::onEnable() {
    join(*this, render_);
}
void ParticleSystem::onDisable() {
    leave(*this, render_);
}

std::string ParticleSystem::fieldsError() const {
    // Both limits are allowed; 0 makes a system that never emits. An empty string means the fields
    // are fine.
    if (maxParticles < 0 || maxParticles > kMaxParticles)
        return "maxParticles must be 0 … " + std::to_string(kMaxParticles);
    return {};
}

const ClassDesc& ParticleSystem::describe() {
    static const ClassDesc d = ClassBuilder<ParticleSystem>("ParticleSystem")
                                   .field("emissionRate", &ParticleSystem::emissionRate)
                                   .field("enableEmission", &ParticleSystem::enableEmission)
                                   .field("startColor", &ParticleSystem::startColor)
                                   .field("startSize", &ParticleSystem::startSize)
                                   .field("startLifetime", &ParticleSystem::startLifetime)
                                   .field("startSpeed", &ParticleSystem::startSpeed)
                                   .field("gravity", &ParticleSystem::gravity)
                                   .field("shape", &ParticleSystem::shape)
                                   .field("shapeAngle", &ParticleSystem::shapeAngle)
                                   .field("shapeRadius", &ParticleSystem::shapeRadius)
                                   .field("maxParticles", &ParticleSystem::maxParticles)
                                   .field("additive", &ParticleSystem::additive)
                                   .field("texture", &ParticleSystem::texture)
                                   .op("Play", &ParticleSystem::Play)
                                   .op("Stop", &ParticleSystem::Stop)
                                   .op("Emit", &ParticleSystem::Emit)
                                   .op("Clear", &ParticleSystem::Clear)
                                   .build();
    return d;
}

// --- RenderSettings ---

void RenderSettings::onEnable() {
    join(*this, render_);
}
void RenderSettings::onDisable() {
    leave(*this, render_);
}

const ClassDesc& RenderSettings::describe() {
    // The shadow settings are split between two components: shadowDistance is set here, shadows
    // and shadowStrength on the Light.
    static const ClassDesc d = ClassBuilder<RenderSettings>("RenderSettings")
                                   .field("fog", &RenderSettings::fog)
                                   .field("fogColor", &RenderSettings::fogColor)
                                   .field("fogStartDistance", &RenderSettings::fogStartDistance)
                                   .field("fogEndDistance", &RenderSettings::fogEndDistance)
                                   .field("skyTopColor", &RenderSettings::skyTopColor)
                                   .field("skyHorizonColor", &RenderSettings::skyHorizonColor)
                                   .field("skyBottomColor", &RenderSettings::skyBottomColor)
                                   .field("ambientLight", &RenderSettings::ambientLight)
                                   .field("shadowDistance", &RenderSettings::shadowDistance)
                                   .build();
    return d;
}

// --- LensFlareSource ---

void LensFlareSource::onEnable() {
    join(*this, render_);
}
void LensFlareSource::onDisable() {
    leave(*this, render_);
}

const ClassDesc& LensFlareSource::describe() {
    // The registered name is not the C++ class name, so a lookup by name has to use "LensFlare".
    static const ClassDesc d = ClassBuilder<LensFlareSource>("LensFlare")
                                   .field("brightness", &LensFlareSource::brightness)
                                   .field("color", &LensFlareSource::color)
                                   .build();
    return d;
}

} // namespace tg
