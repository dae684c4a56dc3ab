// The world's lifecycle and rigid bodies: creation, poses, mass settings, velocities and forces.
#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

namespace tg::physics {

namespace {

// Bullet's default sleep thresholds (0.8 m/s, 1 rad/s) freeze slow slides; these match what players see.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// A zero, near-zero or non-finite quaternion has no usable direction, so it becomes the identity.
// Other lengths are divided out: (0, 0, 0, 2) comes back with length 1.
Quat normalisedOrIdentity(const Quat& q) {
    float len = glm::length(q);
    return (finite(q) && len > 1e-6f) ? q / len : Quat(1, 0, 0, 0);
}

// The deepest a convex shape reaches into any one triangle, m (negative inside), from the same GJK and
// penetration query a contact manifold is built from; the walk stops at the first triangle touched.
// Triangles the shape's box cannot reach are passed over before GJK: most of those the tree hands over
// (long road triangles under a trigger riding above them) touch nothing.
class TriangleTouch : public btTriangleCallback {
public:
    // Both casts are unchecked, so the caller must pass a convex shape first and the mesh second.
    TriangleTouch(const btCollisionObject& convex, const btCollisionObject& mesh)
        : convex_(static_cast<const btConvexShape*>(convex.getCollisionShape())),
          convexPose_(convex.getWorldTransform()), meshPose_(mesh.getWorldTransform()),
          triangleMargin_(mesh.getCollisionShape()->getMargin()),
          reach_(convex_->getMargin() + triangleMargin_ + gContactBreakingThreshold) {
        // Taken at the identity pose, so this is the box in the shape's own space and stays tight
        // however the shape is turned in the world.
        btVector3 lo, hi;
        btTransform identity;
        identity.setIdentity();
        convex_->getAabb(identity, lo, hi);
        half_ = (hi - lo) * btScalar(0.5);
        const btVector3 centre = (hi + lo) * btScalar(0.5);
        // Mesh space goes through the world into the shape's space, then shifts by the box centre,
        // because triangleNearBox expects a box centred on zero.
        toBox_ = convexPose_.inverse() * meshPose_;
        toBox_.setOrigin(toBox_.getOrigin() - centre);
    }
    bool touched = false;

