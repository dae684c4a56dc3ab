/*
 * Turns names, vectors, colours and sizes into the JSON nodes that scenes and prefabs are made of.
 * The builders stack: a named node gains a place, then a drawn mesh, then further components and
 * children, whose arrays are created on first use. Zero rotations, unit scales and zero collider
 * centres are left out to keep the files short.
 */
#include "tools/levelgen/parts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tg::levelgen {

// Adding nothing but a sign, -0.001 would round to -0; the test turns that into a plain 0.
double round2(double v) {
    double r = std::round(v * 100) / 100;
    return r == 0 ? 0.0 : r;
}

namespace {
J number(double v) {
    double r = round2(v);
    // Whole values become integers, so 3.0 is stored as 3. The 1e9 limit keeps the cast well
    // within range.
    if (r == std::floor(r) && std::abs(r) < 1e9) return static_cast<long long>(r);
    return r;
}
} // namespace

J vec(const Vec3& v) {
    return J::array({number(v.x), number(v.y), number(v.z)});
}
J vec(float x, float y, float z) {
    return vec(Vec3(x, y, z));
}
J vec2(float x, float y) {
    return J::array({number(x), number(y)});
}

J hex(const Color& c) {
    auto byte = [](float f) { return static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
    // Opacity is judged after rounding: an alpha of 0.999 gives 254.7, hence 255, and is written
    // without alpha digits.
    if (byte(c.a) == 255) return fmt::format("#{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b));
    return fmt::format("#{:02x}{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

J object(const std::string& name) {
    return J{{"name", name}};
}

J surface(J o, const std::string& tag) {
    struct Material {
        const char* tag;
        float grip, rollingResistance;
    };
    // Tarmac holds and rolls freely; loose ground holds less and drags: on grass a bike manages about half
    // its top speed.
    static constexpr Material kMaterials[] = {
        {"street", 1.0f, 0.02f}, {"gravel", 0.7f, 0.15f}, {"dirt", 0.8f, 0.2f}, {"grass", 0.8f, 0.5f}};
    // A tag missing from kMaterials is still set, but brings no collider.
    J out = tagged(std::move(o), tag);
    for (const Material& m : kMaterials)
        if (tag == m.tag)
            addComponent(
                out,
                J{{"type", "MeshCollider"}, {"grip", m.grip}, {"rollingResistance", m.rollingResistance}});
    return out;
}

// Copies key by key so the tag can land behind the name. An earlier tag is dropped, and an object
// without a name gets its tag last.
J tagged(J o, const std::string& tag) {
    J out = J::object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key() == "tag") continue;
        out[it.key()] = it.value();
        if (it.key() == "name") out["tag"] = tag;
    }
    if (!out.contains("tag")) out["tag"] = tag;
    return out;
}

J placed(const std::string& name, const Vec3& position, const Vec3& rotation) {
    J o = object(name);
    o["position"] = vec(position);
    if (rotation != Vec3(0.0f)) o["rotation"] = vec(rotation);
    return o;
}

// The returned reference points into the array, so use it before adding another component, which
// may move the elements.
J& addComponent(J& object, J component) {
    if (!object.contains("components")) object["components"] = J::array();
    object["components"].push_back(std::move(component));
    return object["components"].back();
}

J& addChild(J& object, J child) {
    if (!object.contains("children")) object["children"] = J::array();
    object["children"].push_back(std::move(child));
    return object["children"].back();
}

J meshRenderer(const std::string& mesh, const Color& color) {
    return J{{"type", "MeshRenderer"}, {"mesh", mesh}, {"color", hex(color)}};
}

// The renderer is the first component; the prefab builders rely on finding it at components[0].
J shape(const std::string& name, const std::string& mesh, const Vec3& position, const Vec3& scale,
        const Color& color, const Vec3& rotation) {
    J o = placed(name, position, rotation);
    if (scale != Vec3(1.0f)) o["scale"] = vec(scale);
    addComponent(o, meshRenderer(mesh, color));
    return o;
}

J boxCollider(const Vec3& size, const Vec3& center, bool trigger) {
    J c{{"type", "BoxCollider"}};
    if (trigger) c["isTrigger"] = true;
    c["size"] = vec(size);
    if (center != Vec3(0.0f)) c["center"] = vec(center);
    return c;
}

J kinematicBody(float mass) {
    return J{{"type", "RigidBody"}, {"mass", number(mass)}, {"isKinematic", true}, {"useGravity", false}};
}

J instance(const std::string& prefab, const std::string& name, const Vec3& position, const Vec3& rotation) {
    J o{{"prefab", prefab}, {"name", name}, {"position", vec(position)}};
    if (rotation != Vec3(0.0f)) o["rotation"] = vec(rotation);
    return o;
}

// The direction must not have zero length. (0, 1, 1) gives heading 0 and pitch -45, so upward is
// negative. The clamp stops a rounding error just past 1 from making asin return NaN.
Vec3 lookRotation(const Vec3& direction) {
    Vec3 d = glm::normalize(direction);
    float heading = std::atan2(d.x, d.z) * kRad2Deg;
    float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * kRad2Deg;
    return {pitch, heading, 0};
}

} // namespace tg::levelgen
