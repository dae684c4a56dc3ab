/*
 * Lets scene files describe a wheel and links the component to the simulated wheel in the physics
 * world. The codec and the class description turn records into fields, and settings() packs those
 * fields for the world. onEnable looks up the PhysicsService that the other calls go through, so
 * until it has succeeded the queries give their resting answers. Results are read back from the
 * world by handle_; this code only reads handle_ and body_, which PhysicsService can reach as a
 * friend.
 */
#include "engine/physics/wheel_collider.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/rigid_body.h"

namespace tg {

const std::vector<FieldDesc>& Codec<physics::FrictionCurve>::fields() {
    using physics::FrictionCurve;
    // Built on the first call and kept for the life of the program, so the reference handed out
    // stays valid.
    static const std::vector<FieldDesc> list = [] {
        RecordBuilder<FrictionCurve> b;
        b.field("extremumSlip", &FrictionCurve::extremumSlip)
            .field("extremumValue", &FrictionCurve::extremumValue)
            .field("asymptoteSlip", &FrictionCurve::asymptoteSlip)
            .field("asymptoteValue", &FrictionCurve::asymptoteValue)
            .field("stiffness", &FrictionCurve::stiffness);
        // The builder is local and dies here, so its list can be moved out instead of copied.
        return std::move(b.fields());
    }();
    return list;
}

bool Codec<physics::FrictionCurve>::fromJson(const Json& j, physics::FrictionCurve& v, const LoadContext& c,
                                             std::string& e) {
    if (!j.is_object()) return (e = "expected an object of fields"), false;
    std::string field;
    // The right side is put together before e is assigned, so the message already in e survives
    // behind the field's name.
    if (!readFields(fields(), &v, j, c, e, field)) return (e = field + ": " + e), false;
    return true;
}

const ClassDesc& WheelCollider::describe() {
    static const ClassDesc d = ClassBuilder<WheelCollider>("WheelCollider")
                                   .field("center", &WheelCollider::center)
                                   .field("radius", &WheelCollider::radius)
                                   .field("mass", &WheelCollider::mass)
                                   .field("spinInertia", &WheelCollider::spinInertia)
                                   .field("suspensionDistance", &WheelCollider::suspensionDistance)
                                   .field("spring", &WheelCollider::spring)
                                   .field("damper", &WheelCollider::damper)
                                   .field("targetPosition", &WheelCollider::targetPosition)
                                   .field("forwardFriction", &WheelCollider::forwardFriction)
                                   .field("sidewaysFriction", &WheelCollider::sidewaysFriction)
                                   .field("motorTorque", &WheelCollider::motorTorque)
                                   .field("brakeTorque", &WheelCollider::brakeTorque)
                                   .field("steerAngle", &WheelCollider::steerAngle)
                                   .field("antiLock", &WheelCollider::antiLock)
                                   .build();
    return d;
}

// Without a service the component stays in place but inert: service_ is null, and every later use
// of it checks for that.
void WheelCollider::onEnable() {
    service_ = PhysicsService::find(runtime());
    if (!service_) {
        log::errorf("WheelCollider on {} rolls nothing: the runtime has no PhysicsService (add it before the "
                    "scene loads)",
                    gameObject().path());
        return;
    }
    service_->wheelEnabled(*this);
}

void WheelCollider::onDisable() {
    if (service_) service_->wheelDisabled(*this);
}

// service_ is not cleared on disable, so a wheel that was disabled first still reports its
// destruction here.
void WheelCollider::onDestroy() {
    if (service_) service_->wheelDestroyed(*this);
}

// The caller works out the attach point in the body's axes; center is not applied here. Torques
// and steering are left out because they belong to WheelState, not to WheelSettings.
physics::WheelSettings WheelCollider::settings(const Vec3& attachPoint) const {
    physics::WheelSettings s;
    s.localPosition = attachPoint;
    s.radius = radius;
    s.mass = mass;
    s.spinInertia = spinInertia;
    s.suspensionDistance = suspensionDistance;
    s.spring = spring;
    s.damper = damper;
    s.targetPosition = targetPosition;
    s.forwardFriction = forwardFriction;
    s.sidewaysFriction = sidewaysFriction;
    s.layerMask = layerMask;
    s.antiLock = antiLock;
    return s;
}

float WheelCollider::rpm() const {
    return service_ ? service_->world().rpm(handle_) : 0.0f;
}

bool WheelCollider::isGrounded() const {
    return service_ && service_->world().isGrounded(handle_);
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    physics::WheelHit h;
    if (!service_ || !service_->world().groundHit(handle_, h)) return false;
    // The world knows the ground only by its user data, so it has to be turned back into a
    // component. This lookup comes before the first write to hit, which keeps the caller's value
    // untouched on each false return.
    Collider* ground = service_->colliderFromUserData(h.colliderUserData);
    if (!ground) return false;
    hit.point = h.point;
    hit.normal = h.normal;
    hit.forwardDir = h.forwardDir;
    hit.sidewaysDir = h.sidewaysDir;
    hit.force = h.force;
    hit.forwardSlip = h.forwardSlip;
    hit.sidewaysSlip = h.sidewaysSlip;
    hit.collider = ground;
    return true;
}

// With no live wheel in the world this falls back to the attach point, center carried through the
// object's transform, with no suspension travel added.
Vec3 WheelCollider::wheelCentre() const {
    if (service_ && service_->world().alive(handle_)) return service_->world().wheelCentre(handle_);
    return gameObject().transformPoint(center);
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
    position = wheelCentre();
    const Quat base = body_ ? body_->rotation() : gameObject().rotation();
    // Steer is multiplied on the right, so it turns about the body's own up axis even when the
    // body leans; on the left it would turn about the world's.
    rotation = base * angleAxis(steerAngle, Vec3(0, 1, 0));
}

} // namespace tg
