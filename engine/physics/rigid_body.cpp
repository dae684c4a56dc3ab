/*
 * Connects a game object to the physics world: the component's own fields are the lasting copy of
 * the settings, and a handle leads to the live body when there is one. onEnable finds the service,
 * repairs a bad mass and hands the component over; settings() then packs the fields for building a
 * body. Setters store the value first and forward it only if hasBody() says yes, while motion
 * calls such as addForce store no value and do nothing without a body. The constraint codec at the
 * top turns the freeze bits into names and back.
 */
#include "engine/physics/rigid_body.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_service.h"

#include <cmath>

namespace tg {

namespace {

struct ConstraintName {
    const char* name;
    uint32_t bits;
};

// Single bits first: they are what a set is written back as.
constexpr ConstraintName kConstraintNames[] = {
    {"freezePositionX", physics::kFreezePositionX},
    {"freezePositionY", physics::kFreezePositionY},
    {"freezePositionZ", physics::kFreezePositionZ},
    {"freezeRotationX", physics::kFreezeRotationX},
    {"freezeRotationY", physics::kFreezeRotationY},
    {"freezeRotationZ", physics::kFreezeRotationZ},
    {"freezePosition", physics::kFreezePosition},
    {"freezeRotation", physics::kFreezeRotation},
    {"freezeAll", physics::kFreezeAll},
    {"none", physics::kConstraintNone},
};
// Number of leading table entries that hold one bit. toJson stops here, so a new single-bit name
// must go before the combined ones and raise this count.
constexpr size_t kSingleBits = 6;

// Adds the named bits to those already in bits, so list items accumulate and repeats are harmless.
// An unknown name or a non-string returns false and leaves bits as it was.
bool constraintBits(const Json& j, uint32_t& bits) {
    if (!j.is_string()) return false;
    for (const auto& n : kConstraintNames)
        if (j.get<std::string>() == n.name) return (bits |= n.bits), true;
    return false;
}

// Generation in the high 32 bits, index in the low: generation 2, index 5 gives
// 0x0000000200000005. The cast comes before the shift so the generation is not shifted out of a
// narrower type.
uint64_t packId(Component::Id id) {
    return (uint64_t(id.generation) << 32) | id.index;
}

} // namespace

// Combined names are written as their parts: freezePosition comes out as the three position names.
// No bits gives an empty list rather than "none"; fromJson reads both as 0.
Json Codec<RigidbodyConstraints>::toJson(const RigidbodyConstraints& c) {
    Json out = Json::array();
    for (size_t i = 0; i < kSingleBits; ++i)
        if (c.bits & kConstraintNames[i].bits) out.push_back(kConstraintNames[i].name);
    return out;
}

bool Codec<RigidbodyConstraints>::fromJson(const Json& j, RigidbodyConstraints& c, const LoadContext&,
                                           std::string& error) {
    // Collected in a local so that a bad name halfway through a list leaves c unchanged.
    uint32_t bits = 0;
    bool ok = j.is_array() ? true : constraintBits(j, bits);
    // The first bad item makes ok false and the rest are no longer parsed. "none" inside a list
    // adds nothing and does not clear the names before it.
    if (j.is_array())
        for (const Json& item : j)
            ok = ok && constraintBits(item, bits);
    if (!ok) {
        error =
            "expected \"none\" or a list of \"freezePositionX\" … \"freezeRotationZ\", \"freezePosition\", "
            "\"freezeRotation\", \"freezeAll\"";
        return false;
    }
    c.bits = bits;
    return true;
}

// Built once, on the first call. The fields are bound to the members, not to the setters, so a
// mass written this way skips the check in setMass; onEnable makes up for that.
const ClassDesc& RigidBody::describe() {
    static const ClassDesc d = ClassBuilder<RigidBody>("RigidBody")
                                   .field("mass", &RigidBody::mass_)
                                   .field("drag", &RigidBody::drag_)
                                   .field("angularDrag", &RigidBody::angularDrag_)
                                   .field("useGravity", &RigidBody::useGravity_)
                                   .field("isKinematic", &RigidBody::isKinematic_)
                                   .field("constraints", &RigidBody::constraints_)
                                   .field("sleepingAllowed", &RigidBody::sleepingAllowed_)
                                   .field("maxAngularVelocity", &RigidBody::maxAngularVelocity_)
                                   .field("automaticCenterOfMass", &RigidBody::automaticCenterOfMass_)
                                   .field("centerOfMass", &RigidBody::centerOfMass_)
                                   .op("WakeUp", &RigidBody::wakeUp)
                                   .build();
    return d;
}

void RigidBody::onEnable() {
    service_ = PhysicsService::find(runtime());
    if (!service_) {
        log::errorf("RigidBody on {} is not simulated: the runtime has no PhysicsService (add it before the "
                    "scene loads)",
                    gameObject().path());
        return;
    }
    // The negated comparison also catches NaN, which fails any ordering test; isfinite catches
    // infinity. This must come before bodyEnabled, as settings() copies mass_ unchecked.
    if (!(mass_ > 0) || !std::isfinite(mass_)) {
        log::warningf("RigidBody on {}: mass {} is not positive; using 1 kg", gameObject().path(), mass_);
        mass_ = 1.0f;
    }
    service_->bodyEnabled(*this);
}

void RigidBody::onDisable() {
    // service_ is null if onEnable found no service, and then there is nothing to undo. The
    // pointer is kept afterwards, so hasBody() relies on the handle check to tell that a body is
    // gone.
    if (service_) service_->bodyDisabled(*this);
}

physics::World* RigidBody::world() const {
    return service_ ? &service_->world() : nullptr;
}

// The guard for using world() and handle_: a handle can outlive its body, so the world is asked
// whether it is still alive. The service test comes first because world() is null without one.
bool RigidBody::hasBody() const {
    return service_ && service_->world().alive(handle_);
}

// A snapshot of the fields with the object's current pose. The centre of mass is not part of it,
// and userData carries the packed component id, which leads from a body back to its component.
physics::BodySettings RigidBody::settings() const {
    physics::BodySettings s;
    s.pose = {gameObject().position(), gameObject().rotation()};
    s.mass = mass_;
    s.drag = drag_;
    s.angularDrag = angularDrag_;
    s.useGravity = useGravity_;
    s.isKinematic = isKinematic_;
    s.constraints = constraints_.bits;
    s.sleepingAllowed = sleepingAllowed_;
    s.maxAngularSpeed = maxAngularVelocity_;
    s.userData = packId(id());
    return s;
}

void RigidBody::setMass(float kilograms) {
    // Refuses NaN as well as zero and negatives, and keeps the previous mass.
    if (!(kilograms > 0)) {
        log::errorf("RigidBody on {}: mass {} ignored; give a mass above 0 kg", gameObject().path(),
                    kilograms);
        return;
    }
    mass_ = kilograms;
    if (hasBody()) world()->setMass(handle_, kilograms);
}

void RigidBody::setDrag(float perSecond) {
    drag_ = perSecond;
    if (hasBody()) world()->setDrag(handle_, perSecond);
}

void RigidBody::setAngularDrag(float perSecond) {
    angularDrag_ = perSecond;
    if (hasBody()) world()->setAngularDrag(handle_, perSecond);
}

void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    if (hasBody()) world()->setUseGravity(handle_, on);
}

