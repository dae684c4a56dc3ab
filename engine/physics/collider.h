#pragma once
// Collider components: BoxCollider, SphereCollider, CapsuleCollider and MeshCollider (a static triangle
// mesh that game code builds, e.g. a road along a spline). A collider belongs to the nearest RigidBody on
// its object or above (as a part of that body, at its pose relative to the body); with no body it is
// static and follows its transform whenever that changes. The object's scale scales the shape and the
// object's layer (0..31) is what ray masks read. A trigger (isTrigger) reports enter and exit and never
// pushes. Hiding the object or disabling the component takes the collider out of the world; showing or
// enabling brings it back.
#include "engine/core/class_desc.h"
#include "engine/physics/physics_world.h"

#include <array>
#include <vector>

namespace tg {

class PhysicsService;
class RigidBody;

// A contact between two solid colliders, as one side hears it (Component::onCollisionEnter).
struct Collision {
    Collider* collider = nullptr;     // the other side's collider
    Collider* thisCollider = nullptr; // this side's (a child's, when the body's object hears it)
    RigidBody* rigidbody = nullptr;   // the other side's body; nullptr when it is static
    GameObject* gameObject = nullptr; // the other collider's object
    Vec3 normal{0.0f};                // unit, the push this side gets (from the other side towards this one)
    // This side's velocity minus the other's at the first point, before the step's solve, m/s: its length
    // is the impact speed.
    Vec3 relativeVelocity{0.0f};
    int pointCount = 0;
    std::array<physics::ContactPoint, 4> points{}; // world, within a few mm of both surfaces
};

class Collider : public Component {
public:
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);
    // Surface, read when the collider enters the world: friction multiplies with the other side's
    // (0.6 · 0.6); bounciness 0..1. Trap: all solid colliders of one body share its first one's surface.
    float friction = 0.6f;
    float bounciness = 0.0f;
    // The ground's physics material as wheels feel it: grip multiplies their friction curves (1 tarmac,
    // about 0.6 grass), rollingResistance is the force against rolling per newton of load (0 none, 0.015
    // tarmac, about 0.1 grass). Read when the collider enters the world, like friction.
    float grip = 1.0f;
    float rollingResistance = 0.0f;

    // The body it is part of; nullptr when static or hidden.
    RigidBody* attachedRigidbody() const { return body_; }
    // The world collider; empty before it first showed.
    physics::ColliderHandle handle() const { return handle_; }
    // In the world now (enabled, showing, and for a mesh: given triangles).
    bool inWorld() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    friend class PhysicsService;
    // Fills the shape fields of settings for the given scale (the object's lossy scale).
    virtual void shapeSettings(physics::ColliderSettings& settings, const Vec3& scale) const = 0;
    // Offset of the shape in the object's own (scaled) space, and its turn.
    virtual Vec3 shapeCenter() const { return Vec3(0.0f); }
    virtual Quat shapeRotation() const { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }
    virtual bool hasShape() const { return true; }
    // Pushes a new size or offset to the world.
    void shapeChanged();
    // Builds the world collider anew (new mesh data).
    void rebuild();

    // The fields every collider shows to scene files.
    template <typename T> static ClassBuilder<T>& describeCommon(ClassBuilder<T>& b) {
        b.template field<bool>("isTrigger", static_cast<bool T::*>(&Collider::isTrigger_));
        b.template field<float>("friction", static_cast<float T::*>(&Collider::friction));
        b.template field<float>("bounciness", static_cast<float T::*>(&Collider::bounciness));
        b.template field<float>("grip", static_cast<float T::*>(&Collider::grip));
        b.template field<float>("rollingResistance", static_cast<float T::*>(&Collider::rollingResistance));
        return b;
    }

    bool isTrigger_ = false;

private:
    PhysicsService* service_ = nullptr;
    physics::ColliderHandle handle_;
    uint64_t userData_ = 0;
    RigidBody* body_ = nullptr;
    bool live_ = false;   // enabled on a showing object
    bool listed_ = false; // holds a world collider (taken out or not)
    int pushedLayer_ = 0;
    // Synced by the step and unmoved since (its object's world matrix still known): the step skips it.
    bool syncedUnmoved_ = false;
    physics::Pose pushedPose_;
    Vec3 pushedScale_{1.0f};
};

// A box: center in the object's space, size = full edge lengths (m, before scale).
class BoxCollider : public Collider {
public:
    Vec3 center() const { return center_; }
    void setCenter(const Vec3& c);
    Vec3 size() const { return size_; }
    void setSize(const Vec3& s);
    static const ClassDesc& describe();

protected:
    void shapeSettings(physics::ColliderSettings& settings, const Vec3& scale) const override;
    Vec3 shapeCenter() const override { return center_; }

private:
    Vec3 center_{0.0f};
    Vec3 size_{1.0f};
};

// A sphere: radius in m, scaled by the largest scale axis.
class SphereCollider : public Collider {
public:
    Vec3 center() const { return center_; }
    void setCenter(const Vec3& c);
    float radius() const { return radius_; }
    void setRadius(float r);
    static const ClassDesc& describe();

protected:
    void shapeSettings(physics::ColliderSettings& settings, const Vec3& scale) const override;
    Vec3 shapeCenter() const override { return center_; }

private:
    Vec3 center_{0.0f};
    float radius_ = 0.5f;
};

enum class CapsuleDirection { x, y, z };

// A capsule along direction (y by default): height is the total length, caps included (≥ 2·radius).
class CapsuleCollider : public Collider {
public:
    Vec3 center() const { return center_; }
    void setCenter(const Vec3& c);
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    CapsuleDirection direction() const { return direction_; }
    void setDirection(CapsuleDirection d);
    static const ClassDesc& describe();

protected:
    void shapeSettings(physics::ColliderSettings& settings, const Vec3& scale) const override;
    Vec3 shapeCenter() const override { return center_; }
    Quat shapeRotation() const override;

private:
    Vec3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    CapsuleDirection direction_ = CapsuleDirection::y;
};

// A triangle mesh in the object's space, three indices per triangle (bad ones are dropped). Static or on a
// kinematic body; on a dynamic body it collides but adds no mass. It is out of the world until it has
// triangles.
class MeshCollider : public Collider {
public:
    void setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    static const ClassDesc& describe();

protected:
    void shapeSettings(physics::ColliderSettings& settings, const Vec3& scale) const override;
    bool hasShape() const override { return indices_.size() >= 3; }

private:
    std::vector<Vec3> vertices_;
    std::vector<uint32_t> indices_;
};

} // namespace tg

template <> struct tg::EnumNames<tg::CapsuleDirection> {
    static constexpr const char* names[] = {"x", "y", "z"};
};