    // Bullet calls this for each triangle the query box reaches, corners in mesh space. After the
    // first touch the remaining calls return at once, which keeps the rest of the walk cheap.
    void processTriangle(btVector3* corners, int, int) override {
        if (touched) return;
        const btVector3 inBox[3] = {toBox_(corners[0]), toBox_(corners[1]), toBox_(corners[2])};
        if (!triangleNearBox(inBox, half_, reach_)) return;
        btTriangleShape triangle(corners[0], corners[1], corners[2]);
        triangle.setMargin(triangleMargin_);
        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver penetration;
        btGjkPairDetector gjk(convex_, &triangle, &simplex, &penetration);
        btGjkPairDetector::ClosestPointInput input;
        // Beyond this distance GJK reports no point, so depth keeps its huge start value and the
        // triangle counts as untouched.
        input.m_maximumDistanceSquared = reach_ * reach_;
        input.m_transformA = convexPose_;
        input.m_transformB = meshPose_;
        Deepest result;
        gjk.getClosestPoints(input, result, nullptr);
        // Exactly 0 counts as a touch, the same limit gatherEvents applies to trigger points that
        // come from manifolds.
        touched = result.depth <= 0;
    }

private:
    // Receives the query's points and keeps the smallest distance, which is the deepest one since
    // penetration is negative.
    struct Deepest : btDiscreteCollisionDetectorInterface::Result {
        btScalar depth = BT_LARGE_FLOAT;
        void setShapeIdentifiersA(int, int) override {}
        void setShapeIdentifiersB(int, int) override {}
        void addContactPoint(const btVector3&, const btVector3&, btScalar d) override {
            depth = std::min(depth, d);
        }
    };
    // The constructor computes reach_ from convex_ and triangleMargin_, and members are
    // initialised in declaration order, so both must stay declared above it.
    const btConvexShape* convex_;
    btTransform convexPose_, meshPose_;
    btScalar triangleMargin_;
    btScalar reach_;
    btVector3 half_;    // of the shape's own box, margin included
    btTransform toBox_; // mesh space to the space of that box, centred
};

// A trigger pair of a convex shape and a triangle mesh touches where some triangle is reached.
bool touchesMesh(const btCollisionObject& convex, const btCollisionObject& mesh) {
    TriangleTouch touch(convex, mesh);
    // processAllTriangles takes its box in mesh space, so the shape's pose is brought there before
    // its box is taken.
    const btTransform inMesh = mesh.getWorldTransform().inverse() * convex.getWorldTransform();
    btVector3 lo, hi;
    convex.getCollisionShape()->getAabb(inMesh, lo, hi);
    // The shape's box already holds its own margin. The mesh's margin is added here, or a triangle
    // touched only through that margin would not be visited.
    const btScalar pad = mesh.getCollisionShape()->getMargin();
    lo -= btVector3(pad, pad, pad);
    hi += btVector3(pad, pad, pad);
    static_cast<const btConcaveShape*>(mesh.getCollisionShape())->processAllTriangles(&touch, lo, hi);
    return touch.touched;
}

// Bullet calls this for each overlapping broadphase pair. World::step runs detection twice, and
// the flag check lets each pair through in one of the two: solid pairs while the world is solved,
// trigger pairs at the final poses. The cast relies on Impl installing this callback on its own
// PassDispatcher.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto& pass = static_cast<PassDispatcher&>(dispatcher);
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    bool triggerPair = ((a->getUserIndex3() | b->getUserIndex3()) & kObjectTrigger) != 0;
    if (triggerPair != pass.triggerPass) return;
    // Index 2 is a collider slot, and refreshBodyFlags sets it to -1 on a body's compound. This
    // shortcut therefore needs both objects to stand for one collider each; a compound goes on to
    // Bullet's own handling.
    if (triggerPair && a->getUserIndex2() >= 0 && b->getUserIndex2() >= 0) {
        const btCollisionObject* convex = a->getCollisionShape()->isConvex() ? a : b;
        const btCollisionObject* mesh = convex == a ? b : a;
        // If a is not convex, b was picked without a check, so both kinds are tested here. Convex
        // against convex falls through to the manifolds.
        if (convex->getCollisionShape()->isConvex() && mesh->getCollisionShape()->isConcave()) {
            // The touch is noted by slots, without a manifold. gatherEvents adds these pairs to
            // the ones it finds in manifolds.
            if (touchesMesh(*convex, *mesh))
                pass.meshTouches.emplace_back(a->getUserIndex2(), b->getUserIndex2());
            // Leaves on a miss as well: the exact test has answered, and the default callback
            // would repeat the work.
            return;
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

} // namespace

// A separating axis test over the box's 3 axes, the triangle's normal and the 9 cross products of
// box axes and edges. False means a clear gap was found; true means only that none was, so the
// caller still needs the exact query. Corners must be relative to the box centre. With half (1, 1,
// 1) and reach 0.1, a triangle whose smallest x is 1.2 is rejected, since the limit on x is about
// 1.1004.
bool triangleNearBox(const btVector3 corners[3], const btVector3& half, btScalar reach) {
    // The box grown by a ball of radius `reach` reaches along an axis `a` as far as half·|a| + reach·‖a‖.
    // Rounding is allowed for generously, so only a clear gap counts.
    const btVector3& v0 = corners[0];
    const btVector3& v1 = corners[1];
    const btVector3& v2 = corners[2];
    // The largest coordinate in play sets the slack, because float rounding grows with the size of
    // the numbers. In the example above size is at least 3.1, giving a slack of about 0.0004.
    btScalar size = half.x() + half.y() + half.z() + reach;
    for (const btVector3* v : {&v0, &v1, &v2}) {
        const btVector3 a = v->absolute();
        size = std::max({size, a.x(), a.y(), a.z()});
    }
    const btScalar slack = btScalar(1e-4) * (1 + size);
    auto apart = [&](const btVector3& axis) {
        const btScalar len = axis.length();
        // An edge parallel to a box axis, or a triangle without area, gives a zero axis. It
        // separates nothing, so it must not count as a gap.
        if (!(len > 0)) return false;
        const btScalar p0 = axis.dot(v0), p1 = axis.dot(v1), p2 = axis.dot(v2);
        const btScalar lo = std::min({p0, p1, p2}), hi = std::max({p0, p1, p2});
        // The projections carry the axis length too, so scaling reach by it avoids normalising
        // every axis.
        const btScalar r = half.dot(axis.absolute()) + (reach + slack) * len;
        return lo > r || hi < -r;
    };
    // The box's own axes come first: they need no dot products.
    for (int i = 0; i < 3; ++i) {
        const btScalar lo = std::min({v0[i], v1[i], v2[i]}), hi = std::max({v0[i], v1[i], v2[i]});
        const btScalar r = half[i] + reach + slack;
        if (lo > r || hi < -r) return false;
    }
    const btVector3 edges[3] = {v1 - v0, v2 - v1, v0 - v2};
    if (apart(edges[0].cross(edges[1]))) return false;
    const btVector3 units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const btVector3& u : units)
        for (const btVector3& e : edges)
            if (apart(u.cross(e))) return false;
    return true;
}

// Decides which pairs the broadphase keeps. Objects with the same non-negative body slot do not
// pair, so a body does not touch its own triggers. A trigger pair needs a body on at least one
// side, kinematic or not; a solid pair needs a dynamic one. A kinematic door and a static wall
// therefore make no solid pair, while a trigger on that door does meet the wall.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    if (a->getUserIndex() >= 0 && a->getUserIndex() == b->getUserIndex()) return false;
    int fa = a->getUserIndex3(), fb = b->getUserIndex3();
    if ((fa | fb) & kObjectTrigger) return ((fa | fb) & kObjectOnBody) != 0;
    return ((fa | fb) & kObjectDynamic) != 0;
}

World::Impl::Impl(const WorldSettings& s) : settings(s) {
    dispatcher.setNearCallback(nearCallback);
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    // Gravity, drag and forces are integrated by us before the solve, so Bullet only sees velocities.
    dynamics.setGravity(btVector3(0, 0, 0));
    // Bullet then refreshes the boxes of active objects only, which is why code here that moves a
    // body calls updateSingleAabb itself.
    dynamics.setForceUpdateAllAabbs(false);
    dynamics.getSolverInfo().m_numIterations = std::max(1, s.solverIterations);
}

World::Impl::~Impl() {
    // Bullet objects must leave the world before the world goes.
    removeAllJoints();
    for (uint32_t i = 0; i < colliders.items.size(); ++i)
        if (colliders.items[i].alive) detachCollider(i);
    for (uint32_t i = 0; i < bodies.items.size(); ++i)
        if (bodies.items[i].alive) removeBodyFromWorld(i);
}

// Bullet places a body by its centre of mass, while callers speak of its origin. With a centre of
// (0, 0.5, 0), an origin at (0, 2, 0) and a quarter turn about x, the centre lands at (0, 2, 0.5).
btTransform World::Impl::centreTransform(const BodyRecord& b, const btTransform& origin) const {
    return btTransform(origin.getBasis(), origin.getOrigin() + origin.getBasis() * toBt(b.appliedCentre));
}

// The inverse of centreTransform. It holds only while appliedCentre is the offset the Bullet
// transform was made with, so the two must change together.
btTransform World::Impl::originTransform(const BodyRecord& b) const {
    const btTransform& t = b.rigid->getWorldTransform();
    return btTransform(t.getBasis(), t.getOrigin() - t.getBasis() * toBt(b.appliedCentre));
}

// Moves a body to an origin pose at once. With keepKinematicVelocity the old interpolation pose
// stays, so Bullet still sees a move from there and derives a velocity from it; without it the
// move is a teleport.
void World::Impl::setOriginTransform(BodyRecord& b, const btTransform& origin, bool keepKinematicVelocity) {
    btTransform t = centreTransform(b, origin);
    if (keepKinematicVelocity) {
        b.rigid->setWorldTransform(t);
    } else {
        // A teleport changes where the body is, not how it moves, so its velocities are carried
        // across.
        btVector3 v = b.rigid->getLinearVelocity(), w = b.rigid->getAngularVelocity();
        b.rigid->setCenterOfMassTransform(t);
        // Bullet keeps a kinematic body's old transform as the start of its move; a teleport has none.
        b.rigid->setInterpolationWorldTransform(t);
        b.rigid->setLinearVelocity(v);
        b.rigid->setAngularVelocity(w);
    }
    // Outside the world the body has no broadphase entry to refresh.
    if (b.rigid->isInWorld()) dynamics.updateSingleAabb(b.rigid.get());
    syncBodyTriggers(b);
    b.rigid->activate(true);
}

void World::Impl::addBodyToWorld(uint32_t i) {
    BodyRecord& b = bodies.items[i];
    if (b.rigid->isInWorld()) return;
    dynamics.addRigidBody(b.rigid.get());
    // Bullet gives a body the world's gravity as it is added. integrateForces already adds
    // gravity, so any left here would count twice.
    b.rigid->setGravity(btVector3(0, 0, 0));
}

void World::Impl::removeBodyFromWorld(uint32_t i) {
    BodyRecord& b = bodies.items[i];
    if (b.rigid && b.rigid->isInWorld()) dynamics.removeRigidBody(b.rigid.get());
}

// Writes the tags that the pair filter, nearCallback and gatherEvents read from Bullet objects. It
// must run again whenever the body changes between kinematic and dynamic.
void World::Impl::refreshBodyFlags(uint32_t i) {
    BodyRecord& b = bodies.items[i];
    int dynamicFlag = b.settings.isKinematic ? 0 : kObjectDynamic;
    b.rigid->setUserIndex(int(i));
    b.rigid->setUserIndex2(-1);
    b.rigid->setUserIndex3(kObjectOnBody | dynamicFlag);
    // Colliders of this body that have a Bullet object of their own carry the trigger flag, and
    // repeat the body's dynamic flag so the filter sees the same answer from either object.
    for (uint32_t c : b.colliders) {
        ColliderRecord& cr = colliders.items[c];
        if (cr.object) cr.object->setUserIndex3(kObjectOnBody | kObjectTrigger | dynamicFlag);
    }
}

// Frozen positions are along world axes, frozen rotations about the body's own current axes.
void World::Impl::applyConstraintsToVelocity(BodyRecord& b) {
    if (b.settings.isKinematic) return;
    uint32_t c = b.settings.constraints;
    btVector3 v = b.rigid->getLinearVelocity();
    if (c & kFreezePositionX) v.setX(0);
    if (c & kFreezePositionY) v.setY(0);
    if (c & kFreezePositionZ) v.setZ(0);
    btVector3 w = b.rigid->getAngularVelocity();
    const btMatrix3x3& basis = b.rigid->getWorldTransform().getBasis();
    const uint32_t freezes[3] = {kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ};
    for (int axis = 0; axis < 3; ++axis) {
        if (!(c & freezes[axis])) continue;
        btVector3 a = basis.getColumn(axis);
        // Removes the part of the spin about this axis. On an unturned body, freezing Y takes (1,
        // 2, 3) to (1, 0, 3).
        w -= a * a.dot(w);
    }
    float maxSpeed = b.settings.maxAngularSpeed;
    float len = float(w.length());
    // Scales the whole vector so the spin axis is kept: 10 rad/s under a limit of 7 is multiplied
    // by 0.7. A limit of 0 means none.
    if (maxSpeed > 0 && len > maxSpeed) w *= maxSpeed / len;
    b.rigid->setLinearVelocity(v);
    b.rigid->setAngularVelocity(w);
}

// Drops the cached collision data of the object's pairs, so contacts are found afresh under its
// new state. An object outside the broadphase has no pairs.
void World::Impl::resetPairs(btCollisionObject* object) {
    if (object->getBroadphaseHandle())
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(object->getBroadphaseHandle(), &dispatcher);
}

// --- World ---------------------------------------------------------------------------------------------

World::World(const WorldSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}
World::~World() = default;

// Works on a copy of the settings and repairs bad values instead of failing, so the caller always
// gets a live body.
BodyHandle World::createBody(const BodySettings& settingsIn) {
    BodySettings s = settingsIn;
    if (!(s.mass > 0) || !std::isfinite(s.mass)) {
        log::warningf("physics: body mass {} is not positive; using 1 kg", s.mass);
        s.mass = 1.0f;
    }
    if (!finite(s.pose.position)) s.pose.position = Vec3(0.0f);
    s.pose.rotation = normalisedOrIdentity(s.pose.rotation);
    uint32_t i = impl_->bodies.allocate();
    BodyRecord& b = impl_->bodies.items[i];
    b.settings = s;
    b.compound = std::make_unique<btCompoundShape>(true, 0);
    // There is no motion state, so poses are read from and written to the body directly. The unit
    // inertia only fills the constructor; applyMass runs below.
    btRigidBody::btRigidBodyConstructionInfo info(s.mass, nullptr, b.compound.get(), btVector3(1, 1, 1));
    b.rigid = std::make_unique<btRigidBody>(info);
    b.rigid->setFlags(0); // no gyroscopic term: it fights frozen axes and we do not need it
    b.rigid->setDamping(0, 0);
    b.rigid->setSleepingThresholds(kSleepLinear, kSleepAngular);
    if (s.isKinematic) {
        b.rigid->setCollisionFlags(b.rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.rigid->forceActivationState(DISABLE_DEACTIVATION);
    } else if (!s.sleepingAllowed) {
        b.rigid->forceActivationState(DISABLE_DEACTIVATION);
    }
    b.rigid->setCenterOfMassTransform(toBt(s.pose));
    b.rigid->setInterpolationWorldTransform(toBt(s.pose));
    // The tags and the kinematic flag must be in place before the body is added: the pair filter
    // and Bullet's filing both read them on entry.
    impl_->refreshBodyFlags(i);
    impl_->applyMass(i);
    impl_->addBodyToWorld(i);
    return impl_->bodyHandle(i);
}

// Takes the body's colliders, wheels and joints with it; colliders do not live on as static ones.
// A dead handle is ignored, so destroying twice does no harm.
void World::destroyBody(BodyHandle h) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b) return;
    // A copy, because destroying a collider may edit the body's own list during the loop.
    std::vector<uint32_t> attached = b->colliders;
    for (uint32_t c : attached)
        destroyCollider(impl_->colliderHandle(c));
    std::vector<uint32_t> wheels = b->wheels;
    for (uint32_t w : wheels)
        destroyWheel(impl_->wheels.handle<WheelHandle>(w));
    impl_->destroyJointsOf(h.index);
    impl_->removeBodyFromWorld(h.index);
    // Last, since the steps above still look the body up by its slot.
    impl_->bodies.release(h.index);
}