void RigidBody::setKinematic(bool on) {
    isKinematic_ = on;
    // Changing mode drops the mark of a waiting kinematic move, so a move asked for in the old
    // mode does not count in the new one.
    movedByCall_ = false;
    if (hasBody()) world()->setKinematic(handle_, on);
}

void RigidBody::ignoreCollision(const RigidBody& other, bool ignore) {
    if (hasBody() && other.hasBody()) world()->setIgnoreCollision(handle_, other.handle_, ignore);
}

void RigidBody::setConstraints(uint32_t constraintBits) {
    // The mask drops bits that are not freeze flags, so the stored set and the one sent to the
    // world stay equal.
    constraints_.bits = constraintBits & physics::kFreezeAll;
    if (hasBody()) world()->setConstraints(handle_, constraints_.bits);
}

void RigidBody::setSleepingAllowed(bool allowed) {
    sleepingAllowed_ = allowed;
    if (hasBody()) world()->setSleepingAllowed(handle_, allowed);
}

void RigidBody::setMaxAngularVelocity(float radiansPerSecond) {
    maxAngularVelocity_ = radiansPerSecond;
    if (hasBody()) world()->setMaxAngularSpeed(handle_, radiansPerSecond);
}

// Without a body there is no computed centre to read, so automatic mode answers with the local
// origin; a centre set by hand is returned as stored.
Vec3 RigidBody::centerOfMass() const {
    if (hasBody()) return world()->centreOfMass(handle_);
    return automaticCenterOfMass_ ? Vec3(0.0f) : centerOfMass_;
}

