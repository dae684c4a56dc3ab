#pragma once
// The physics world on Bullet: rigid bodies, colliders (box, sphere, capsule, static triangle mesh, as a
// compound per body), trigger volumes, ray casts and wheel colliders. It knows nothing of scene objects:
// the owner keeps value handles and a user-data word per body and collider (its object/component handle),
// calls step(0.02) at the fixed rate and reads the event lists after each step.
//
// World: x right, y up, z forward (left-handed; glm and Bullet numbers work as they are), gravity
// (0, −9.81, 0), metres, kilograms, seconds. Handles are index + generation and read as dead after the
// thing is destroyed; every call with a dead handle is ignored (getters return zero values).
//
// Index: handles and settings (this file, physics_types.h, wheel.h); bodies; colliders; wheels; ray casts;
// stepping and events. docs/physics.md tells the model and the event rules.
#include "engine/physics/physics_types.h"
#include "engine/physics/wheel.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tg::physics {

// Rigid-body constraints, a bit set. Position freezes act on world axes; rotation freezes act on the
// body's own axes (freeze rotation z keeps a bike from rolling about its forward axis whatever its heading).
enum Constraint : uint32_t {
    kConstraintNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

// How addForce and addTorque read their vector.
enum class ForceMode {
    Force,          // N (N·m), continuous: spread over the next step, scaled by mass
    Acceleration,   // m/s² (rad/s²), continuous, ignores mass
    Impulse,        // N·s (N·m·s), at once, scaled by mass
    VelocityChange, // m/s (rad/s), at once, ignores mass
};

struct BodySettings {
    Pose pose;                 // world pose of the body's origin (the object's transform)
    float mass = 1.0f;         // kg; > 0. The bike: a few hundred
    float drag = 0.0f;         // 1/s; each step v *= 1 / (1 + drag·dt). Usual 0..1
    float angularDrag = 0.05f; // 1/s; the same on the spin. The bike: 10 on the ground, 1 in the air
    bool useGravity = true;
    // Moved only by its pose (movePosition/moveRotation); pushes dynamic bodies, raises trigger events.
    bool isKinematic = false;
    uint32_t constraints = kConstraintNone; // Constraint bits
    bool sleepingAllowed = true;            // false for the player's body: it must never freeze in place
    float maxAngularSpeed = 7.0f;           // rad/s; a clamp on the spin. Trap: raise it for spinning props
    uint64_t userData = 0;                  // the owner's word (object/component handle), never read here
};

enum class ShapeType { Box, Sphere, Capsule, Mesh };

struct ColliderSettings {
    ShapeType shape = ShapeType::Box;
    Vec3 size{1.0f};     // box: full edge lengths, m
    float radius = 0.5f; // sphere and capsule, m
    float height = 2.0f; // capsule: total length along its local y, caps included (≥ 2·radius), m
    // Mesh: a static triangle soup (a runtime road). Three indices per triangle; bad indices are dropped.
    // Trap: a mesh on a dynamic body collides but adds no mass; meshes never collide with meshes.
    std::vector<Vec3> meshVertices;
    std::vector<uint32_t> meshIndices;
    // Relative to the body's origin; for a static collider (no body) this is its world pose.
    Pose localPose;
    bool isTrigger = false; // a volume that reports enter/exit and never pushes
    bool enabled = true;    // false takes it out of the world (a hidden object) with the handle kept
    int layer = 0;          // 0..31, read by ray masks
    // Surface: Bullet multiplies the friction of the two sides (0.6 · 0.6 = 0.36). Trap: all solid
    // colliders of one body share the friction and bounciness of its first solid collider.
    float friction = 0.6f;
    float bounciness = 0.0f; // 0..1
    // What a wheel standing on it feels (the ground's physics material; bodies ignore both):
    // grip multiplies the wheel's friction curves (1 tarmac, about 0.6 grass); rollingResistance is the
    // force against rolling per newton of load (0 none, 0.02 tarmac, about 0.1 on grass).
    float grip = 1.0f;
    float rollingResistance = 0.0f;
    uint64_t userData = 0;
};

// The two sides of a trigger overlap. If both are triggers, `trigger` is the one with the smaller handle.
struct TriggerEvent {
    ColliderHandle trigger, other;
    BodyHandle triggerBody, otherBody; // empty for static colliders
    uint64_t triggerUserData = 0, otherUserData = 0;
    // Exit lists only: the pair ended because a side was disabled, destroyed or lost its body, not
    // because they moved apart. Handles of destroyed things read dead; the user data is still the old one.
    bool lost = false;
};

struct ContactPoint {
    Vec3 point{0.0f};     // on the surface of b, world
    float separation = 0; // m, negative when overlapping
};

// A physical contact between two solid colliders (at least one on a dynamic body).
struct CollisionEvent {
    ColliderHandle a, b; // a has the smaller handle
    BodyHandle bodyA, bodyB;
    uint64_t userDataA = 0, userDataB = 0;
    Vec3 normal{0.0f};           // unit, from b towards a (the push a gets)
    Vec3 relativeVelocity{0.0f}; // velocity of a minus b at the first point, before the step's solve, m/s
    int pointCount = 0;
    std::array<ContactPoint, 4> points{};
    bool lost = false; // exit lists only, as for TriggerEvent
};

// Boxes, spheres and capsules are hit exactly; a ray that starts inside one does not hit it. Meshes are
// hit from both sides.
struct RayQuery {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f}; // any length but zero; normalised here
    float maxDistance = 1.0e5f;       // m
    LayerMask layerMask = kAllLayers; // 0 hits nothing
    bool hitTriggers = true;          // trigger volumes stop rays unless this is false
    BodyHandle ignoreBody;            // colliders of this body are not hit (a car's own ray)
    bool staticOnly = false;          // only colliders without a body (the ground, not what moves on it)
};

