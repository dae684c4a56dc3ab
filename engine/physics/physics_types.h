#pragma once
// Small value types shared by the physics world and the wheel model: handles, poses, layer masks.
#include "engine/core/math.h"

#include <compare>
#include <cstdint>

namespace tg::physics {

// A weak reference to a thing in the world: slot index and generation. Generation 0 is the empty handle;
// a handle whose thing was destroyed reads as dead (World::alive returns false, setters ignore it).
template <typename Tag> struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;
    // True for a handle that was ever issued; it may still be dead: ask the world.
    bool isSet() const { return generation != 0; }
    auto operator<=>(const Handle&) const = default;
};

struct BodyTag;
struct ColliderTag;
struct WheelTag;
struct JointTag;
using BodyHandle = Handle<BodyTag>;
using ColliderHandle = Handle<ColliderTag>;
using WheelHandle = Handle<WheelTag>;
using JointHandle = Handle<JointTag>;

// Position (m) and rotation of a body's origin, or of a collider relative to its body.
struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Layers are 0..31; a mask has bit n set for layer n. The empty mask (0) selects nothing.
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
inline constexpr LayerMask layerBit(int layer) {
    return (layer >= 0 && layer < 32) ? (1u << layer) : 0u;
}

} // namespace tg::physics
