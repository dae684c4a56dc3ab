#pragma once
// WheelCollider: a wheel of the nearest RigidBody on its object or above, hanging at its object's position
// (plus center) in the body's axes. The suspension ray goes down the body's up axis; forward is the body's
// forward turned by steerAngle. See wheel.h for the model and docs/physics.md for the figures.
//
// The fields are read at every physics step, so settings given after addComponent<WheelCollider>() (or at
// any time) reach the world before the next step; moving the wheel's object relative to its body moves the
// attach point. Disabling the component (or hiding its object) lifts the wheel out: no ray, no push, not
// grounded.
#include "engine/core/class_desc.h"
#include "engine/physics/physics_world.h"

namespace tg {

class Collider;
class PhysicsService;
class RigidBody;

// Friction curves read from scene files as records:
// { "extremumSlip", "extremumValue", "asymptoteSlip", "asymptoteValue", "stiffness" }.
template <> struct Codec<physics::FrictionCurve> {
    static std::string typeName() { return "record"; }
    static const std::vector<FieldDesc>& fields();
    static Json toJson(const physics::FrictionCurve& v) { return writeFields(fields(), &v); }
    static bool fromJson(const Json& j, physics::FrictionCurve& v, const LoadContext& c, std::string& e);
};

// The ground under a wheel after the last step.
struct WheelHit {
    Vec3 point{0.0f};                         // contact point on the ground, world
    Vec3 normal{0.0f};                        // ground normal, world
    Vec3 forwardDir{0.0f}, sidewaysDir{0.0f}; // tyre directions in the ground plane (sideways points right)
    float force = 0;                          // suspension force, N (the tyre's load)
    float forwardSlip = 0;                    // > 0 spinning under drive, < 0 braking, −1 locked
    float sidewaysSlip = 0;       // tangent of the slip angle, > 0 sliding right; a slide at speed passes 0.5
    Collider* collider = nullptr; // what the wheel stands on
};

class WheelCollider : public Component {
public:
    Vec3 center{0.0f};        // offset of the attach point in the object's space, m
    float radius = 0.5f;      // m (not scaled by the transform); the bike 0.3
    float mass = 20.0f;       // kg; spin inertia 0.5·mass·radius². The bike 1000
    float spinInertia = 0.0f; // kg·m²; > 0 overrides the one from mass. Trap: heavy wheels slow launches
    float suspensionDistance = 0.3f; // m of travel below the attach point; the bike 0.2
    float spring = 35000.0f;         // N/m
    float damper = 4500.0f;          // N·s/m; the bike 4000
    float targetPosition = 0.5f;     // spring rest along the travel: 0 fully compressed, 1 fully extended
    physics::FrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    physics::FrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    physics::LayerMask layerMask = physics::kAllLayers; // what the ray stands on (never triggers)
    float motorTorque = 0;                              // N·m about the axle, positive drives forward
    float brakeTorque = 0;                              // N·m, ≥ 0; stops the spin, never reverses it
    float steerAngle = 0; // degrees about the body's up axis, positive turns right
    // Anti-lock brakes: the brake slows the wheel only down to the forward curve's peak slip (wheel.h).
    bool antiLock = false;

    // Revolutions per minute after the last step.
    float rpm() const;
    bool isGrounded() const;
    // The ground under the wheel after the last step; false (hit untouched) in the air, or when what it
    // stood on is gone since.
    bool getGroundHit(WheelHit& hit) const;
    // Wheel centre after the last step, world (for drawing the wheel and its axle), and its turn: the
    // body's rotation with the steer (the spin angle is the drawer's to integrate from rpm).
    Vec3 wheelCentre() const;
    void getWorldPose(Vec3& position, Quat& rotation) const;

    // The body it hangs from; nullptr while there is none.
    RigidBody* attachedRigidbody() const { return body_; }
    physics::WheelHandle handle() const { return handle_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static const ClassDesc& describe();

private:
    friend class PhysicsService;
    // The world settings from the fields, with the attach point on its body.
    physics::WheelSettings settings(const Vec3& attachPoint) const;

    PhysicsService* service_ = nullptr;
    physics::WheelHandle handle_;
    RigidBody* body_ = nullptr;
    bool live_ = false;
    bool listed_ = false;
    bool warnedNoBody_ = false;
};

} // namespace tg
