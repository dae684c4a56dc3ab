#include "engine/physics/physics_service.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

#include <algorithm>

namespace tg {

namespace {

const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

template <typename T> void unlist(std::vector<T*>& list, T& item) {
    auto at = std::find(list.begin(), list.end(), &item);
    if (at == list.end()) return;
    *at = list.back();
    list.pop_back();
}

bool under(const GameObject& object, const GameObject& root) {
    return &object == &root || object.isDescendantOf(root);
}

} // namespace

PhysicsService::PhysicsService(const physics::WorldSettings& settings) : world_(settings) {}

PhysicsService::~PhysicsService() {
    // Components outlive the service only when it is torn down by hand; they must not call into it then.
    for (RigidBody* b : bodies_)
        b->service_ = nullptr, b->handle_ = {};
    for (Collider* c : colliders_)
        c->service_ = nullptr, c->handle_ = {}, c->body_ = nullptr, c->listed_ = false;
    for (WheelCollider* w : wheels_)
        w->service_ = nullptr, w->handle_ = {}, w->body_ = nullptr, w->listed_ = false;
}

PhysicsService* PhysicsService::find(const Runtime& runtime) {
    return runtime.service<PhysicsService>();
}

// --- Records ---------------------------------------------------------------------------------------------

uint64_t PhysicsService::newRecord(const Collider& collider, const RigidBody* body) {
    uint32_t i;
    if (!freeRecords_.empty()) {
        i = freeRecords_.back();
        freeRecords_.pop_back();
    } else {
        i = static_cast<uint32_t>(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[i];
    r.used = true;
    r.retireAfterStep = 0;
    r.collider = collider.id();
    r.object = collider.gameObject().id();
    r.body = body ? body->id() : Component::Id{};
    r.bodyObject = body ? body->gameObject().id() : GameObject::Id{};
    return (uint64_t(r.generation) << 32) | i;
}

const PhysicsService::Record* PhysicsService::record(uint64_t userData) const {
    const uint32_t i = static_cast<uint32_t>(userData & 0xffffffffu);
    const uint32_t generation = static_cast<uint32_t>(userData >> 32);
    if (i >= records_.size() || !records_[i].used || records_[i].generation != generation) return nullptr;
    return &records_[i];
}

void PhysicsService::retire(uint64_t userData) {
    auto* r = const_cast<Record*>(record(userData));
    // Exits of its pairs come with the next step; it goes after that one.
    if (r && r->retireAfterStep == 0) r->retireAfterStep = stepCount_ + 1;
}

void PhysicsService::freeRetired() {
    for (uint32_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (!r.used || r.retireAfterStep == 0 || r.retireAfterStep > stepCount_) continue;
        uint32_t generation = r.generation + 1;
        r = Record{};
        r.generation = generation == 0 ? 1 : generation;
        freeRecords_.push_back(i);
    }
}

Collider* PhysicsService::colliderFromUserData(uint64_t userData) const {
    const Record* r = record(userData);
    return r ? static_cast<Collider*>(componentSlots().get(r->collider)) : nullptr;
}

// --- Placement -------------------------------------------------------------------------------------------

RigidBody* PhysicsService::liveBody(const GameObject& object) const {
    if (bodyByObject_.empty()) return nullptr;
    auto it = bodyByObject_.find(&object);
    return it == bodyByObject_.end() ? nullptr : it->second;
}

PhysicsService::Placement PhysicsService::place(const GameObject& object, const Vec3& center,
                                                const Quat& shapeRotation) const {
    // Local transforms only, up to the body: exact numbers, so an unmoved child never reads as moved.
    Placement p;
    Vec3 point = center;
    Quat turn = shapeRotation;
    Vec3 scale(1.0f);
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (RigidBody* body = liveBody(*o)) {
            const Vec3 bodyScale = o->lossyScale();
            p.body = body;
            p.pose = {bodyScale * point, glm::normalize(turn)};
            p.scale = bodyScale * scale;
            return p;
        }
        point = o->localPosition() + o->localRotation() * (o->localScale() * point);
        turn = o->localRotation() * turn;
        scale = o->localScale() * scale;
    }
    p.pose = {point, glm::normalize(turn)};
    p.scale = scale;
    return p;
}

// --- Bodies ----------------------------------------------------------------------------------------------

void PhysicsService::bodyEnabled(RigidBody& body) {
    GameObject& object = body.gameObject();
    if (RigidBody* other = liveBody(object); other && other != &body) {
        log::errorf("{} has two RigidBody components; remove one (the second one does nothing)",
                    object.path());
        return;
    }
    if (world_.alive(body.handle_)) return;
    body.handle_ = world_.createBody(body.settings());
    if (!body.automaticCenterOfMass_) world_.setCentreOfMass(body.handle_, body.centerOfMass_);
    body.knownPosition_ = object.position();
    body.knownRotation_ = object.rotation();
    body.movedByCall_ = false;
    bodies_.push_back(&body);
    bodyByObject_[&object] = &body;
    // Colliders and wheels below that now belong to this body move onto it.
    for (size_t i = 0; i < colliders_.size(); ++i)
        if (colliders_[i]->live_ && under(colliders_[i]->gameObject(), object)) syncCollider(*colliders_[i]);
    for (size_t i = 0; i < wheels_.size(); ++i)
        if (wheels_[i]->live_ && under(wheels_[i]->gameObject(), object)) attachWheel(*wheels_[i]);
}

void PhysicsService::bodyDisabled(RigidBody& body) {
    auto it = bodyByObject_.find(&body.gameObject());
    if (it == bodyByObject_.end() || it->second != &body) return;
    bodyByObject_.erase(it);
    unlist(bodies_, body);
    world_.destroyBody(body.handle_); // its colliders and wheels go with it
    body.handle_ = {};
    // What still shows finds the next body up, or stands alone.
    std::vector<Collider*> orphans;
    for (Collider* c : colliders_)
        if (c->body_ == &body) orphans.push_back(c);
    for (Collider* c : orphans) {
        retire(c->userData_);
        c->handle_ = {};
        c->body_ = nullptr;
        c->userData_ = 0;
        if (c->live_ && c->gameObject().showing())
            createWorldCollider(*c);
        else
            unlist(colliders_, *c), c->listed_ = false;
    }
    for (WheelCollider* w : wheels_) {
        if (w->body_ != &body) continue;
        w->handle_ = {};
        w->body_ = nullptr;
        if (w->live_ && w->gameObject().showing()) attachWheel(*w);
    }
}

void PhysicsService::syncBodies() {
    for (RigidBody* b : bodies_) {
        const GameObject& o = b->gameObject();
        const Vec3 position = o.position();
        const Quat rotation = o.rotation();
        if (position == b->knownPosition_ && rotation == b->knownRotation_) continue;
        b->knownPosition_ = position;
        b->knownRotation_ = rotation;
        if (!b->isKinematic_) {
            world_.setPose(b->handle_, {position, rotation}); // code moved it: a teleport
        } else if (!b->movedByCall_) {
            world_.movePosition(b->handle_, position);
            world_.moveRotation(b->handle_, rotation);
        }
    }
}

void PhysicsService::writeBack() {
    // Parents first, so a body below another one is written in its parent's new frame.
    byDepth_.clear();
    for (RigidBody* b : bodies_) {
        if (b->isKinematic_ ? !b->movedByCall_ : world_.isSleeping(b->handle_)) continue;
        int depth = 0;
        for (const GameObject* o = b->gameObject().parent(); o; o = o->parent())
            ++depth;
        byDepth_.emplace_back(depth, b);
    }
    std::stable_sort(byDepth_.begin(), byDepth_.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [depth, b] : byDepth_) {
        const physics::Pose pose = world_.pose(b->handle_);
        GameObject& o = b->gameObject();
        o.setPosition(pose.position);
        o.setRotation(pose.rotation);
    }
    for (auto& [depth, b] : byDepth_) {
        b->knownPosition_ = b->gameObject().position();
        b->knownRotation_ = b->gameObject().rotation();
        b->movedByCall_ = false;
    }
}

// --- Colliders -------------------------------------------------------------------------------------------

void PhysicsService::createWorldCollider(Collider& c) {
    if (!c.hasShape()) return;
    const GameObject& object = c.gameObject();
    const Placement p = place(object, c.shapeCenter(), c.shapeRotation());
    physics::ColliderSettings s;
    c.shapeSettings(s, p.scale);
    s.localPose = p.pose;
    s.isTrigger = c.isTrigger_;
    s.layer = object.layer;
    s.friction = c.friction;
    s.bounciness = c.bounciness;
    s.grip = c.grip;
    s.rollingResistance = c.rollingResistance;
    s.userData = newRecord(c, p.body);
    c.handle_ = world_.createCollider(p.body ? p.body->handle_ : physics::BodyHandle{}, s);
    c.userData_ = s.userData;
    c.body_ = p.body;
    c.pushedPose_ = p.pose;
    c.pushedScale_ = p.scale;
    c.pushedLayer_ = object.layer;
    if (!c.listed_) colliders_.push_back(&c), c.listed_ = true;
}

void PhysicsService::dropWorldCollider(Collider& c) {
    world_.destroyCollider(c.handle_);
    retire(c.userData_);
    c.handle_ = {};
    c.body_ = nullptr;
    c.userData_ = 0;
}

void PhysicsService::colliderEnabled(Collider& c) {
    c.live_ = true;
    if (c.listed_ && world_.alive(c.handle_)) {
        world_.setEnabled(c.handle_, true);
        syncCollider(c);
    } else {
        createWorldCollider(c);
    }
}

void PhysicsService::colliderDisabled(Collider& c) {
    c.live_ = false;
    world_.setEnabled(c.handle_, false); // the handle stays: showing again costs no rebuild (a long road)
}

void PhysicsService::colliderDestroyed(Collider& c) {
    c.live_ = false;
    dropWorldCollider(c);
    if (c.listed_) unlist(colliders_, c), c.listed_ = false;
}

void PhysicsService::rebuildCollider(Collider& c) {
    if (c.listed_) dropWorldCollider(c);
    if (c.live_)
        createWorldCollider(c);
    else if (c.listed_)
        unlist(colliders_, c), c.listed_ = false;
}

void PhysicsService::colliderShapeChanged(Collider& c) {
    if (c.live_ && c.listed_) syncCollider(c, true);
}

void PhysicsService::syncCollider(Collider& c, bool shapeChanged) {
    if (!world_.alive(c.handle_)) return rebuildCollider(c);
    const GameObject& object = c.gameObject();
    const Placement p = place(object, c.shapeCenter(), c.shapeRotation());
    if (p.body != c.body_) return rebuildCollider(c);
    if (p.pose.position != c.pushedPose_.position || p.pose.rotation != c.pushedPose_.rotation) {
        world_.setLocalPose(c.handle_, p.pose);
        c.pushedPose_ = p.pose;
    }
    if (shapeChanged || p.scale != c.pushedScale_) {
        c.pushedScale_ = p.scale;
        physics::ColliderSettings s;
        c.shapeSettings(s, p.scale);
        if (s.shape == physics::ShapeType::Mesh) return rebuildCollider(c);
        world_.setShapeSize(c.handle_, s.size, s.radius, s.height);
    }
    if (object.layer != c.pushedLayer_) {
        c.pushedLayer_ = object.layer;
        world_.setLayer(c.handle_, object.layer);
    }
}

// --- Wheels ----------------------------------------------------------------------------------------------

void PhysicsService::wheelEnabled(WheelCollider& w) {
    w.live_ = true;
    if (!w.listed_) wheels_.push_back(&w), w.listed_ = true;
    attachWheel(w);
}

void PhysicsService::wheelDisabled(WheelCollider& w) {
    w.live_ = false;
    world_.setWheelEnabled(w.handle_, false);
}

void PhysicsService::wheelDestroyed(WheelCollider& w) {
    w.live_ = false;
    world_.destroyWheel(w.handle_);
    w.handle_ = {};
    w.body_ = nullptr;
    if (w.listed_) unlist(wheels_, w), w.listed_ = false;
}

void PhysicsService::attachWheel(WheelCollider& w) {
    const Placement p = place(w.gameObject(), w.center, kIdentity);
    if (!(p.body && p.body == w.body_ && world_.alive(w.handle_))) {
        world_.destroyWheel(w.handle_);
        w.handle_ = {};
        w.body_ = p.body;
        if (p.body) w.handle_ = world_.createWheel(p.body->handle_, w.settings(p.pose.position));
    }
    world_.setWheelEnabled(w.handle_, w.live_);
    if (w.live_) syncWheel(w, p);
}

void PhysicsService::syncWheel(WheelCollider& w, const Placement& p) {
    world_.setWheelSettings(w.handle_, w.settings(p.pose.position));
    world_.setMotorTorque(w.handle_, w.motorTorque);
    world_.setBrakeTorque(w.handle_, w.brakeTorque);
    world_.setSteerAngle(w.handle_, w.steerAngle);
}

void PhysicsService::syncWheels() {
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelCollider& w = *wheels_[i];
        if (!w.live_) continue;
        const Placement p = place(w.gameObject(), w.center, kIdentity);
        if (p.body != w.body_ || !world_.alive(w.handle_)) {
            attachWheel(w);
            if (!w.body_ && !w.warnedNoBody_) {
                w.warnedNoBody_ = true;
                log::warningf("WheelCollider on {} has no RigidBody on its object or above; it does nothing "
                              "until one shows",
                              w.gameObject().path());
            }
            continue;
        }
        syncWheel(w, p);
    }
}

// --- Stepping --------------------------------------------------------------------------------------------

void PhysicsService::physicsStep(Runtime&, float stepSeconds) {
    syncBodies();
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider& c = *colliders_[i];
        if (!c.live_) continue;
        // Most colliders are scenery that never moves: what was pushed at the last sync still holds while
        // their object's world matrix is still known (any move above clears it) and the layer is the same.
        const GameObject& object = c.gameObject();
        if (c.syncedUnmoved_ && object.worldMatrixKnown() && object.layer == c.pushedLayer_ &&
            world_.alive(c.handle_))
            continue;
        const physics::Pose before = c.pushedPose_;
        syncCollider(c);
        // Worth remembering only for a standing piece of the world: a part of a body or a spinning pickup
        // moves again next step, and working out its world matrix would only add to its cost.
        c.syncedUnmoved_ = !c.body_ && c.pushedPose_.position == before.position &&
                           c.pushedPose_.rotation == before.rotation;
        if (c.syncedUnmoved_) object.localToWorld();
    }
    syncWheels();
    world_.step(stepSeconds);
    ++stepCount_;
    writeBack();
    deliverEvents();
    freeRetired();
}