bool World::alive(BodyHandle h) const {
    return impl_->bodies.get(h) != nullptr;
}

uint64_t World::userData(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? b->settings.userData : 0;
}

void World::setUserData(BodyHandle h, uint64_t data) {
    if (BodyRecord* b = impl_->bodies.get(h)) b->settings.userData = data;
}

// A dead handle gives the default pose, which looks like a body at the world origin; ask alive()
// to tell them apart.
Pose World::pose(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? fromBt(impl_->originTransform(*b)) : Pose{};
}

// A teleport that keeps the velocities. A non-finite position is refused, but an unusable rotation
// becomes the identity.
void World::setPose(BodyHandle h, const Pose& p) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b) return;
    if (!finite(p.position)) {
        log::error("physics: setPose with a non-finite position; pose kept");
        return;
    }
    // A move still waiting would pull a kinematic body away from here at the next step.
    b->hasMoveTarget = false;
    // Without this keepOutOfStatics would take the jump for motion, and a body teleported across a
    // wall would be set back against it.
    b->sweepValid = false;
    impl_->setOriginTransform(*b, btTransform(toBt(normalisedOrIdentity(p.rotation)), toBt(p.position)),
                              false);
}

// A kinematic body moves at the next step and so gets a velocity that pushes others; a dynamic one
// is teleported now, with its rotation kept.
void World::movePosition(BodyHandle h, const Vec3& position) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || !finite(position)) return;
    if (b->settings.isKinematic) {
        // The first call of a step starts from the present pose, so movePosition and moveRotation
        // combine in either order. A later call of the same kind replaces the earlier one.
        if (!b->hasMoveTarget) b->moveTarget = impl_->originTransform(*b);
        b->moveTarget.setOrigin(toBt(position));
        b->hasMoveTarget = true;
        return;
    }
    btTransform t = impl_->originTransform(*b);
    t.setOrigin(toBt(position));
    b->sweepValid = false;
    impl_->setOriginTransform(*b, t, false);
}

