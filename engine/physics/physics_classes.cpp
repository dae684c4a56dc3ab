/*
 * Puts the physics components' class descriptions into the global registry, each taken from that
 * class's own describe(); a component without a line here is not registered by this call.
 */
#include "engine/physics/physics_classes.h"

#include "engine/core/class_desc.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

namespace tg {

void registerPhysicsClasses() {
    auto& r = ClassRegistry::global();
    r.add(RigidBody::describe());
    r.add(BoxCollider::describe());
    r.add(SphereCollider::describe());
    r.add(CapsuleCollider::describe());
    r.add(MeshCollider::describe());
    r.add(WheelCollider::describe());
    r.add(Joint::describe());
}

} // namespace tg
