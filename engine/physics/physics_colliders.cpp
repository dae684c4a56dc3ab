// Colliders: shapes, their place in Bullet (a child of the body's compound, or an object of their own for
// static colliders and triggers), and the mass properties a body gets from its solid colliders.
#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

namespace tg::physics {

namespace {

constexpr float kMinSize = 1e-3f;

// Volume (m³) and inertia per kilogram about the shape's own centre, local axes.
float shapeVolume(const ColliderSettings& s) {
    switch (s.shape) {
    case ShapeType::Box:
        return s.size.x * s.size.y * s.size.z;
    case ShapeType::Sphere:
        return 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius;
    case ShapeType::Capsule: {
        float cylinder = std::max(0.0f, s.height - 2 * s.radius);
        return kPi * s.radius * s.radius * cylinder + 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius;
    }
    case ShapeType::Mesh:
        return 0.0f;
    }
    return 0.0f;
}

Vec3 unitInertia(const ColliderSettings& s) {
    switch (s.shape) {
    case ShapeType::Box: {
        Vec3 q = s.size * s.size;
        return Vec3(q.y + q.z, q.x + q.z, q.x + q.y) / 12.0f;
    }
    case ShapeType::Sphere:
        return Vec3(0.4f * s.radius * s.radius);
    case ShapeType::Capsule: {
        // Cylinder plus two hemispheres, mass shared by volume; the hemispheres' term carries the parallel
        // axis shift of their centres of mass (3r/8 from the flat face).
        float r = s.radius, h = std::max(0.0f, s.height - 2 * r);
        float vc = kPi * r * r * h, vs = 4.0f / 3.0f * kPi * r * r * r;
        float fc = vc / (vc + vs), fs = vs / (vc + vs);
        float axial = fc * r * r / 2 + fs * 0.4f * r * r;
        float across = fc * (r * r / 4 + h * h / 12) + fs * (0.4f * r * r + h * h / 4 + 3 * h * r / 8);
        return Vec3(across, axial, across);
    }
    case ShapeType::Mesh:
        return Vec3(0.0f);
    }
    return Vec3(0.0f);
}

void sanitise(ColliderSettings& s) {
    if (s.layer < 0 || s.layer > 31) {
        log::warningf("physics: collider layer {} is outside 0..31; using 0", s.layer);
        s.layer = 0;
    }
    s.size = glm::max(s.size, Vec3(kMinSize));
    s.radius = std::max(s.radius, kMinSize);
    s.height = std::max(s.height, 2 * s.radius);
    float len = glm::length(s.localPose.rotation);
    s.localPose.rotation = len > 1e-6f ? s.localPose.rotation / len : Quat(1, 0, 0, 0);
}

} // namespace

bool World::Impl::buildShape(ColliderRecord& c) {
    const ColliderSettings& s = c.settings;
    switch (s.shape) {
    case ShapeType::Box: {
        Vec3 half = s.size * 0.5f;
        auto box = std::make_unique<btBoxShape>(toBt(half));
        // The margin sits inside the box; keep it smaller than thin boxes.
        box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
        c.shape = std::move(box);
        return true;
    }
    case ShapeType::Sphere:
        c.shape = std::make_unique<btSphereShape>(s.radius);
        return true;
    case ShapeType::Capsule:
        c.shape = std::make_unique<btCapsuleShape>(s.radius, std::max(0.0f, s.height - 2 * s.radius));
        return true;
    case ShapeType::Mesh: {
        MeshData& m = *c.mesh;
        if (!m.indices.empty()) {
            m.array = std::make_unique<btTriangleIndexVertexArray>(
                int(m.indices.size() / 3), m.indices.data(), int(3 * sizeof(int)), int(m.vertices.size()),
                &m.vertices[0].x, int(sizeof(Vec3)));
            c.shape = std::make_unique<btBvhTriangleMeshShape>(m.array.get(), true, true);
            return true;
        }
        // Nothing to collide with: an empty compound keeps the handle usable.
        c.shape = std::make_unique<btCompoundShape>(false, 0);
        return false;
    }
    }
    return false;
}

btTransform World::Impl::colliderWorldTransform(const ColliderRecord& c) const {
    if (c.body == kNoSlot) return toBt(c.settings.localPose);
    return originTransform(bodies.items[c.body]) * toBt(c.settings.localPose);
}

void World::Impl::attachCollider(uint32_t i) {
    ColliderRecord& c = colliders.items[i];
    if (c.inWorld || !c.settings.enabled) return;
    if (c.body != kNoSlot && !c.settings.isTrigger) {
        BodyRecord& b = bodies.items[c.body];
        btTransform local =
            btTransform(btQuaternion::getIdentity(), toBt(-b.appliedCentre)) * toBt(c.settings.localPose);
        b.compound->addChildShape(local, c.shape.get());
        c.childIndex = b.compound->getNumChildShapes() - 1;
        b.childCollider.push_back(i);
        b.massDirty = true;
        if (b.rigid->isInWorld()) {
            dynamics.updateSingleAabb(b.rigid.get());
            resetPairs(b.rigid.get());
        }
        b.rigid->activate(true);
    } else {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.object->setWorldTransform(colliderWorldTransform(c));
        c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
        c.object->setFriction(c.settings.friction);
        c.object->setRestitution(c.settings.bounciness);
        c.object->setUserIndex2(int(i));
        int flags = 0;
        if (c.settings.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (c.body != kNoSlot) {
            const BodyRecord& b = bodies.items[c.body];
            c.object->setUserIndex(int(c.body));
            c.object->setUserIndex3(kObjectOnBody | kObjectTrigger |
                                    (b.settings.isKinematic ? 0 : kObjectDynamic));
            c.object->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            c.object->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            c.object->setUserIndex(-1);
            c.object->setUserIndex3(c.settings.isTrigger ? kObjectTrigger : 0);
            c.object->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            // Like Bullet's own static bodies: never refreshed unless moved, touched by active bodies only.
            c.object->forceActivationState(ISLAND_SLEEPING);
        }
        dynamics.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter,
                                    btBroadphaseProxy::AllFilter);
    }
    c.inWorld = true;
}

void World::Impl::wakeDynamicIn(const btVector3& lo, const btVector3& hi) {
    // What the broadphase's box query would find, without walking its trees: only objects of bodies can be
    // dynamic, and a leaf is reported exactly when its own box meets the area. Spinning pickups move every
    // step, so this runs often.
    const btDbvtVolume area = btDbvtVolume::FromMM(lo, hi);
    auto wake = [&](btCollisionObject* o) {
        if (!o || !(o->getUserIndex3() & kObjectDynamic)) return;
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        if (proxy && proxy->leaf && Intersect(proxy->leaf->volume, area)) o->activate(true);
    };
    for (BodyRecord& b : bodies.items) {
        if (!b.alive) continue;
        wake(b.rigid.get());
        for (uint32_t c : b.colliders)
            wake(colliders.items[c].object.get());
    }
}

void World::Impl::fileTurnable(btCollisionObject& object) {
    // A moved static piece is filed with a box that holds its shape at any rotation about its origin:
    // turning in place (a spinning pickup) then leaves the broadphase alone, and the pairs it finds are
    // still tested shape against shape. Bullet pads every box by the contact threshold; so do we.
    btVector3 centre;
    btScalar radius = 0;
    object.getCollisionShape()->getBoundingSphere(centre, radius);
    const btScalar reach = centre.length() + radius + gContactBreakingThreshold;
    const btVector3 origin = object.getWorldTransform().getOrigin();
    const btVector3 lo = origin - btVector3(reach, reach, reach),
                    hi = origin + btVector3(reach, reach, reach);
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (!proxy) return;
    if (proxy->m_aabbMin == lo && proxy->m_aabbMax == hi) return;
    dynamics.getBroadphase()->setAabb(proxy, lo, hi, dynamics.getDispatcher());
}

void World::Impl::detachCollider(uint32_t i) {
    ColliderRecord& c = colliders.items[i];
    if (!c.inWorld) return;
    if (c.childIndex >= 0) {
        BodyRecord& b = bodies.items[c.body];
        int k = c.childIndex;
        // Bullet moves the last child into the freed index.
        b.compound->removeChildShapeByIndex(k);
        b.childCollider[size_t(k)] = b.childCollider.back();
        b.childCollider.pop_back();
        if (size_t(k) < b.childCollider.size()) colliders.items[b.childCollider[size_t(k)]].childIndex = k;
        c.childIndex = -1;
        b.massDirty = true;
        if (b.rigid->isInWorld()) {
            dynamics.updateSingleAabb(b.rigid.get());
            resetPairs(b.rigid.get());
        }
        b.rigid->activate(true);
    } else if (c.object) {
        dynamics.removeCollisionObject(c.object.get());
        c.object.reset();
    }
    c.inWorld = false;
}

void World::Impl::syncBodyTriggers(const BodyRecord& b) {
    btTransform origin;
    bool haveOrigin = false;
    for (uint32_t i : b.colliders) {
        ColliderRecord& c = colliders.items[i];
        if (!c.object || !c.inWorld) continue;
        if (!haveOrigin) origin = originTransform(b), haveOrigin = true;
        c.object->setWorldTransform(origin * toBt(c.settings.localPose));
        dynamics.updateSingleAabb(c.object.get());
    }
}

int World::Impl::resolveCollider(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex2() >= 0) return object->getUserIndex2();
    int body = object->getUserIndex();
    if (body < 0 || size_t(body) >= bodies.items.size()) return -1;
    const BodyRecord& b = bodies.items[size_t(body)];
    if (b.childCollider.empty()) return -1;
    // A mesh inside a compound reports its triangle instead of the child: fall back to the first child.
    if (childIndex < 0 || size_t(childIndex) >= b.childCollider.size()) return int(b.childCollider[0]);
    return int(b.childCollider[size_t(childIndex)]);
}