void World::moveRotation(BodyHandle h, const Quat& rotation) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b) return;
    Quat q = normalisedOrIdentity(rotation);
    if (b->settings.isKinematic) {
        if (!b->hasMoveTarget) b->moveTarget = impl_->originTransform(*b);
        b->moveTarget.setRotation(toBt(q));
        b->hasMoveTarget = true;
        return;
    }
    // Unlike movePosition this leaves sweepValid alone on purpose: turning a body about its origin
    // can swing its box centre through the ground, and keepOutOfStatics must see that path.
    btTransform t = impl_->originTransform(*b);
    t.setRotation(toBt(q));
    impl_->setOriginTransform(*b, t, false);
}

float World::mass(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? b->settings.mass : 0.0f;
}

void World::setMass(BodyHandle h, float kilograms) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b) return;
    if (!(kilograms > 0) || !std::isfinite(kilograms)) {
        log::errorf("physics: mass {} is not positive; give a mass above 0 kg", kilograms);
        return;
    }
    b->settings.mass = kilograms;
    // The step applies this before it integrates forces. mass() gives the new value straight away.
    b->massDirty = true;
}

float World::drag(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? b->settings.drag : 0.0f;
}
// The step divides velocity by 1 + drag * dt, so 0.5 at 0.02 s divides by 1.01; a negative drag
// would speed the body up. With 0 as the first argument, std::max also turns NaN into 0.
void World::setDrag(BodyHandle h, float perSecond) {
    if (BodyRecord* b = impl_->bodies.get(h)) b->settings.drag = std::max(0.0f, perSecond);
}
float World::angularDrag(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? b->settings.angularDrag : 0.0f;
}
void World::setAngularDrag(BodyHandle h, float perSecond) {
    if (BodyRecord* b = impl_->bodies.get(h)) b->settings.angularDrag = std::max(0.0f, perSecond);
}
bool World::useGravity(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b && b->settings.useGravity;
}
void World::setUseGravity(BodyHandle h, bool on) {
    if (BodyRecord* b = impl_->bodies.get(h)) {
        b->settings.useGravity = on;
        // integrateForces skips sleeping bodies, so one asleep in mid-air would otherwise hang
        // there.
        b->rigid->activate(true);
    }
}
bool World::isKinematic(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b && b->settings.isKinematic;
}

