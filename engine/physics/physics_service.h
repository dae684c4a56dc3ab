#pragma once
// The physics as an engine service: it owns the world, keeps the RigidBody, collider and WheelCollider
// components in step with their objects, and hands trigger and collision events to components.
//
// One physics step (Service::physicsStep, right after every component's fixedUpdate):
//   1. objects that moved by their transform are pushed: a kinematic body moves to its object's pose, a
//      dynamic body whose object was moved by code is teleported there, a static collider follows its
//      transform, colliders and wheels pick up a new parent body, a new offset, scale or layer;
//   2. the world steps 0.02 s;
//   3. the poses of dynamic bodies (and of kinematic ones moved by movePosition/moveRotation) are written
//      back to their objects' transforms;
//   4. events go out: trigger exits, then trigger enters, then collision enters.
//
// Who hears an event: the components of the collider's object and, when the collider sits on a child of its
// body, the components of the body's object too, for both sides; each hears the OTHER side's collider.
// Only components that are enabled on showing objects hear anything, looked up by handle at the moment of
// the call, so a receiver may hide or destroy anything (the other side included) during delivery.
// Pairs that end because a side was hidden, disabled or destroyed end at the next step: the exit reaches a
// receiver if it still lives and the other side's collider component still exists (hidden or not);
// otherwise it is dropped.
//
// Rays see the world as the last step left it, plus colliders shown since.
#include "engine/core/object.h"
#include "engine/core/service.h"
#include "engine/physics/physics_world.h"

#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tg {

class Collider;
class Joint;
class RigidBody;
class Runtime;
class WheelCollider;

// The nearest thing a ray met.
struct RaycastHit {
    Vec3 point{0.0f};                 // world
    Vec3 normal{0.0f};                // unit, facing the ray
    float distance = 0;               // m from the origin
    Collider* collider = nullptr;     // never nullptr in a returned hit
    RigidBody* rigidbody = nullptr;   // the collider's body; nullptr for static colliders
    GameObject* gameObject = nullptr; // the collider's object
};

class PhysicsService : public Service {
public:
    explicit PhysicsService(const physics::WorldSettings& settings = {});
    ~PhysicsService() override;
    PhysicsService(const PhysicsService&) = delete;
    PhysicsService& operator=(const PhysicsService&) = delete;

    // The runtime's physics service, or nullptr when none was added.
    static PhysicsService* find(const Runtime& runtime);

    void physicsStep(Runtime& runtime, float stepSeconds) override;

    // Nearest hit along the ray. direction: any length but zero. layerMask: physics::layerBit(n) ORed;
    // 0 hits nothing. hitTriggers false lets the ray pass trigger volumes. ignore: a body whose colliders
    // the ray passes (a vehicle's own probe). A ray that starts inside a box, sphere or capsule misses it.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      physics::LayerMask layerMask = physics::kAllLayers,
                                      bool hitTriggers = true, const RigidBody* ignore = nullptr) const;

    // The world underneath, for tools and tests; game code goes through the components.
    physics::World& world() { return world_; }
    const physics::World& world() const { return world_; }
    // Steps run so far.
    uint64_t stepCount() const { return stepCount_; }
    // The collider component behind a world collider's user data; nullptr once it is destroyed.
    Collider* colliderFromUserData(uint64_t userData) const;

    // --- For the physics components ----------------------------------------------------------------
    // Where a collider or wheel sits: the nearest live RigidBody on its object or above, and its pose
    // relative to that body's origin (or its world pose when there is none), with the scale it carries.
    struct Placement {
        RigidBody* body = nullptr;
        physics::Pose pose;
        Vec3 scale{1.0f};
    };
    Placement place(const GameObject& object, const Vec3& center, const Quat& shapeRotation) const;
    RigidBody* liveBody(const GameObject& object) const;

    void bodyEnabled(RigidBody& body);
    void bodyDisabled(RigidBody& body);
    void colliderEnabled(Collider& collider);
    void colliderDisabled(Collider& collider);
    void colliderDestroyed(Collider& collider);
    // Builds the collider anew (a new mesh, a new body, a new friction).
    void rebuildCollider(Collider& collider);
    // Pushes a new size or offset.
    void colliderShapeChanged(Collider& collider);
    void wheelEnabled(WheelCollider& wheel);
    void wheelDisabled(WheelCollider& wheel);
    void wheelDestroyed(WheelCollider& wheel);
    // Puts the wheel on the body it now belongs to (or none).
    void attachWheel(WheelCollider& wheel);
    void jointEnabled(Joint& joint);
    void jointDisabled(Joint& joint);
    void jointDestroyed(Joint& joint);

private:
    // What a world collider's user data names: kept one step past the collider's removal, so the exits
    // of its pairs can still name both sides.
    struct Record {
        uint32_t generation = 1;
        bool used = false;
        uint64_t retireAfterStep = 0; // 0 while the world collider lives
        Component::Id collider, body; // body empty for a static collider
        GameObject::Id object, bodyObject;
    };
    uint64_t newRecord(const Collider& collider, const RigidBody* body);
    const Record* record(uint64_t userData) const;
    void retire(uint64_t userData);
    void freeRetired();

    void createWorldCollider(Collider& collider);
    void dropWorldCollider(Collider& collider);
    void syncCollider(Collider& collider, bool shapeChanged = false);
    void syncWheel(WheelCollider& wheel, const Placement& placement);
    void syncWheels();
    // Makes the joints whose bodies are both in the world and are not joined yet (or were made anew).
    void syncJoints();
    void syncBodies();
    void writeBack();
    void deliverEvents();
    // Calls hook on every live component that hears side's events.
    template <typename Hook> void deliverTo(const Record& side, Hook&& hook);

    physics::World world_;
    uint64_t stepCount_ = 0;
    std::vector<Record> records_;
    std::vector<uint32_t> freeRecords_;
    std::vector<RigidBody*> bodies_; // live bodies
    std::unordered_map<const GameObject*, RigidBody*> bodyByObject_;
    std::vector<Collider*> colliders_;   // colliders that hold a world collider (shown or not)
    std::vector<WheelCollider*> wheels_; // wheels that showed and are not destroyed
    std::vector<Joint*> joints_;         // joints enabled on showing objects
    // Scratch kept between steps.
    std::vector<physics::TriggerEvent> triggerExits_, triggerEnters_;
    std::vector<physics::CollisionEvent> collisionEnters_;
    std::vector<Component::Id> receivers_;
    std::vector<std::pair<int, RigidBody*>> byDepth_;
};

} // namespace tg
