#pragma once
// Small builders for scene-file JSON: objects, shapes, colliders, numbers rounded for reading.
#include "engine/core/math.h"
#include "tools/levelgen/json_writer.h"

#include <string>

namespace tg::levelgen {

// Rounded to two decimals, so files stay short and stable.
double round2(double v);
J vec(const Vec3& v);
J vec(float x, float y, float z);
J vec2(float x, float y);
// "#rrggbb", or "#rrggbbaa" when not opaque.
J hex(const Color& c);

// The object with its tag written right after its name, where designers look for it.
J tagged(J object, const std::string& tag);
// The object tagged as a ground surface ("street", "gravel", "dirt" or "grass": the names the bikes' wheel
// effects know) with the collider material of that surface, the grip and rolling resistance wheels feel.
J surface(J object, const std::string& tag);
// {"name": name} with an optional place.
J object(const std::string& name);
J placed(const std::string& name, const Vec3& position, const Vec3& rotation = Vec3(0.0f));
// Adds a component to an object, and a child.
J& addComponent(J& object, J component);
J& addChild(J& object, J child);

// A drawn built-in shape: "box", "sphere", "cylinder", "capsule".
J shape(const std::string& name, const std::string& mesh, const Vec3& position, const Vec3& scale,
        const Color& color, const Vec3& rotation = Vec3(0.0f));
J meshRenderer(const std::string& mesh, const Color& color);
J boxCollider(const Vec3& size, const Vec3& center = Vec3(0.0f), bool trigger = false);
J kinematicBody(float mass);

// A prefab instance.
J instance(const std::string& prefab, const std::string& name, const Vec3& position,
           const Vec3& rotation = Vec3(0.0f));

// Euler angles (pitch, heading, 0) that turn +z towards `direction`.
Vec3 lookRotation(const Vec3& direction);

} // namespace tg::levelgen