void World::setKinematic(BodyHandle h, bool on) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || b->settings.isKinematic == on) return;
    // Bullet files bodies as static, kinematic or dynamic when they enter the world: leave and come back.
    impl_->removeBodyFromWorld(h.index);
    b->settings.isKinematic = on;
    int flags = b->rigid->getCollisionFlags();
    if (on) {
        b->rigid->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b->rigid->setLinearVelocity(btVector3(0, 0, 0));
        b->rigid->setAngularVelocity(btVector3(0, 0, 0));
        b->rigid->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b->rigid->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Forced, because Bullet's plain setter does not leave DISABLE_DEACTIVATION once it is
        // set.
        b->rigid->forceActivationState(b->settings.sleepingAllowed ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        b->hasMoveTarget = false;
    }
    // With both poses equal, no earlier move is left over to be read as kinematic velocity.
    b->rigid->setInterpolationWorldTransform(b->rigid->getWorldTransform());
    impl_->refreshBodyFlags(h.index);
    impl_->applyMass(h.index);
    impl_->addBodyToWorld(h.index);
    // The body's own pairs went when it left the world, but its separate collider objects stayed
    // in and still hold data from its former kind.
    for (uint32_t c : b->colliders)
        if (impl_->colliders.items[c].object && impl_->colliders.items[c].inWorld)
            impl_->resetPairs(impl_->colliders.items[c].object.get());
}

