#pragma once
// Private to engine/physics: the records behind the handles and the Bullet objects they own.
//
// Every Bullet collision object carries three indices: userIndex = owning body slot (−1 static),
// userIndex2 = collider slot (−1 for a body's compound), userIndex3 = kObject* flags. The broadphase
// filter, the near callback, ray callbacks and the event pass read only those.
#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace tg::physics {

inline constexpr uint32_t kNoSlot = 0xffffffffu;

enum ObjectFlag : int {
    kObjectTrigger = 1 << 0, // no contact response; reports overlaps
    kObjectOnBody = 1 << 1,  // belongs to a body (dynamic or kinematic)
    kObjectDynamic = 1 << 2, // belongs to a dynamic body
};

// A Bullet-side collision dispatcher that can run either the solid pairs (inside the dynamics step) or the
// trigger pairs (after the step, at the new poses).
class PassDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool triggerPass = false;
    // Collider slots of convex triggers found touching a triangle mesh in the trigger pass (or a convex
    // piece touching a trigger mesh): these pairs need a yes or no, not a contact manifold.
    std::vector<std::pair<int, int>> meshTouches;
};

// Keeps pairs that can matter: never two parts of one body; trigger pairs when a side is on a body;
// solid pairs when a side is dynamic.
struct PairFilter : public btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

// Whether a triangle (corners in the box's own space, the box centred on the origin with half-sizes
// `half`) may come within `reach` of the box. False only where a separating axis proves it stays farther,
// so a caller that skips those triangles loses no touch.
bool triangleNearBox(const btVector3 corners[3], const btVector3& half, btScalar reach);

inline btVector3 toBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 fromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat fromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform toBt(const Pose& p) {
    return btTransform(toBt(p.rotation), toBt(p.position));
}
inline Pose fromBt(const btTransform& t) {
    return Pose{fromBt(t.getOrigin()), fromBt(t.getRotation())};
}

struct MeshData {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct BodyRecord {
    uint32_t generation = 1;
    bool alive = false;
    BodySettings settings; // settings.pose is only the creation pose
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    Vec3 appliedCentre{0.0f}; // centre of mass the Bullet transform is built on, body-local
    Vec3 wantedCentre{0.0f};
    bool centreSet = false;
    bool massDirty = true;
    std::vector<uint32_t> colliders;     // every collider slot attached, enabled or not
    std::vector<uint32_t> childCollider; // compound child index → collider slot
    std::vector<uint32_t> wheels;
    // Accumulated until the next step.
    Vec3 force{0.0f}, torque{0.0f}, acceleration{0.0f}, angularAcceleration{0.0f};
    Vec3 impulse{0.0f}, angularImpulse{0.0f}, velocityChange{0.0f}, angularVelocityChange{0.0f};
    bool hasMoveTarget = false;
    btTransform moveTarget; // origin pose (not centre of mass) for a kinematic move
    // Velocities the solver started from in the last step (collision events' relative velocity).
    Vec3 solveVelocity{0.0f}, solveAngularVelocity{0.0f};
    // Where the centre of its bounding box was after the last step, for the fast-body sweep; not valid after
    // a teleport (setPose, a dynamic body's movePosition), which may put it anywhere.
    Vec3 sweepFrom{0.0f};
    bool sweepValid = false;
};

struct ColliderRecord {
    uint32_t generation = 1;
    bool alive = false;
    ColliderSettings settings; // mesh arrays moved out into mesh
    uint32_t body = kNoSlot;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<MeshData> mesh;
    std::unique_ptr<btCollisionObject> object; // own object: static colliders and triggers
    bool inWorld = false;
    int childIndex = -1; // in the body's compound when a solid collider on a body
};

struct WheelRecord {
    uint32_t generation = 1;
    bool alive = false;
    bool enabled = true;
    uint32_t body = kNoSlot;
    WheelState state;
};

struct JointRecord {
    uint32_t generation = 1;
    bool alive = false;
    JointSettings settings;
    std::unique_ptr<btTypedConstraint> constraint;
    Vec3 centreA{0.0f}, centreB{0.0f}; // the bodies' centres of mass its Bullet frames were built on
};

// An overlap or contact pair as remembered from one step to the next.
struct PairRecord {
    ColliderHandle lo, hi;
    BodyHandle loBody, hiBody;
    uint64_t loData = 0, hiData = 0;
    bool loTrigger = false, hiTrigger = false;
    bool operator<(const PairRecord& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
    bool samePair(const PairRecord& o) const { return lo == o.lo && hi == o.hi; }
};

// One touching pair found in the manifolds this step, before pairs are merged.
struct Touch {
    PairRecord pair;
    bool trigger = false;
    Vec3 normal{0.0f};
    Vec3 relativeVelocity{0.0f};
    int pointCount = 0;
    std::array<ContactPoint, 4> points{};
};

template <typename Record> struct Slots {
    std::vector<Record> items;
    std::vector<uint32_t> freeList;
    uint32_t allocate() {
        if (!freeList.empty()) {
            uint32_t i = freeList.back();
            freeList.pop_back();
            items[i].alive = true;
            return i;
        }
        items.emplace_back();
        items.back().alive = true;
        return uint32_t(items.size() - 1);
    }
    void release(uint32_t i) {
        uint32_t generation = items[i].generation + 1;
        items[i] = Record{};
        items[i].generation = generation == 0 ? 1 : generation;
        freeList.push_back(i);
    }
    template <typename H> Record* get(H h) {
        if (h.index >= items.size() || !items[h.index].alive || items[h.index].generation != h.generation)
            return nullptr;
        return &items[h.index];
    }
    template <typename H> const Record* get(H h) const { return const_cast<Slots*>(this)->get(h); }
    template <typename H> H handle(uint32_t i) const { return H{i, items[i].generation}; }
};

struct World::Impl {
    explicit Impl(const WorldSettings& settings);
    ~Impl();

