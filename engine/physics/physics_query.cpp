// Ray casts and the world's wheel records.
#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace tg::physics {

namespace {

// Exact ray tests for the primitive shapes, in the shape's frame: Bullet's convex casts are iterative and
// miss or misplace hits on big boxes (a ground slab) by centimetres, which wheels feel as road noise or
// lost contact. A ray that starts inside a shape does not hit it.
bool rayBox(const Vec3& o, const Vec3& d, const Vec3& half, float maxT, float& t, Vec3& n) {
    float enter = -1e30f, exit = 1e30f;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        float a = (-half[i] - o[i]) / d[i], b = (half[i] - o[i]) / d[i];
        float s = -1;
        if (a > b) std::swap(a, b), s = 1;
        if (a > enter) enter = a, axis = i, sign = s;
        exit = std::min(exit, b);
        if (enter > exit) return false;
    }
    if (axis < 0 || enter < 0 || enter > maxT) return false;
    t = enter;
    n = Vec3(0.0f);
    n[axis] = sign;
    return true;
}

bool raySphere(const Vec3& o, const Vec3& d, const Vec3& centre, float r, float maxT, float& t, Vec3& n) {
    Vec3 m = o - centre;
    float b = glm::dot(m, d), c = glm::dot(m, m) - r * r;
    if (c <= 0) return false; // inside
    float disc = b * b - c;
    if (b > 0 || disc < 0) return false;
    float hit = -b - std::sqrt(disc);
    if (hit < 0 || hit > maxT) return false;
    t = hit;
    n = (o + d * hit - centre) / r;
    return true;
}

// Capsule along y: a cylinder of radius r between y = ±h, capped by spheres.
bool rayCapsule(const Vec3& o, const Vec3& d, float r, float h, float maxT, float& t, Vec3& n) {
    float py = std::clamp(o.y, -h, h);
    if (glm::dot(o - Vec3(0, py, 0), o - Vec3(0, py, 0)) <= r * r) return false; // inside
    bool found = false;
    float a = d.x * d.x + d.z * d.z;
    if (a > 1e-12f) {
        float b = o.x * d.x + o.z * d.z, c = o.x * o.x + o.z * o.z - r * r;
        float disc = b * b - a * c;
        if (disc >= 0) {
            float hit = (-b - std::sqrt(disc)) / a;
            float y = o.y + d.y * hit;
            if (hit >= 0 && hit <= maxT && std::fabs(y) <= h) {
                t = hit, found = true;
                n = glm::normalize(Vec3(o.x + d.x * hit, 0, o.z + d.z * hit));
            }
        }
    }
    for (float cap : {-h, h}) {
        float ct;
        Vec3 cn;
        if (raySphere(o, d, Vec3(0, cap, 0), r, found ? t : maxT, ct, cn)) {
            Vec3 p = o + d * ct;
            if ((cap > 0 && p.y >= h) || (cap < 0 && p.y <= -h)) t = ct, n = cn, found = true;
        }
    }
    return found;
}

// Hit distance along the world ray for one collider at world transform xf.
bool rayCollider(const ColliderSettings& s, const btTransform& xf, const Vec3& origin, const Vec3& dir,
                 float maxT, float& t, Vec3& normal) {
    const btMatrix3x3& basis = xf.getBasis();
    Vec3 o = fromBt((toBt(origin) - xf.getOrigin()) * basis); // v·M = Mᵀv: into the shape frame
    Vec3 d = fromBt(toBt(dir) * basis);
    Vec3 n;
    bool hit = false;
    switch (s.shape) {
    case ShapeType::Box:
        hit = rayBox(o, d, s.size * 0.5f, maxT, t, n);
        break;
    case ShapeType::Sphere:
        hit = raySphere(o, d, Vec3(0.0f), s.radius, maxT, t, n);
        break;
    case ShapeType::Capsule:
        hit = rayCapsule(o, d, s.radius, (s.height - 2 * s.radius) * 0.5f, maxT, t, n);
        break;
    case ShapeType::Mesh:
        return false;
    }
    if (hit) normal = fromBt(basis * toBt(n));
    return hit;
}

// Nearest hit that passes the layer mask, the trigger flag and the ignored body. Primitive shapes are
// tested here, exactly, as the broadphase offers them; Bullet's own ray test runs only for meshes.
struct NearestRay : public btCollisionWorld::RayResultCallback {
    const World::Impl& world;
    const RayQuery& query;
    Vec3 origin, dir;
    float length;
    int ignoreBody = -1;
    mutable int collider = -1;
    mutable Vec3 normal{0.0f};

    NearestRay(const World::Impl& w, const RayQuery& q, const Vec3& o, const Vec3& d, float len)
        : world(w), query(q), origin(o), dir(d), length(len) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        if (world.bodies.get(q.ignoreBody)) ignoreBody = int(q.ignoreBody.index);
    }

    bool accepts(const ColliderRecord& c) const {
        if (!(query.layerMask & layerBit(c.settings.layer))) return false;
        if (query.staticOnly && c.body != kNoSlot) return false;
        return query.hitTriggers || !c.settings.isTrigger;
    }

    void offer(int c, float t, const Vec3& n) const {
        float fraction = t / length;
        if (fraction >= m_closestHitFraction) return;
        const_cast<NearestRay*>(this)->m_closestHitFraction = fraction;
        collider = c;
        normal = n;
    }

    void testPrimitive(int c, const btTransform& xf) const {
        const ColliderRecord& record = world.colliders.items[size_t(c)];
        if (!accepts(record)) return;
        float t;
        Vec3 n;
        if (rayCollider(record.settings, xf, origin, dir, m_closestHitFraction * length, t, n))
            offer(c, t, n);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (ignoreBody >= 0 && object->getUserIndex() == ignoreBody) return false;
        if (!query.hitTriggers && (object->getUserIndex3() & kObjectTrigger)) return false;
        if (query.staticOnly && (object->getUserIndex3() & kObjectOnBody)) return false;
        if (int c = object->getUserIndex2(); c >= 0) {
            if (world.colliders.items[size_t(c)].settings.shape == ShapeType::Mesh) return true;
            testPrimitive(c, object->getWorldTransform());
            return false;
        }
        const BodyRecord& b = world.bodies.items[size_t(object->getUserIndex())];
        bool mesh = false;
        for (size_t k = 0; k < b.childCollider.size(); ++k) {
            int c = int(b.childCollider[k]);
            if (world.colliders.items[size_t(c)].settings.shape == ShapeType::Mesh) {
                mesh = true;
                continue;
            }
            testPrimitive(c, object->getWorldTransform() * b.compound->getChildTransform(int(k)));
        }
        return mesh; // Bullet tests the compound's meshes (and reports its primitives again, no nearer)
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = -1;
        if (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1)
            child = r.m_localShapeInfo->m_triangleIndex;
        int c = world.resolveCollider(r.m_collisionObject, child);
        if (c < 0 || !accepts(world.colliders.items[size_t(c)]) || r.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        offer(c, r.m_hitFraction * length, fromBt(n));
        return m_closestHitFraction;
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
    NearestRay callback(*this, query, query.origin, dir, distance);
    dynamics.rayTest(from, to, callback);
    if (callback.collider < 0) return std::nullopt;
    const ColliderRecord& c = colliders.items[size_t(callback.collider)];
    RayHit hit;
    hit.distance = callback.m_closestHitFraction * distance;
    hit.point = query.origin + dir * hit.distance;
    float n = glm::length(callback.normal);
    hit.normal = n > 0 ? callback.normal / n : -dir;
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
    return ray.origin + ray.direction * (ray.lift + w->state.extension);
}

} // namespace tg::physics