struct RayHit {
    Vec3 point{0.0f}, normal{0.0f};
    float distance = 0; // m from the origin
    ColliderHandle collider;
    BodyHandle body;       // empty for static colliders
    uint64_t userData = 0; // the collider's
};

struct WorldSettings {
    Vec3 gravity{0.0f, -9.81f, 0.0f}; // m/s²
    int solverIterations = 10;        // Bullet's contact solver; more is stiffer stacks, slower steps
};

class World {
public:
    explicit World(const WorldSettings& settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Bodies -------------------------------------------------------------------------------------
    BodyHandle createBody(const BodySettings& settings);
    // Destroys its colliders and wheels too (their handles read dead; exits arrive at the next step).
    void destroyBody(BodyHandle body);
    bool alive(BodyHandle body) const;
    uint64_t userData(BodyHandle body) const;
    void setUserData(BodyHandle body, uint64_t data);

    // World pose of the body's origin. setPose teleports: velocities kept, no sweep, a kinematic body gets
    // no velocity from it (use movePosition for that).
    Pose pose(BodyHandle body) const;
    void setPose(BodyHandle body, const Pose& pose);
    // Kinematic: the pose is reached during the next step and contacts see the velocity of the move.
    // Dynamic: sets position/rotation at once, velocities kept, no torque.
    void movePosition(BodyHandle body, const Vec3& position);
    void moveRotation(BodyHandle body, const Quat& rotation);

    float mass(BodyHandle body) const;
    void setMass(BodyHandle body, float kilograms);
    float drag(BodyHandle body) const;
    void setDrag(BodyHandle body, float perSecond);
    float angularDrag(BodyHandle body) const;
    void setAngularDrag(BodyHandle body, float perSecond);
    bool useGravity(BodyHandle body) const;
    void setUseGravity(BodyHandle body, bool on);
    bool isKinematic(BodyHandle body) const;
    void setKinematic(BodyHandle body, bool on);
    uint32_t constraints(BodyHandle body) const;
    void setConstraints(BodyHandle body, uint32_t constraintBits);
    void setSleepingAllowed(BodyHandle body, bool allowed);
    bool isSleeping(BodyHandle body) const;
    void wakeUp(BodyHandle body);
    void setMaxAngularSpeed(BodyHandle body, float radiansPerSecond);

    // Centre of mass, body-local (m). Computed from the solid colliders until set; once set it stays until
    // reset. Setting it keeps the body's world pose; it takes effect at the next step, so setting it twice
    // in a step (the bike does) costs nothing.
    Vec3 centreOfMass(BodyHandle body) const;
    void setCentreOfMass(BodyHandle body, const Vec3& local);
    void resetCentreOfMass(BodyHandle body);
    // Centre of mass in world space.
    Vec3 worldCentreOfMass(BodyHandle body) const;

    // Of the centre of mass, world, m/s and rad/s (rotation rates about world axes, positive clockwise
    // seen from the axis's positive end).
    Vec3 velocity(BodyHandle body) const;
    void setVelocity(BodyHandle body, const Vec3& metresPerSecond);
    Vec3 angularVelocity(BodyHandle body) const;
    void setAngularVelocity(BodyHandle body, const Vec3& radiansPerSecond);
    // Length of the velocity, m/s (the game shows × 2.7).
    float speed(BodyHandle body) const;
    // Velocity of a world point moving with the body.
    Vec3 pointVelocity(BodyHandle body, const Vec3& worldPoint) const;

    // World-space force on the centre of mass, or at a world point (adds the torque). Continuous modes act
    // during the next step and are then cleared; impulses also wait for the next step. Kinematic: ignored.
    void addForce(BodyHandle body, const Vec3& force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(BodyHandle body, const Vec3& force, const Vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    // Body-local force (e.g. "up" in the body's frame).
    void addRelativeForce(BodyHandle body, const Vec3& localForce, ForceMode mode = ForceMode::Force);
    // World-space torque, N·m (or per mode).
    void addTorque(BodyHandle body, const Vec3& torque, ForceMode mode = ForceMode::Force);

    // --- Colliders ----------------------------------------------------------------------------------
    // body empty: a static collider at localPose in the world. Several colliders on one body make a
    // compound; the owner attaches a child object's collider to the nearest body up its hierarchy, with
    // the child's pose relative to that body.
    ColliderHandle createCollider(BodyHandle body, const ColliderSettings& settings);
    void destroyCollider(ColliderHandle collider);
    bool alive(ColliderHandle collider) const;
    BodyHandle colliderBody(ColliderHandle collider) const;
    uint64_t userData(ColliderHandle collider) const;
    void setUserData(ColliderHandle collider, uint64_t data);
    bool enabled(ColliderHandle collider) const;
    // false takes it out (hiding its object), true brings it back; the handle stays alive either way.
    void setEnabled(ColliderHandle collider, bool on);
    bool isTrigger(ColliderHandle collider) const;
    void setTrigger(ColliderHandle collider, bool on);
    int layer(ColliderHandle collider) const;
    void setLayer(ColliderHandle collider, int layer);
    // Pose relative to the body; for a static collider, its world pose.
    Pose localPose(ColliderHandle collider) const;
    void setLocalPose(ColliderHandle collider, const Pose& pose);
    // World pose now.
    Pose worldPose(ColliderHandle collider) const;
    // New size/shape (not mesh data): box size, radius, height from settings.
    void setShapeSize(ColliderHandle collider, const Vec3& boxSize, float radius, float height);

    // --- Wheels -------------------------------------------------------------------------------------
    WheelHandle createWheel(BodyHandle body, const WheelSettings& settings);
    void destroyWheel(WheelHandle wheel);
    bool alive(WheelHandle wheel) const;
    BodyHandle wheelBody(WheelHandle wheel) const;
    WheelSettings wheelSettings(WheelHandle wheel) const;
    // Takes effect at the next step; the spin is kept.
    void setWheelSettings(WheelHandle wheel, const WheelSettings& settings);
    bool wheelEnabled(WheelHandle wheel) const;
    // A disabled wheel casts nothing, pushes nothing and reads not grounded.
    void setWheelEnabled(WheelHandle wheel, bool on);
    float motorTorque(WheelHandle wheel) const;
    void setMotorTorque(WheelHandle wheel, float newtonMetres);
    float brakeTorque(WheelHandle wheel) const;
    void setBrakeTorque(WheelHandle wheel, float newtonMetres);
    float steerAngle(WheelHandle wheel) const;
    void setSteerAngle(WheelHandle wheel, float degrees);
    float rpm(WheelHandle wheel) const;
    bool isGrounded(WheelHandle wheel) const;
    // The ground under the wheel after the last step; false (and hit untouched) when in the air.
    bool groundHit(WheelHandle wheel, WheelHit& hit) const;
    // Wheel centre in world space after the last step (for drawing the wheel and its axle).
    Vec3 wheelCentre(WheelHandle wheel) const;

    // --- Ray casts ----------------------------------------------------------------------------------
    // Nearest hit along the ray, or nothing.
    std::optional<RayHit> rayCast(const RayQuery& query) const;

    // --- Stepping and events ------------------------------------------------------------------------
    // One fixed step, dt seconds (the game passes 0.02). Order: centre-of-mass changes and kinematic moves,
    // forces and gravity, wheels, drag, contact solve and integration, then trigger overlaps at the new
    // poses. Clears and refills the event lists.
    void step(float dt);
    const std::vector<TriggerEvent>& triggerEnters() const;
    const std::vector<TriggerEvent>& triggerExits() const;
    const std::vector<CollisionEvent>& collisionEnters() const;
    const std::vector<CollisionEvent>& collisionExits() const;

    int bodyCount() const;
    int colliderCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace tg::physics
