#pragma once
// Small builders shared by the tests of the physics world itself.
#include "engine/physics/physics_world.h"

namespace tg::physics::testing {

inline constexpr float kDt = 0.02f;

// A box collider of full edge lengths size at `at` relative to its body (or in the world).
inline ColliderSettings box(const Vec3& size, const Vec3& at = Vec3(0.0f)) {
    ColliderSettings c;
    c.shape = ShapeType::Box;
    c.size = size;
    c.localPose.position = at;
    return c;
}

} // namespace tg::physics::testing