uint32_t World::constraints(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? b->settings.constraints : 0u;
}

void World::setConstraints(BodyHandle h, uint32_t bits) {
    BodyRecord* b = impl_->bodies.get(h);
    // Compared after masking, so unknown bits neither get stored nor count as a change.
    if (!b || b->settings.constraints == (bits & kFreezeAll)) return;
    b->settings.constraints = bits & kFreezeAll;
    impl_->applyMass(h.index);
    impl_->applyConstraintsToVelocity(*b);
}

void World::setSleepingAllowed(BodyHandle h, bool allowed) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b) return;
    b->settings.sleepingAllowed = allowed;
    // A kinematic body stays awake regardless; the stored choice is used when setKinematic turns
    // it dynamic.
    if (b->settings.isKinematic) return;
    b->rigid->forceActivationState(allowed ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    b->rigid->setDeactivationTime(0);
}

// A body that Bullet has merely marked as ready to sleep still counts as awake.
bool World::isSleeping(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b && b->rigid->getActivationState() == ISLAND_SLEEPING;
}

void World::wakeUp(BodyHandle h) {
    if (BodyRecord* b = impl_->bodies.get(h)) b->rigid->activate(true);
}

void World::setMaxAngularSpeed(BodyHandle h, float radiansPerSecond) {
    // A negative limit becomes 0, which applyConstraintsToVelocity reads as no limit.
    if (BodyRecord* b = impl_->bodies.get(h)) b->settings.maxAngularSpeed = std::max(0.0f, radiansPerSecond);
}