// --- Events ----------------------------------------------------------------------------------------------

template <typename Hook> void PhysicsService::deliverTo(const Record& side, Hook&& hook) {
    // Ids first: a receiver may add, hide or destroy components while we go.
    receivers_.clear();
    auto gather = [&](GameObject::Id id) {
        if (GameObject* o = objectSlots().get(id))
            for (const auto& c : o->components())
                receivers_.push_back(c->id());
    };
    gather(side.object);
    if (side.bodyObject.generation != 0 && !(side.bodyObject == side.object)) gather(side.bodyObject);
    for (size_t i = 0; i < receivers_.size(); ++i) {
        Component* c = componentSlots().get(receivers_[i]);
        if (c && c->isActiveAndEnabled()) hook(*c);
    }
}

void PhysicsService::deliverEvents() {
    // Copies: a receiver that moves things must not touch the lists we walk.
    triggerExits_ = world_.triggerExits();
    triggerEnters_ = world_.triggerEnters();
    collisionEnters_ = world_.collisionEnters();
    if (triggerExits_.empty() && triggerEnters_.empty() && collisionEnters_.empty()) return;

    auto trigger = [&](const physics::TriggerEvent& e, bool enter) {
        const Record* a = record(e.triggerUserData);
        const Record* b = record(e.otherUserData);
        if (!a || !b) return;
        const Record sides[2] = {*a, *b}; // records may move while receivers add colliders
        for (int s = 0; s < 2; ++s) {
            const Component::Id otherId = sides[1 - s].collider;
            if (!componentSlots().get(otherId)) continue; // the other side is gone: nothing to name
            deliverTo(sides[s], [&](Component& receiver) {
                auto* other = static_cast<Collider*>(componentSlots().get(otherId));
                if (!other) return;
                if (enter)
                    receiver.onTriggerEnter(*other);
                else
                    receiver.onTriggerExit(*other);
            });
        }
    };
    for (const auto& e : triggerExits_)
        trigger(e, false);
    for (const auto& e : triggerEnters_)
        trigger(e, true);

    for (const auto& e : collisionEnters_) {
        const Record* a = record(e.userDataA);
        const Record* b = record(e.userDataB);
        if (!a || !b) continue;
        const Record sides[2] = {*a, *b};
        for (int s = 0; s < 2; ++s) {
            const Record& self = sides[s];
            const Record& other = sides[1 - s];
            auto* otherCollider = static_cast<Collider*>(componentSlots().get(other.collider));
            if (!otherCollider) continue;
            Collision collision;
            collision.collider = otherCollider;
            collision.thisCollider = static_cast<Collider*>(componentSlots().get(self.collider));
            collision.rigidbody = static_cast<RigidBody*>(componentSlots().get(other.body));
            collision.gameObject = &otherCollider->gameObject();
            collision.normal = s == 0 ? e.normal : -e.normal;
            collision.relativeVelocity = s == 0 ? e.relativeVelocity : -e.relativeVelocity;
            collision.pointCount = e.pointCount;
            collision.points = e.points;
            deliverTo(self, [&](Component& receiver) {
                if (componentSlots().get(other.collider)) receiver.onCollisionEnter(collision);
            });
        }
    }
}

std::optional<RaycastHit> PhysicsService::raycast(const Vec3& origin, const Vec3& direction,
                                                  float maxDistance, physics::LayerMask layerMask,
                                                  bool hitTriggers, const RigidBody* ignore) const {
    physics::RayQuery q;
    q.origin = origin;
    q.direction = direction;
    q.maxDistance = maxDistance;
    q.layerMask = layerMask;
    q.hitTriggers = hitTriggers;
    if (ignore) q.ignoreBody = ignore->handle_;
    const auto hit = world_.rayCast(q);
    if (!hit) return std::nullopt;
    Collider* c = colliderFromUserData(hit->userData);
    if (!c) return std::nullopt;
    return RaycastHit{hit->point, hit->normal, hit->distance, c, c->body_, &c->gameObject()};
}

} // namespace tg