void RigidBody::setCenterOfMass(const Vec3& local) {
    // A centre set by hand switches automatic mode off, or the stored value would be ignored while
    // there is no body.
    automaticCenterOfMass_ = false;
    centerOfMass_ = local;
    if (hasBody()) world()->setCentreOfMass(handle_, local);
}

void RigidBody::resetCenterOfMass() {
    automaticCenterOfMass_ = true;
    if (hasBody()) world()->resetCentreOfMass(handle_);
}

Vec3 RigidBody::worldCenterOfMass() const {
    return hasBody() ? world()->worldCentreOfMass(handle_) : gameObject().transformPoint(centerOfMass());
}

Vec3 RigidBody::velocity() const {
    return hasBody() ? world()->velocity(handle_) : Vec3(0.0f);
}

void RigidBody::setVelocity(const Vec3& v) {
    if (hasBody()) world()->setVelocity(handle_, v);
}

Vec3 RigidBody::angularVelocity() const {
    return hasBody() ? world()->angularVelocity(handle_) : Vec3(0.0f);
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    if (hasBody()) world()->setAngularVelocity(handle_, w);
}

float RigidBody::speed() const {
    return hasBody() ? world()->speed(handle_) : 0.0f;
}

Vec3 RigidBody::pointVelocity(const Vec3& worldPoint) const {
    return hasBody() ? world()->pointVelocity(handle_, worldPoint) : Vec3(0.0f);
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    if (hasBody()) world()->addForce(handle_, force, mode);
}

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (hasBody()) world()->addForceAtPosition(handle_, force, worldPoint, mode);
}

void RigidBody::addRelativeForce(const Vec3& localForce, ForceMode mode) {
    if (hasBody()) world()->addRelativeForce(handle_, localForce, mode);
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
    if (hasBody()) world()->addTorque(handle_, torque, mode);
}

void RigidBody::movePosition(const Vec3& position) {
    if (!hasBody()) return;
    world()->movePosition(handle_, position);
    // Marked only for a kinematic body and only after the hasBody() check, so a call that was
    // ignored leaves no waiting move behind.
    if (isKinematic_) movedByCall_ = true;
}

void RigidBody::moveRotation(const Quat& rotation) {
    if (!hasBody()) return;
    world()->moveRotation(handle_, rotation);
    if (isKinematic_) movedByCall_ = true;
}

Vec3 RigidBody::position() const {
    return hasBody() ? world()->pose(handle_).position : gameObject().position();
}

Quat RigidBody::rotation() const {
    return hasBody() ? world()->pose(handle_).rotation : gameObject().rotation();
}

void RigidBody::wakeUp() {
    if (hasBody()) world()->wakeUp(handle_);
}

bool RigidBody::isSleeping() const {
    return hasBody() && world()->isSleeping(handle_);
}

} // namespace tg
