#pragma once
// RigidBody: the component that makes its object a body of the physics world. Colliders on the object and
// on its children (down to the next RigidBody) make its shape; WheelColliders below it hang from it.
//
// The body is made when the object shows (onEnable) at the object's pose, and removed when the object hides
// or the component is disabled or destroyed; showing again makes it anew at the object's pose then (at
// rest). A dynamic body moves its object: its pose is written to the transform after every step. Setting the
// transform of a dynamic body from code teleports it (velocities kept). A kinematic body follows its
// transform: it moves there during the next step, pushing what is in the way.
//
// Settings live in the component and reach the world at once; calls while the object is hidden keep the
// settings, ignore forces and moves, and read zero velocities.
#include "engine/core/class_desc.h"
#include "engine/physics/physics_world.h"

namespace tg {

class PhysicsService;

using ForceMode = physics::ForceMode;

// A constraint bit set for scene files: "none", or a list of "freezePositionX", "freezePositionY",
// "freezePositionZ", "freezeRotationX", "freezeRotationY", "freezeRotationZ", "freezePosition",
// "freezeRotation", "freezeAll". Bits are physics::Constraint.
struct RigidbodyConstraints {
    uint32_t bits = physics::kConstraintNone;
    bool operator==(const RigidbodyConstraints&) const = default;
};

template <> struct Codec<RigidbodyConstraints> {
    static std::string typeName() { return "constraints"; }
    static Json toJson(const RigidbodyConstraints& c);
    static bool fromJson(const Json& j, RigidbodyConstraints& c, const LoadContext&, std::string& error);
};

class RigidBody : public Component {
public:
    // kg, > 0; the bike a few hundred.
    float mass() const { return mass_; }
    void setMass(float kilograms);
    // 1/s; each step v *= 1 / (1 + drag·dt). Usual 0..1.
    float drag() const { return drag_; }
    void setDrag(float perSecond);
    // 1/s, on the spin. Usual 0.05; the bike 10 on the ground, 1 in the air.
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    // Moved only by its transform or movePosition/moveRotation; pushes dynamic bodies, raises trigger events.
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    // physics::Constraint bits. Position freezes act on world axes, rotation freezes on the body's own axes.
    uint32_t constraints() const { return constraints_.bits; }
    void setConstraints(uint32_t constraintBits);
    // false for the player's body: it must never freeze in place.
    bool sleepingAllowed() const { return sleepingAllowed_; }
    void setSleepingAllowed(bool allowed);
    // rad/s clamp on the spin; usual 7. Trap: raise it for spinning props.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float radiansPerSecond);

    // Centre of mass, body-local, m. Computed from the solid colliders until set; set it as often as you
    // like (it takes effect at the next step). resetCenterOfMass goes back to the computed one.
    Vec3 centerOfMass() const;
    void setCenterOfMass(const Vec3& local);
    void resetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    // Of the centre of mass, world, m/s and rad/s.
    Vec3 velocity() const;
    void setVelocity(const Vec3& metresPerSecond);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& radiansPerSecond);
    // Length of the velocity, m/s (the game shows × 2.7).
    float speed() const;
    // Velocity of a world point moving with the body.
    Vec3 pointVelocity(const Vec3& worldPoint) const;

    // World force on the centre of mass, acting during the next step (see ForceMode). Kinematic: ignored.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // World force at a world point (adds the torque).
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    // Force in the body's own axes.
    void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    // World torque, N·m (or per mode).
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    // Kinematic: reached during the next step with the velocity of the move, and written to the transform
    // after it. Dynamic: sets the pose at once, velocities kept, no torque (the bike's upright correction).
    void movePosition(const Vec3& position);
    void moveRotation(const Quat& rotation);
    // World pose of the body's origin now (the transform catches up after the step).
    Vec3 position() const;
    Quat rotation() const;

    // This body and other pass through each other (a rider and their own bike), or collide again; it holds
    // until either body is made anew (its object hidden and shown). Nothing while either is hidden.
    void ignoreCollision(const RigidBody& other, bool ignore = true);

    void wakeUp();
    bool isSleeping() const;

    // The world body; empty while the object is hidden.
    physics::BodyHandle handle() const { return handle_; }

    void onEnable() override;
    void onDisable() override;

    static const ClassDesc& describe();

private:
    friend class PhysicsService;
    physics::World* world() const;
    bool hasBody() const;
    physics::BodySettings settings() const;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_;
    bool sleepingAllowed_ = true;
    float maxAngularVelocity_ = 7.0f;
    bool automaticCenterOfMass_ = true;
    Vec3 centerOfMass_{0.0f}; // used when automaticCenterOfMass_ is false

    PhysicsService* service_ = nullptr;
    physics::BodyHandle handle_;
    // The transform as the service last left it, to tell a move by code from its own write-back.
    Vec3 knownPosition_{0.0f};
    Quat knownRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool movedByCall_ = false; // a kinematic movePosition/moveRotation waits for the step
};

} // namespace tg
