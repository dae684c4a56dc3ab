// Joints between bodies on Bullet's cone-twist and hinge constraints, and pairs of bodies that ignore each
// other.
#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

#include <cmath>

namespace tg::physics {

namespace {

// A frame relative to the body's origin, as Bullet wants it: relative to the centre of mass.
btTransform bulletFrame(const Pose& frame, const Vec3& centre) {
    return btTransform(toBt(frame.rotation), toBt(frame.position - centre));
}

float radians(float degrees) {
    return std::isfinite(degrees) ? degrees * kDeg2Rad : 0.0f;
}

void applyFrames(JointRecord& j, const BodyRecord& a, const BodyRecord& b) {
    j.centreA = a.appliedCentre;
    j.centreB = b.appliedCentre;
    const btTransform fa = bulletFrame(j.settings.frameA, a.appliedCentre);
    const btTransform fb = bulletFrame(j.settings.frameB, b.appliedCentre);
    if (j.settings.type == JointType::Hinge) {
        // Bullet turns a hinge about its frames' z: give it frames whose z is our x.
        const btTransform xToZ(btQuaternion(btVector3(0, 1, 0), -SIMD_HALF_PI));
        static_cast<btHingeConstraint*>(j.constraint.get())->setFrames(fa * xToZ, fb * xToZ);
    } else {
        static_cast<btConeTwistConstraint*>(j.constraint.get())->setFrames(fa, fb);
    }
}

} // namespace

JointHandle World::createJoint(const JointSettings& s) {
    Impl& w = *impl_;
    BodyRecord* a = w.bodies.get(s.a);
    BodyRecord* b = w.bodies.get(s.b);
    if (!a || !b || a == b) {
        log::warningf("physics: a joint needs two live, different bodies; none made");
        return {};
    }
    if (a->massDirty) w.applyMass(s.a.index);
    if (b->massDirty) w.applyMass(s.b.index);
    const uint32_t i = w.joints.allocate();
    JointRecord& j = w.joints.items[i];
    j.settings = s;
    const btTransform identity = btTransform::getIdentity();
    if (s.type == JointType::Hinge) {
        auto hinge = std::make_unique<btHingeConstraint>(*a->rigid, *b->rigid, identity, identity);
        hinge->setLimit(radians(s.lowAngle), radians(s.highAngle));
        j.constraint = std::move(hinge);
    } else {
        auto cone = std::make_unique<btConeTwistConstraint>(*a->rigid, *b->rigid, identity, identity);
        cone->setLimit(radians(s.swingSpan1), radians(s.swingSpan2), radians(s.twistSpan));
        j.constraint = std::move(cone);
    }
    applyFrames(j, *a, *b);
    w.dynamics.addConstraint(j.constraint.get(), true);
    return w.joints.handle<JointHandle>(i);
}

void World::destroyJoint(JointHandle h) {
    JointRecord* j = impl_->joints.get(h);
    if (!j) return;
    impl_->dynamics.removeConstraint(j->constraint.get());
    impl_->joints.release(h.index);
}

bool World::alive(JointHandle h) const {
    return impl_->joints.get(h) != nullptr;
}

int World::jointCount() const {
    int n = 0;
    for (const JointRecord& j : impl_->joints.items)
        n += j.alive ? 1 : 0;
    return n;
}

void World::setIgnoreCollision(BodyHandle ha, BodyHandle hb, bool ignore) {
    BodyRecord* a = impl_->bodies.get(ha);
    BodyRecord* b = impl_->bodies.get(hb);
    if (!a || !b || a == b) return;
    if (a->rigid->checkCollideWith(b->rigid.get()) != ignore) return; // already so
    a->rigid->setIgnoreCollisionCheck(b->rigid.get(), ignore);
    b->rigid->setIgnoreCollisionCheck(a->rigid.get(), ignore);
    impl_->resetPairs(a->rigid.get());
}

void World::Impl::destroyJointsOf(uint32_t body) {
    for (uint32_t i = 0; i < joints.items.size(); ++i) {
        JointRecord& j = joints.items[i];
        if (j.alive && (j.settings.a.index == body || j.settings.b.index == body)) {
            dynamics.removeConstraint(j.constraint.get());
            joints.release(i);
        }
    }
}

void World::Impl::refreshJointFrames() {
    for (JointRecord& j : joints.items) {
        if (!j.alive) continue;
        const BodyRecord* a = bodies.get(j.settings.a);
        const BodyRecord* b = bodies.get(j.settings.b);
        if (a && b && (a->appliedCentre != j.centreA || b->appliedCentre != j.centreB))
            applyFrames(j, *a, *b);
    }
}

void World::Impl::removeAllJoints() {
    for (JointRecord& j : joints.items)
        if (j.alive) dynamics.removeConstraint(j.constraint.get());
}

} // namespace tg::physics