    WorldSettings settings;
    btDefaultCollisionConfiguration configuration;
    PassDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;

    Slots<BodyRecord> bodies;
    Slots<ColliderRecord> colliders;
    Slots<WheelRecord> wheels;
    Slots<JointRecord> joints;

    std::vector<PairRecord> triggerPairs, contactPairs; // touching after the last step, sorted
    std::vector<TriggerEvent> triggerEnters, triggerExits;
    std::vector<CollisionEvent> collisionEnters, collisionExits;
    // Scratch kept between steps so a step allocates nothing once warm.
    std::vector<Touch> touches;
    std::vector<PairRecord> nextTriggerPairs, nextContactPairs;
    std::vector<Touch> newContacts;
    std::vector<WheelState*> wheelScratch;
    std::vector<WheelGround> groundScratch;

    BodyHandle bodyHandle(uint32_t i) const { return bodies.handle<BodyHandle>(i); }
    ColliderHandle colliderHandle(uint32_t i) const { return colliders.handle<ColliderHandle>(i); }

    // Bodies (physics_world.cpp).
    btTransform centreTransform(const BodyRecord& b, const btTransform& origin) const;
    btTransform originTransform(const BodyRecord& b) const;
    void setOriginTransform(BodyRecord& b, const btTransform& origin, bool keepKinematicVelocity);
    void addBodyToWorld(uint32_t i);
    void removeBodyFromWorld(uint32_t i);
    void refreshBodyFlags(uint32_t i);
    void applyMass(uint32_t i);
    void applyConstraintsToVelocity(BodyRecord& b);
    void resetPairs(btCollisionObject* object);
    // Wakes every dynamic object whose broadphase box meets the area (a static collider moved there).
    void wakeDynamicIn(const btVector3& lo, const btVector3& hi);
    // Files a moved static convex object's broadphase box, big enough for any turn about its origin;
    // leaves the broadphase alone when that box is already filed.
    void fileTurnable(btCollisionObject& object);

    // Colliders (physics_colliders.cpp).
    bool buildShape(ColliderRecord& c);
    void attachCollider(uint32_t i);
    void detachCollider(uint32_t i);
    btTransform colliderWorldTransform(const ColliderRecord& c) const;
    void syncBodyTriggers(const BodyRecord& b);
    int resolveCollider(const btCollisionObject* object, int childIndex) const;

    // Joints (physics_joints.cpp).
    void destroyJointsOf(uint32_t body);
    // Builds the Bullet frames anew where a body's centre of mass moved since.
    void refreshJointFrames();
    void removeAllJoints();

    // Stepping (physics_step.cpp).
    void integrateForces(BodyRecord& b, float dt);
    void stepWheels(BodyRecord& b, float dt);
    void keepOutOfStatics(BodyRecord& b);
    void gatherEvents();
    bool stillTouchable(ColliderHandle h, BodyHandle body) const;
    std::optional<RayHit> castRay(const RayQuery& query) const;
};

} // namespace tg::physics
