#pragma once
// The physics components by name for scene files: RigidBody, BoxCollider, SphereCollider, CapsuleCollider,
// MeshCollider, WheelCollider. They need a PhysicsService in the runtime (physics_service.h).
namespace tg {
// Adds them to ClassRegistry::global(); calling it again does nothing.
void registerPhysicsClasses();
} // namespace tg
