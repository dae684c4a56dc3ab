// One fixed step and the events it leaves: integration order, wheels, the trigger pass, and the pair sets
// compared step to step.
#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

#include <algorithm>
#include <cmath>

namespace tg::physics {

namespace {

// A solid contact counts from this separation down (Bullet keeps points a little apart as well).
constexpr float kContactSlop = 0.005f;
// m; a body's path between two steps shorter than this is not swept (a body at rest).
constexpr float kSweepFrom = 0.001f;

glm::mat3 toGlm(const btMatrix3x3& m) {
    glm::mat3 r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[col][row] = m[row][col];
    return r;
}

void clearAccumulators(BodyRecord& b) {
    b.force = b.torque = b.acceleration = b.angularAcceleration = Vec3(0.0f);
    b.impulse = b.angularImpulse = b.velocityChange = b.angularVelocityChange = Vec3(0.0f);
}

} // namespace

void World::Impl::integrateForces(BodyRecord& b, float dt) {
    if (!b.rigid->isActive()) {
        clearAccumulators(b);
        return;
    }
    const float invMass = 1.0f / b.settings.mass;
    Vec3 gravity = b.settings.useGravity ? settings.gravity : Vec3(0.0f);
    Vec3 v = fromBt(b.rigid->getLinearVelocity()) + b.velocityChange + b.impulse * invMass +
             dt * (b.acceleration + b.force * invMass + gravity);
    glm::mat3 invInertia = toGlm(b.rigid->getInvInertiaTensorWorld());
    Vec3 w = fromBt(b.rigid->getAngularVelocity()) + b.angularVelocityChange +
             invInertia * (b.angularImpulse + dt * b.torque) + dt * b.angularAcceleration;
    b.rigid->setLinearVelocity(toBt(v));
    b.rigid->setAngularVelocity(toBt(w));
    clearAccumulators(b);
}

void World::Impl::stepWheels(BodyRecord& b, float dt) {
    wheelScratch.clear();
    groundScratch.clear();
    bool drive = false;
    for (uint32_t w : b.wheels) {
        WheelRecord& r = wheels.items[w];
        if (!r.enabled) continue;
        wheelScratch.push_back(&r.state);
        drive = drive || r.state.motorTorque != 0;
    }
    if (wheelScratch.empty()) return;
    if (!b.rigid->isActive()) {
        if (!drive) return; // a parked vehicle sleeps with its wheels
        b.rigid->activate(true);
    }
    const bool dynamic = !b.settings.isKinematic;
    WheelBody body;
    body.pose = fromBt(originTransform(b));
    body.centreOfMass = fromBt(b.rigid->getCenterOfMassPosition());
    body.linearVelocity = fromBt(b.rigid->getLinearVelocity());
    body.angularVelocity = fromBt(b.rigid->getAngularVelocity());
    body.inverseMass = dynamic ? b.rigid->getInvMass() : 0.0f;
    body.inverseInertia = dynamic ? toGlm(b.rigid->getInvInertiaTensorWorld()) : glm::mat3(0.0f);
    const BodyHandle self = bodyHandle(uint32_t(b.rigid->getUserIndex()));
    for (WheelState* wheel : wheelScratch) {
        WheelRay ray = wheelRay(*wheel, body.pose);
        RayQuery q;
        q.origin = ray.origin;
        q.direction = ray.direction;
        q.maxDistance = ray.length;
        q.layerMask = wheel->settings.layerMask;
        q.hitTriggers = false;
        q.ignoreBody = self;
        WheelGround g;
        if (std::optional<RayHit> hit = castRay(q)) {
            g.hit = true;
            g.distance = hit->distance - ray.lift;
            g.point = hit->point;
            g.normal = hit->normal;
            g.collider = hit->collider;
            g.body = hit->body;
            g.userData = hit->userData;
            if (const ColliderRecord* c = colliders.get(hit->collider)) {
                g.grip = std::max(c->settings.grip, 0.0f);
                g.rollingResistance = std::max(c->settings.rollingResistance, 0.0f);
            }
            if (const BodyRecord* ground = bodies.get(hit->body))
                g.velocity = fromBt(ground->rigid->getVelocityInLocalPoint(
                    toBt(hit->point) - ground->rigid->getCenterOfMassPosition()));
        }
        groundScratch.push_back(g);
    }
    solveWheels(wheelScratch, groundScratch, body, dt);
    if (dynamic) {
        b.rigid->setLinearVelocity(toBt(body.linearVelocity));
        b.rigid->setAngularVelocity(toBt(body.angularVelocity));
    }
    // Newton's third law for wheels standing on dynamic bodies (a crate, a loose plank).
    for (size_t k = 0; k < wheelScratch.size(); ++k) {
        const WheelState& w = *wheelScratch[k];
        BodyRecord* ground = bodies.get(groundScratch[k].body);
        if (!w.grounded || !ground || ground->settings.isKinematic) continue;
        ground->rigid->activate(true);
        ground->rigid->applyImpulse(toBt(-w.bodyImpulse),
                                    toBt(w.hit.point) - ground->rigid->getCenterOfMassPosition());
    }
}

// Thin static ground (a road or terrain mesh has no inside) lets a body through when the body moves
// further in a step than it is thick: the bike landing at 35 m/s moves 0.7 m, its frame is 0.5 m tall, and
// below the road nothing ever stops it again. A move-rotation can do it too: turning an upside-down bike
// upright about its origin sinks its frame into the road. So the centre of a body's bounding box may not
// cross a static surface between the ends of two steps. Where its path meets one, the box is set back
// against the surface, keeping its motion along it, and the speed into the surface goes (a landing that
// does not bounce). Even a slow path is checked: a box already pressed deep into a mesh (the airborne push
// is 7 g) is pushed on through it by Bullet. A teleport starts a new path.
void World::Impl::keepOutOfStatics(BodyRecord& b) {
    if (!b.compound || b.compound->getNumChildShapes() == 0) return;
    btVector3 lo, hi;
    b.compound->getAabb(btTransform::getIdentity(), lo, hi);
    const Vec3 centre = fromBt((lo + hi) * 0.5f), half = fromBt((hi - lo) * 0.5f);
    const btTransform end = b.rigid->getWorldTransform();
    const Vec3 to = fromBt(end * toBt(centre));
    const Vec3 from = b.sweepFrom;
    const bool valid = b.sweepValid;
    b.sweepFrom = to;
    b.sweepValid = std::isfinite(glm::dot(to, to));
    const Vec3 motion = to - from;
    const float length = glm::length(motion);
    if (!valid || !(length > kSweepFrom) || !std::isfinite(length)) return;
    RayQuery q;
    q.origin = from;
    q.direction = motion;
    q.maxDistance = length;
    q.hitTriggers = false;
    q.staticOnly = true;
    const std::optional<RayHit> hit = castRay(q);
    if (!hit) return;
    const Vec3 n = hit->normal;
    // The box's reach along the normal, from its axes at the end of the step.
    const btMatrix3x3& axes = end.getBasis();
    float reach = 0;
    for (int i = 0; i < 3; ++i)
        reach += std::fabs(glm::dot(fromBt(axes.getColumn(i)), n)) * half[i];
    const Vec3 back = n * (glm::dot(hit->point - to, n) + reach);
    btTransform moved = end;
    moved.setOrigin(end.getOrigin() + toBt(back));
    b.rigid->setWorldTransform(moved);
    b.rigid->setInterpolationWorldTransform(moved);
    const Vec3 v = fromBt(b.rigid->getLinearVelocity());
    const float into = glm::dot(v, n);
    if (into < 0) b.rigid->setLinearVelocity(toBt(v - n * into));
    dynamics.updateSingleAabb(b.rigid.get());
    b.sweepFrom = to + back;
}

bool World::Impl::stillTouchable(ColliderHandle h, BodyHandle body) const {
    const ColliderRecord* c = colliders.get(h);
    if (!c || !c->inWorld) return false;
    return c->body == kNoSlot ? !body.isSet() : bodyHandle(c->body) == body;
}

void World::Impl::gatherEvents() {
    touches.clear();
    // The pair of two colliders by slot, ordered lo < hi by handle, without its contact points.
    auto touchOf = [&](int c0, int c1, bool trigger) {
        ColliderHandle h0 = colliderHandle(uint32_t(c0)), h1 = colliderHandle(uint32_t(c1));
        const bool swapped = h1 < h0;
        const ColliderRecord& lo = colliders.items[uint32_t(swapped ? c1 : c0)];
        const ColliderRecord& hi = colliders.items[uint32_t(swapped ? c0 : c1)];
        Touch t;
        t.trigger = trigger;
        t.pair.lo = swapped ? h1 : h0;
        t.pair.hi = swapped ? h0 : h1;
        t.pair.loBody = lo.body == kNoSlot ? BodyHandle{} : bodyHandle(lo.body);
        t.pair.hiBody = hi.body == kNoSlot ? BodyHandle{} : bodyHandle(hi.body);
        t.pair.loData = lo.settings.userData;
        t.pair.hiData = hi.settings.userData;
        t.pair.loTrigger = lo.settings.isTrigger;
        t.pair.hiTrigger = hi.settings.isTrigger;
        return t;
    };
    const int manifolds = dispatcher.getNumManifolds();
    for (int k = 0; k < manifolds; ++k) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(k);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const bool trigger = ((o0->getUserIndex3() | o1->getUserIndex3()) & kObjectTrigger) != 0;
        for (int p = 0; p < count; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (pt.getDistance() > (trigger ? 0.0f : kContactSlop)) continue;
            int c0 = resolveCollider(o0, pt.m_index0), c1 = resolveCollider(o1, pt.m_index1);
            if (c0 < 0 || c1 < 0 || c0 == c1) continue;
            const bool swapped = colliderHandle(uint32_t(c1)) < colliderHandle(uint32_t(c0));
            const ColliderRecord& lo = colliders.items[uint32_t(swapped ? c1 : c0)];
            const ColliderRecord& hi = colliders.items[uint32_t(swapped ? c0 : c1)];
            Touch t = touchOf(c0, c1, trigger);
            if (!trigger) {
                // Bullet's normal points from body1 to body0; ours from hi (b) to lo (a).
                Vec3 n = fromBt(pt.m_normalWorldOnB);
                t.normal = swapped ? -n : n;
                Vec3 onB = fromBt(swapped ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
                t.points[0] = ContactPoint{onB, pt.getDistance()};
                t.pointCount = 1;
                auto pointVelocity = [&](const ColliderRecord& c) {
                    if (c.body == kNoSlot) return Vec3(0.0f);
                    const BodyRecord& b = bodies.items[c.body];
                    Vec3 r = onB - fromBt(b.rigid->getCenterOfMassPosition());
                    return b.solveVelocity + glm::cross(b.solveAngularVelocity, r);
                };
                t.relativeVelocity = pointVelocity(lo) - pointVelocity(hi);
            }
            touches.push_back(t);
        }
    }
    for (const auto& [c0, c1] : dispatcher.meshTouches)
        if (c0 != c1) touches.push_back(touchOf(c0, c1, true));
    std::sort(touches.begin(), touches.end(), [](const Touch& a, const Touch& b) {
        if (a.trigger != b.trigger) return a.trigger < b.trigger;
        return a.pair < b.pair;
    });

    // Merge the points of one pair (several manifolds for compound children, up to four points each).
    nextTriggerPairs.clear();
    nextContactPairs.clear();
    newContacts.clear();
    for (size_t i = 0; i < touches.size();) {
        Touch merged = touches[i];
        size_t j = i + 1;
        for (; j < touches.size() && touches[j].trigger == merged.trigger &&
               touches[j].pair.samePair(merged.pair);
             ++j) {
            if (merged.trigger) continue;
            merged.normal += touches[j].normal;
            if (merged.pointCount < int(merged.points.size()))
                merged.points[size_t(merged.pointCount++)] = touches[j].points[0];
        }
        if (merged.trigger) {
            nextTriggerPairs.push_back(merged.pair);
        } else {
            float len = glm::length(merged.normal);
            merged.normal = len > 1e-6f ? merged.normal / len : Vec3(0, 1, 0);
            nextContactPairs.push_back(merged.pair);
            newContacts.push_back(merged);
        }
        i = j;
    }

    auto lost = [&](const PairRecord& p) {
        return !stillTouchable(p.lo, p.loBody) || !stillTouchable(p.hi, p.hiBody);
    };
    auto triggerEvent = [&](const PairRecord& p, bool isLost) {
        const bool loIsTrigger = p.loTrigger;
        TriggerEvent e;
        e.trigger = loIsTrigger ? p.lo : p.hi;
        e.other = loIsTrigger ? p.hi : p.lo;
        e.triggerBody = loIsTrigger ? p.loBody : p.hiBody;
        e.otherBody = loIsTrigger ? p.hiBody : p.loBody;
        e.triggerUserData = loIsTrigger ? p.loData : p.hiData;
        e.otherUserData = loIsTrigger ? p.hiData : p.loData;
        e.lost = isLost;
        return e;
    };
    auto collisionEvent = [&](const PairRecord& p) {
        CollisionEvent e;
        e.a = p.lo;
        e.b = p.hi;
        e.bodyA = p.loBody;
        e.bodyB = p.hiBody;
        e.userDataA = p.loData;
        e.userDataB = p.hiData;
        return e;
    };

    // Sorted walks: in next only → enter, in the last step's only → exit.
    auto diff = [&](const std::vector<PairRecord>& before, const std::vector<PairRecord>& after, auto onEnter,
                    auto onExit) {
        size_t a = 0, b = 0;
        while (a < before.size() || b < after.size()) {
            if (b == after.size() || (a < before.size() && before[a] < after[b])) {
                onExit(before[a++]);
            } else if (a == before.size() || after[b] < before[a]) {
                onEnter(b++);
            } else {
                ++a, ++b;
            }
        }
    };
    diff(
        triggerPairs, nextTriggerPairs,
        [&](size_t k) { triggerEnters.push_back(triggerEvent(nextTriggerPairs[k], false)); },
        [&](const PairRecord& p) { triggerExits.push_back(triggerEvent(p, lost(p))); });
    diff(
        contactPairs, nextContactPairs,
        [&](size_t k) {
            const Touch& t = newContacts[k];
            CollisionEvent e = collisionEvent(t.pair);
            e.normal = t.normal;
            e.relativeVelocity = t.relativeVelocity;
            e.pointCount = t.pointCount;
            e.points = t.points;
            collisionEnters.push_back(e);
        },
        [&](const PairRecord& p) {
            CollisionEvent e = collisionEvent(p);
            e.lost = lost(p);
            collisionExits.push_back(e);
        });
    triggerPairs.swap(nextTriggerPairs);
    contactPairs.swap(nextContactPairs);
}

// --- World: stepping -----------------------------------------------------------------------------------

void World::step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) {
        log::errorf("physics: step of {} s ignored; step with the fixed time step (0.02)", dt);
        return;
    }
    Impl& w = *impl_;
    w.triggerEnters.clear();
    w.triggerExits.clear();
    w.collisionEnters.clear();
    w.collisionExits.clear();

    auto& bodies = w.bodies.items;
    for (uint32_t i = 0; i < bodies.size(); ++i) {
        BodyRecord& b = bodies[i];
        if (!b.alive) continue;
        if (b.massDirty) w.applyMass(i);
        if (b.settings.isKinematic) {
            // Bullet turns the difference between the last and this transform into the kinematic
            // velocity that dynamic contacts see.
            if (b.hasMoveTarget) {
                b.rigid->setWorldTransform(w.centreTransform(b, b.moveTarget));
                w.dynamics.updateSingleAabb(b.rigid.get());
                b.hasMoveTarget = false;
            }
            clearAccumulators(b);
            continue;
        }
        w.integrateForces(b, dt);
    }
    for (BodyRecord& b : bodies)
        if (b.alive && !b.wheels.empty()) w.stepWheels(b, dt);
    for (BodyRecord& b : bodies) {
        if (!b.alive || b.settings.isKinematic || !b.rigid->isActive()) continue;
        if (!std::isfinite(b.rigid->getLinearVelocity().length2()) ||
            !std::isfinite(b.rigid->getAngularVelocity().length2())) {
            // Bullet cannot take it; stop the body rather than the game.
            log::errorf("physics: body {} reached a non-finite velocity; stopped it (check its forces)",
                        b.rigid->getUserIndex());
            b.rigid->setLinearVelocity(btVector3(0, 0, 0));
            b.rigid->setAngularVelocity(btVector3(0, 0, 0));
        }
        b.rigid->setLinearVelocity(b.rigid->getLinearVelocity() / (1.0f + b.settings.drag * dt));
        b.rigid->setAngularVelocity(b.rigid->getAngularVelocity() / (1.0f + b.settings.angularDrag * dt));
        w.applyConstraintsToVelocity(b);
        b.solveVelocity = fromBt(b.rigid->getLinearVelocity());
        b.solveAngularVelocity = fromBt(b.rigid->getAngularVelocity());
    }

    w.dispatcher.triggerPass = false;
    w.dynamics.stepSimulation(dt, 0, dt);
    for (BodyRecord& b : bodies)
        if (b.alive && !b.settings.isKinematic && b.rigid->isActive()) w.keepOutOfStatics(b);

    // Triggers are tested at the poses the step ended on, so an event and the pose the owner reads agree.
    for (BodyRecord& b : bodies) {
        if (!b.alive) continue;
        if (b.settings.isKinematic) {
            b.solveVelocity = fromBt(b.rigid->getLinearVelocity());
            b.solveAngularVelocity = fromBt(b.rigid->getAngularVelocity());
        }
        w.syncBodyTriggers(b);
    }
    w.dispatcher.triggerPass = true;
    w.dispatcher.meshTouches.clear();
    w.dynamics.performDiscreteCollisionDetection();
    w.dispatcher.triggerPass = false;
    w.gatherEvents();
}

const std::vector<TriggerEvent>& World::triggerEnters() const {
    return impl_->triggerEnters;
}
const std::vector<TriggerEvent>& World::triggerExits() const {
    return impl_->triggerExits;
}
const std::vector<CollisionEvent>& World::collisionEnters() const {
    return impl_->collisionEnters;
}
const std::vector<CollisionEvent>& World::collisionExits() const {
    return impl_->collisionExits;
}

} // namespace tg::physics