Vec3 World::centreOfMass(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    if (!b) return Vec3(0.0f);
    // A centre that was set is returned at once, though Bullet gets it at the next step; until
    // then worldCentreOfMass can disagree.
    return b->centreSet ? b->wantedCentre : b->appliedCentre;
}

void World::setCentreOfMass(BodyHandle h, const Vec3& local) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || !finite(local)) return;
    // Setting the same centre every frame must not cause a mass update each step.
    if (b->centreSet && b->wantedCentre == local) return;
    b->centreSet = true;
    b->wantedCentre = local;
    b->massDirty = true;
}

void World::resetCentreOfMass(BodyHandle h) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || !b->centreSet) return;
    b->centreSet = false;
    b->massDirty = true;
}

Vec3 World::worldCentreOfMass(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? fromBt(b->rigid->getCenterOfMassPosition()) : Vec3(0.0f);
}

// Forces and impulses added since the last step are not in it yet; they wait in the accumulators.
Vec3 World::velocity(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? fromBt(b->rigid->getLinearVelocity()) : Vec3(0.0f);
}

void World::setVelocity(BodyHandle h, const Vec3& v) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || b->settings.isKinematic || !finite(v)) return;
    b->rigid->setLinearVelocity(toBt(v));
    b->rigid->activate(true);
    // Frozen axes and the spin limit apply at once, so a read right after this may differ from
    // what was set.
    impl_->applyConstraintsToVelocity(*b);
}