void World::Impl::applyMass(uint32_t i) {
    BodyRecord& b = bodies.items[i];
    const float mass = b.settings.mass;
    float totalVolume = 0;
    Vec3 weighted(0.0f);
    for (uint32_t c : b.childCollider) {
        const ColliderSettings& s = colliders.items[c].settings;
        float v = shapeVolume(s);
        totalVolume += v;
        weighted += v * s.localPose.position;
    }
    Vec3 centre = b.centreSet ? b.wantedCentre : (totalVolume > 0 ? weighted / totalVolume : Vec3(0.0f));

    // Inertia about the centre of mass in body axes: each collider's own tensor turned into body axes plus
    // the parallel-axis term m(|d|²E − d dᵀ). Bullet takes a diagonal, so the products are dropped; for the
    // usual left-right symmetric vehicles they are small.
    glm::mat3 inertia(0.0f);
    if (totalVolume > 0) {
        for (uint32_t c : b.childCollider) {
            const ColliderSettings& s = colliders.items[c].settings;
            float m = mass * shapeVolume(s) / totalVolume;
            if (m <= 0) continue;
            glm::mat3 r = glm::mat3_cast(s.localPose.rotation);
            Vec3 u = unitInertia(s);
            glm::mat3 own(0.0f);
            own[0][0] = u.x, own[1][1] = u.y, own[2][2] = u.z;
            inertia += m * (r * own * glm::transpose(r));
            Vec3 d = s.localPose.position - centre;
            inertia += m * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
        }
    } else {
        inertia = glm::mat3(0.1f * mass); // a half-metre ball's worth, for bodies without solid colliders
    }
    Vec3 diagonal = glm::max(Vec3(inertia[0][0], inertia[1][1], inertia[2][2]), Vec3(1e-6f * mass));

    if (glm::length(centre - b.appliedCentre) > 1e-7f) {
        // Keep the origin where it is: move the Bullet frame (the centre of mass) under it, and give the new
        // centre the velocity the old rigid motion had at that point.
        btTransform origin = originTransform(b);
        const btTransform& interp = b.rigid->getInterpolationWorldTransform();
        btTransform interpOrigin(interp.getBasis(),
                                 interp.getOrigin() - interp.getBasis() * toBt(b.appliedCentre));
        btVector3 shift = origin.getBasis() * toBt(centre - b.appliedCentre);
        if (!b.settings.isKinematic)
            b.rigid->setLinearVelocity(b.rigid->getLinearVelocity() +
                                       b.rigid->getAngularVelocity().cross(shift));
        b.appliedCentre = centre;
        b.rigid->setWorldTransform(centreTransform(b, origin));
        b.rigid->setInterpolationWorldTransform(centreTransform(b, interpOrigin));
        for (size_t k = 0; k < b.childCollider.size(); ++k) {
            const ColliderSettings& s = colliders.items[b.childCollider[k]].settings;
            btTransform local = btTransform(btQuaternion::getIdentity(), toBt(-centre)) * toBt(s.localPose);
            b.compound->updateChildTransform(int(k), local, false);
        }
        b.compound->recalculateLocalAabb();
        if (b.rigid->isInWorld()) {
            dynamics.updateSingleAabb(b.rigid.get());
            resetPairs(b.rigid.get());
        }
    }

    if (b.settings.isKinematic) {
        b.rigid->setMassProps(0, btVector3(0, 0, 0));
        // Mass 0 marks a Bullet body static; ours is kinematic and must stay in the moving list.
        b.rigid->setCollisionFlags(b.rigid->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    } else {
        b.rigid->setMassProps(mass, toBt(diagonal));
        // A frozen rotation is a zero inverse inertia about that body axis: the solver then never turns
        // the body about it, whatever the contacts do.
        btVector3 inv = b.rigid->getInvInertiaDiagLocal();
        uint32_t c = b.settings.constraints;
        if (c & kFreezeRotationX) inv.setX(0);
        if (c & kFreezeRotationY) inv.setY(0);
        if (c & kFreezeRotationZ) inv.setZ(0);
        b.rigid->setInvInertiaDiagLocal(inv);
    }
    b.rigid->updateInertiaTensor();
    uint32_t c = b.settings.constraints;
    b.rigid->setLinearFactor(
        btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    if (!b.childCollider.empty()) {
        const ColliderSettings& first = colliders.items[b.childCollider[0]].settings;
        b.rigid->setFriction(first.friction);
        b.rigid->setRestitution(first.bounciness);
    }
    b.massDirty = false;
}

// --- World: colliders ----------------------------------------------------------------------------------

ColliderHandle World::createCollider(BodyHandle body, const ColliderSettings& settingsIn) {
    uint32_t bodySlot = kNoSlot;
    if (body.isSet()) {
        if (!impl_->bodies.get(body)) {
            log::error(
                "physics: createCollider on a destroyed body; pass an empty handle for a static collider");
            return {};
        }
        bodySlot = body.index;
    }
    uint32_t i = impl_->colliders.allocate();
    ColliderRecord& c = impl_->colliders.items[i];
    c.settings = settingsIn;
    c.settings.meshVertices.clear();
    c.settings.meshIndices.clear();
    sanitise(c.settings);
    c.body = bodySlot;
    if (c.settings.shape == ShapeType::Mesh) {
        c.mesh = std::make_unique<MeshData>();
        c.mesh->vertices = settingsIn.meshVertices;
        size_t dropped = 0;
        const auto& idx = settingsIn.meshIndices;
        const size_t vertexCount = c.mesh->vertices.size();
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            if (idx[t] >= vertexCount || idx[t + 1] >= vertexCount || idx[t + 2] >= vertexCount) {
                ++dropped;
                continue;
            }
            for (int k = 0; k < 3; ++k)
                c.mesh->indices.push_back(int(idx[t + size_t(k)]));
        }
        if (dropped > 0 || idx.size() % 3 != 0)
            log::warningf("physics: mesh collider dropped {} triangles with bad indices",
                          dropped + (idx.size() % 3 ? 1 : 0));
        if (c.mesh->indices.empty())
            log::warning("physics: mesh collider has no triangles; it collides with nothing");
        if (bodySlot != kNoSlot && !impl_->bodies.items[bodySlot].settings.isKinematic)
            log::warning("physics: a mesh collider on a dynamic body adds no mass; make the body kinematic");
    }
    impl_->buildShape(c);
    if (bodySlot != kNoSlot) impl_->bodies.items[bodySlot].colliders.push_back(i);
    impl_->attachCollider(i);
    return impl_->colliderHandle(i);
}

void World::destroyCollider(ColliderHandle h) {
    ColliderRecord* c = impl_->colliders.get(h);
    if (!c) return;
    impl_->detachCollider(h.index);
    if (c->body != kNoSlot) {
        auto& list = impl_->bodies.items[c->body].colliders;
        list.erase(std::remove(list.begin(), list.end(), h.index), list.end());
    }
    impl_->colliders.release(h.index);
}

bool World::alive(ColliderHandle h) const {
    return impl_->colliders.get(h) != nullptr;
}

BodyHandle World::colliderBody(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    return (c && c->body != kNoSlot) ? impl_->bodyHandle(c->body) : BodyHandle{};
}

uint64_t World::userData(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    return c ? c->settings.userData : 0;
}

void World::setUserData(ColliderHandle h, uint64_t data) {
    if (ColliderRecord* c = impl_->colliders.get(h)) c->settings.userData = data;
}

bool World::enabled(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    return c && c->settings.enabled;
}

void World::setEnabled(ColliderHandle h, bool on) {
    ColliderRecord* c = impl_->colliders.get(h);
    if (!c || c->settings.enabled == on) return;
    c->settings.enabled = on;
    if (on)
        impl_->attachCollider(h.index);
    else
        impl_->detachCollider(h.index);
}

bool World::isTrigger(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    return c && c->settings.isTrigger;
}

void World::setTrigger(ColliderHandle h, bool on) {
    ColliderRecord* c = impl_->colliders.get(h);
    if (!c || c->settings.isTrigger == on) return;
    impl_->detachCollider(h.index);
    c->settings.isTrigger = on;
    impl_->attachCollider(h.index);
}

int World::layer(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    return c ? c->settings.layer : 0;
}

void World::setLayer(ColliderHandle h, int layer) {
    ColliderRecord* c = impl_->colliders.get(h);
    if (!c) return;
    if (layer < 0 || layer > 31) {
        log::errorf("physics: layer {} is outside 0..31; layer kept", layer);
        return;
    }
    c->settings.layer = layer;
}

Pose World::localPose(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    return c ? c->settings.localPose : Pose{};
}

void World::setLocalPose(ColliderHandle h, const Pose& p) {
    ColliderRecord* c = impl_->colliders.get(h);
    if (!c) return;
    float len = glm::length(p.rotation);
    if (!std::isfinite(p.position.x + p.position.y + p.position.z) || !(len > 1e-6f)) return;
    c->settings.localPose = Pose{p.position, p.rotation / len};
    if (!c->inWorld) return;
    if (c->childIndex >= 0) {
        BodyRecord& b = impl_->bodies.items[c->body];
        btTransform local =
            btTransform(btQuaternion::getIdentity(), toBt(-b.appliedCentre)) * toBt(c->settings.localPose);
        b.compound->updateChildTransform(c->childIndex, local, true);
        b.massDirty = true;
        if (b.rigid->isInWorld()) impl_->dynamics.updateSingleAabb(b.rigid.get());
        b.rigid->activate(true);
    } else if (c->object) {
        btVector3 oldMin, oldMax, newMin, newMax;
        c->object->getCollisionShape()->getAabb(c->object->getWorldTransform(), oldMin, oldMax);
        c->object->setWorldTransform(impl_->colliderWorldTransform(*c));
        if (c->body == kNoSlot && c->shape && c->shape->isConvex())
            impl_->fileTurnable(*c->object);
        else
            impl_->dynamics.updateSingleAabb(c->object.get());
        if (c->body == kNoSlot) {
            // Static colliders never wake anything by themselves: wake the bodies around the old and the
            // new place, or a sleeping crate would keep standing on a moved plank.
            c->object->getCollisionShape()->getAabb(c->object->getWorldTransform(), newMin, newMax);
            oldMin.setMin(newMin);
            oldMax.setMax(newMax);
            impl_->wakeDynamicIn(oldMin, oldMax);
        }
    }
}

Pose World::worldPose(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    return c ? fromBt(impl_->colliderWorldTransform(*c)) : Pose{};
}

void World::setShapeSize(ColliderHandle h, const Vec3& boxSize, float radius, float height) {
    ColliderRecord* c = impl_->colliders.get(h);
    if (!c || c->settings.shape == ShapeType::Mesh) return;
    bool wasIn = c->inWorld;
    impl_->detachCollider(h.index);
    c->settings.size = boxSize;
    c->settings.radius = radius;
    c->settings.height = height;
    sanitise(c->settings);
    impl_->buildShape(*c);
    if (wasIn) impl_->attachCollider(h.index);
}

} // namespace tg::physics
