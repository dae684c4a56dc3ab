// Ray casts and the world's wheel records.
#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>

namespace tg::physics {

namespace {

// Nearest hit that passes the layer mask, the trigger flag and the ignored body. Compound children are
// told apart by the child index Bullet reports in the shape info.
struct NearestRay : public btCollisionWorld::RayResultCallback {
    const World::Impl& world;
    const RayQuery& query;
    int ignoreBody = -1;
    int collider = -1;
    btVector3 normal{0, 0, 0};

    NearestRay(const World::Impl& w, const RayQuery& q) : world(w), query(q) {
        // Bullet's default sub-simplex cast misses big boxes by centimetres (a ground slab): the wheels
        // would feel it as road noise. The GJK cast is exact to a fraction of a millimetre.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        if (world.bodies.get(q.ignoreBody)) ignoreBody = int(q.ignoreBody.index);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (ignoreBody >= 0 && object->getUserIndex() == ignoreBody) return false;
        if (!query.hitTriggers && (object->getUserIndex3() & kObjectTrigger)) return false;
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = -1;
        if (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1)
            child = r.m_localShapeInfo->m_triangleIndex;
        int c = world.resolveCollider(r.m_collisionObject, child);
        if (c < 0) return m_closestHitFraction;
        const ColliderRecord& record = world.colliders.items[size_t(c)];
        if (!(query.layerMask & layerBit(record.settings.layer))) return m_closestHitFraction;
        if (!query.hitTriggers && record.settings.isTrigger) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

} // namespace

std::optional<RayHit> World::Impl::castRay(const RayQuery& query) const {
    if (query.layerMask == 0 || !(query.maxDistance > 0)) return std::nullopt;
    float len = glm::length(query.direction);
    if (!(len > 1e-9f) || !std::isfinite(len)) {
        log::error("physics: ray cast with a zero direction; give the ray a direction");
        return std::nullopt;
    }
    Vec3 dir = query.direction / len;
    float distance = std::min(query.maxDistance, 1.0e6f);
    btVector3 from = toBt(query.origin), to = toBt(query.origin + dir * distance);
    NearestRay callback(*this, query);
    dynamics.rayTest(from, to, callback);
    if (callback.collider < 0) return std::nullopt;
    const ColliderRecord& c = colliders.items[size_t(callback.collider)];
    RayHit hit;
    hit.distance = callback.m_closestHitFraction * distance;
    hit.point = query.origin + dir * hit.distance;
    btVector3 n = callback.normal;
    hit.normal = n.length2() > 0 ? fromBt(n.normalized()) : -dir;
    hit.collider = colliderHandle(uint32_t(callback.collider));
    hit.body = c.body == kNoSlot ? BodyHandle{} : bodyHandle(c.body);
    hit.userData = c.settings.userData;
    return hit;
}

std::optional<RayHit> World::rayCast(const RayQuery& query) const {
    return impl_->castRay(query);
}

// --- Wheels --------------------------------------------------------------------------------------------

WheelHandle World::createWheel(BodyHandle body, const WheelSettings& settings) {
    BodyRecord* b = impl_->bodies.get(body);
    if (!b) {
        log::error("physics: createWheel needs a live body; create the rigid body first");
        return {};
    }
    uint32_t i = impl_->wheels.allocate();
    WheelRecord& w = impl_->wheels.items[i];
    w.body = body.index;
    w.state.settings = settings;
    w.state.extension = settings.suspensionDistance;
    b->wheels.push_back(i);
    return impl_->wheels.handle<WheelHandle>(i);
}

void World::destroyWheel(WheelHandle h) {
    WheelRecord* w = impl_->wheels.get(h);
    if (!w) return;
    auto& list = impl_->bodies.items[w->body].wheels;
    list.erase(std::remove(list.begin(), list.end(), h.index), list.end());
    impl_->wheels.release(h.index);
}

bool World::alive(WheelHandle h) const {
    return impl_->wheels.get(h) != nullptr;
}

BodyHandle World::wheelBody(WheelHandle h) const {
    const WheelRecord* w = impl_->wheels.get(h);
    return w ? impl_->bodyHandle(w->body) : BodyHandle{};
}

WheelSettings World::wheelSettings(WheelHandle h) const {
    const WheelRecord* w = impl_->wheels.get(h);
    return w ? w->state.settings : WheelSettings{};
}

void World::setWheelSettings(WheelHandle h, const WheelSettings& settings) {
    if (WheelRecord* w = impl_->wheels.get(h)) w->state.settings = settings;
}

bool World::wheelEnabled(WheelHandle h) const {
    const WheelRecord* w = impl_->wheels.get(h);
    return w && w->enabled;
}

void World::setWheelEnabled(WheelHandle h, bool on) {
    WheelRecord* w = impl_->wheels.get(h);
    if (!w || w->enabled == on) return;
    w->enabled = on;
    if (!on) {
        w->state.grounded = false;
        w->state.hit = WheelHit{};
        w->state.bodyImpulse = Vec3(0.0f);
    }
}

float World::motorTorque(WheelHandle h) const {
    const WheelRecord* w = impl_->wheels.get(h);
    return w ? w->state.motorTorque : 0.0f;
}

void World::setMotorTorque(WheelHandle h, float newtonMetres) {
    WheelRecord* w = impl_->wheels.get(h);
    if (!w || !std::isfinite(newtonMetres)) return;
    w->state.motorTorque = newtonMetres;
    if (newtonMetres != 0) impl_->bodies.items[w->body].rigid->activate(true);
}

float World::brakeTorque(WheelHandle h) const {
    const WheelRecord* w = impl_->wheels.get(h);
    return w ? w->state.brakeTorque : 0.0f;
}

void World::setBrakeTorque(WheelHandle h, float newtonMetres) {
    WheelRecord* w = impl_->wheels.get(h);
    if (w && std::isfinite(newtonMetres)) w->state.brakeTorque = std::max(0.0f, newtonMetres);
}

float World::steerAngle(WheelHandle h) const {
    const WheelRecord* w = impl_->wheels.get(h);
    return w ? w->state.steerAngle : 0.0f;
}

void World::setSteerAngle(WheelHandle h, float degrees) {
    WheelRecord* w = impl_->wheels.get(h);
    if (w && std::isfinite(degrees)) w->state.steerAngle = degrees;
}

float World::rpm(WheelHandle h) const {
    const WheelRecord* w = impl_->wheels.get(h);
    return w ? w->state.rpm() : 0.0f;
}

bool World::isGrounded(WheelHandle h) const {
    const WheelRecord* w = impl_->wheels.get(h);
    return w && w->enabled && w->state.grounded;
}

bool World::groundHit(WheelHandle h, WheelHit& hit) const {
    const WheelRecord* w = impl_->wheels.get(h);
    if (!w || !w->enabled || !w->state.grounded) return false;
    hit = w->state.hit;
    return true;
}

Vec3 World::wheelCentre(WheelHandle h) const {
    const WheelRecord* w = impl_->wheels.get(h);
    if (!w) return Vec3(0.0f);
    const BodyRecord& b = impl_->bodies.items[w->body];
    WheelRay ray = wheelRay(w->state, fromBt(impl_->originTransform(b)));
    return ray.origin + ray.direction * w->state.extension;
}

} // namespace tg::physics
