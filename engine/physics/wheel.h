#pragma once
// The wheel collider model: a suspension ray, a spring-damper and slip-based tyre forces through friction
// curves, and the wheel's own spin under motor and brake torque. The world owns wheels (World::createWheel)
// and runs this model every step before the rigid-body solve; the pure step below is what it calls, so a
// test or a tool can drive a wheel against a made-up ground.
//
// Frames: the wheel hangs from an attach point fixed on its body (local position, body axes). Its ray goes
// down the body's up axis, suspensionDistance + radius long. Forward is the body's forward turned by the
// steer angle about the body's up axis (positive steers right, seen from above).
#include "engine/physics/physics_types.h"

#include <glm/mat3x3.hpp>

#include <span>

namespace tg::physics {

// Tyre grip against slip: rises from (0, 0) to the extremum, falls to the asymptote, flat after. The result
// times the wheel's load (N) times stiffness is the largest force the tyre gives at that slip.
struct FrictionCurve {
    float extremumSlip = 0.4f;   // slip of the peak; forward usual 0.4, sideways 0.2
    float extremumValue = 1.0f;  // grip at the peak (force / load); usual 1
    float asymptoteSlip = 0.8f;  // slip where the curve goes flat; forward usual 0.8, sideways 0.5
    float asymptoteValue = 0.5f; // grip when sliding; forward usual 0.5, sideways 0.75
    float stiffness = 1.0f; // multiplies the whole curve; 0 is ice. Trap: the bike divides it by its slip
    // Grip (force / load, before stiffness) at |slip|.
    float evaluate(float slip) const;
};

// How a wheel is built. Defaults are the usual car-like values; the bike sets its own.
struct WheelSettings {
    Vec3 localPosition{0.0f}; // attach point on the body, metres from the body's origin, body axes
    float radius = 0.5f;      // m; the bike 0.3
    float mass = 20.0f;       // kg; sets the spin inertia 0.5·mass·radius². The bike uses 1000
    // kg·m² about the axle; 0 takes 0.5·mass·radius². Trap: an unpowered wheel must be spun up through its
    // tyre, so a heavy one (the bike's: 45 kg·m², like 500 kg at the rim) slows the whole vehicle's launch.
    float spinInertia = 0.0f;
    float suspensionDistance = 0.3f; // m of travel below the attach point; the bike 0.2
    float spring = 35000.0f;         // N/m; the bike 35000
    float damper = 4500.0f;          // N·s/m; the bike 4000
    // Where along the travel the spring rests: 0 fully compressed (wheel at the attach point), 1 fully
    // extended. Usual 0.5. The spring never pulls: below its rest point the wheel just hangs.
    float targetPosition = 0.5f;
    FrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    FrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    LayerMask layerMask = kAllLayers; // what the suspension ray can stand on (triggers never)
    // Anti-lock brakes: on the ground the brake slows the wheel only down to the forward friction's
    // extremum slip, so a hard stop uses the peak grip instead of sliding at the asymptote. Near standstill
    // (below extremumSlip m/s) the wheel still locks and holds. Usual false; the bike sets it.
    bool antiLock = false;
};

// The ground under a wheel after the last step.
struct WheelHit {
    Vec3 point{0.0f};                         // contact point on the ground, world
    Vec3 normal{0.0f};                        // ground normal, world
    Vec3 forwardDir{0.0f}, sidewaysDir{0.0f}; // tyre directions in the ground plane (sideways points right)
    float force = 0;                          // suspension force, N (the tyre's load)
    // (surface speed − ground speed) / forward speed: > 0 spinning under drive, < 0 braking, −1 locked.
    float forwardSlip = 0;
    // sideways sliding speed / forward speed (tangent of the slip angle), > 0 sliding to the right.
    // Gentle turns stay under 0.2; a slide at speed goes past 0.5.
    float sidewaysSlip = 0;
    ColliderHandle collider; // what the wheel stands on
    BodyHandle body;         // its body, empty for static ground
    uint64_t colliderUserData = 0;
};

// A wheel as the model advances it: settings, driver inputs and the state it carries between steps.
struct WheelState {
    WheelSettings settings;
    float motorTorque = 0; // N·m about the axle, positive drives forward; the bike: hundreds to thousands
    float brakeTorque =
        0; // N·m, ≥ 0; stops the spin, never reverses it. The bike: 3000 coasting, 8000 braking
    float steerAngle = 0; // degrees about the body's up axis, positive turns right
    float spin = 0;       // rad/s about the axle, positive rolling forward
    float extension = 0;  // m from the attach point to the wheel centre (0..suspensionDistance when grounded)
    bool grounded = false;
    WheelHit hit;
    Vec3 bodyImpulse{0.0f}; // impulse (N·s) the wheel put on its body in the last step, at hit.point
    // Revolutions per minute of the spin.
    float rpm() const;
};

// The body as the wheels see it; solveWheels changes the velocities in place.
struct WheelBody {
    Pose pose;                                        // body origin, world
    Vec3 centreOfMass{0.0f};                          // world
    Vec3 linearVelocity{0.0f}, angularVelocity{0.0f}; // of the centre of mass, world
    float inverseMass = 0;                            // 1/kg; 0 for a body the wheels cannot move
    glm::mat3 inverseInertia{0.0f};                   // world frame, 1/(kg·m²)
};

// What the suspension ray found.
struct WheelGround {
    bool hit = false;
    float distance = 0; // m from the attach point along the ray; down to −radius (ground above it)
    Vec3 point{0.0f}, normal{0.0f, 1.0f, 0.0f};
    Vec3 velocity{0.0f}; // of the ground at the point (a moving platform), world
    ColliderHandle collider;
    BodyHandle body;
    uint64_t userData = 0;
    float grip = 1;              // the ground's: multiplies the friction curves
    float rollingResistance = 0; // the ground's: force against rolling per newton of load
};

// The suspension ray of a wheel on a body at pose: start, unit direction, length. It starts `lift` (one
// radius, the top of a fully compressed wheel) above the attach point, so ground that has come above the
// attach point (a bike lying on its frame) still meets the wheel and pushes it out on its bump stop.
struct WheelRay {
    Vec3 origin{0.0f}, direction{0.0f, -1.0f, 0.0f};
    float length = 0;
    float lift = 0; // m from the attach point up to the start; hit distances from the attach point are less
};
WheelRay wheelRay(const WheelState& wheel, const Pose& bodyPose);

// One step (dt seconds, usual 0.02) of all wheels of one body. grounds[i] is the hit of wheels[i]'s ray.
// Updates each wheel's spin, extension, hit and bodyImpulse, and adds the impulses to body's velocities.
void solveWheels(std::span<WheelState* const> wheels, std::span<const WheelGround> grounds, WheelBody& body,
                 float dt);

} // namespace tg::physics