Vec3 World::angularVelocity(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? fromBt(b->rigid->getAngularVelocity()) : Vec3(0.0f);
}

void World::setAngularVelocity(BodyHandle h, const Vec3& w) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || b->settings.isKinematic || !finite(w)) return;
    b->rigid->setAngularVelocity(toBt(w));
    b->rigid->activate(true);
    impl_->applyConstraintsToVelocity(*b);
}

float World::speed(BodyHandle h) const {
    return glm::length(velocity(h));
}

Vec3 World::pointVelocity(BodyHandle h, const Vec3& p) const {
    const BodyRecord* b = impl_->bodies.get(h);
    if (!b) return Vec3(0.0f);
    // Linear velocity plus spin crossed with the arm from the centre of mass. With v (1, 0, 0),
    // spin (0, 2, 0) and an arm of (0, 0, 1), the point moves at (3, 0, 0).
    return fromBt(b->rigid->getVelocityInLocalPoint(toBt(p) - b->rigid->getCenterOfMassPosition()));
}

// Collects into accumulators that integrateForces spends and clears at the next step. For a 2 kg
// body and 0.02 s, a value of 10 adds 0.1 m/s as Force, 0.2 as Acceleration, 5 as Impulse and 10
// as VelocityChange.
void World::addForce(BodyHandle h, const Vec3& f, ForceMode mode) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || b->settings.isKinematic || !finite(f)) return;
    switch (mode) {
    case ForceMode::Force:
        b->force += f;
        break;
    case ForceMode::Acceleration:
        b->acceleration += f;
        break;
    case ForceMode::Impulse:
        b->impulse += f;
        break;
    case ForceMode::VelocityChange:
        b->velocityChange += f;
        break;
    }
    // Needed for the call to count: integrateForces throws away what a sleeping body has gathered.
    b->rigid->activate(true);
}

void World::addForceAtPosition(BodyHandle h, const Vec3& fIn, const Vec3& p, ForceMode mode) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || b->settings.isKinematic || !finite(fIn) || !finite(p)) return;
    // At a point the mass-free modes are the mass-scaled ones times the mass.
    Vec3 f =
        (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) ? fIn * b->settings.mass : fIn;
    // The arm starts at the centre of mass, so a push through it adds no spin. 10 N up at 1 m
    // along x gives a torque of 10 about z.
    Vec3 r = p - fromBt(b->rigid->getCenterOfMassPosition());
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        b->force += f;
        b->torque += glm::cross(r, f);
    } else {
        b->impulse += f;
        b->angularImpulse += glm::cross(r, f);
    }
    b->rigid->activate(true);
}

void World::addRelativeForce(BodyHandle h, const Vec3& localForce, ForceMode mode) {
    const BodyRecord* b = impl_->bodies.get(h);
    if (!b) return;
    // Turned into world axes with the rotation the body has now; turning it later in the same
    // frame does not turn the force.
    addForce(h, fromBt(b->rigid->getWorldTransform().getBasis() * toBt(localForce)), mode);
}

// Force and Impulse are divided by the body's inertia when spent, so a long body turns more easily
// about its long axis; the other two modes change the spin directly.
void World::addTorque(BodyHandle h, const Vec3& t, ForceMode mode) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || b->settings.isKinematic || !finite(t)) return;
    switch (mode) {
    case ForceMode::Force:
        b->torque += t;
        break;
    case ForceMode::Acceleration:
        b->angularAcceleration += t;
        break;
    case ForceMode::Impulse:
        b->angularImpulse += t;
        break;
    case ForceMode::VelocityChange:
        b->angularVelocityChange += t;
        break;
    }
    b->rigid->activate(true);
}

int World::bodyCount() const {
    // Released slots stay in items for reuse, so the live bodies are the slots less the free ones.
    return int(impl_->bodies.items.size() - impl_->bodies.freeList.size());
}
int World::colliderCount() const {
    return int(impl_->colliders.items.size() - impl_->colliders.freeList.size());
}

} // namespace tg::physics
