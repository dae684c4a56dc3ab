#pragma once
// Joint: holds this object's RigidBody to connectedBody at a pivot, as a cone-twist (shoulder, hip, neck)
// or hinge (elbow, knee) joint with limits: a ragdoll's limbs. The joint's rest is how the two bodies
// stood when it was first made (usually the figure's pose as it loads); it is made again at that rest
// whenever either body is made anew (its object hidden and shown). The joined bodies never collide with
// each other.
#include "engine/core/class_desc.h"
#include "engine/physics/physics_world.h"

namespace tg {

class PhysicsService;
class RigidBody;

class Joint : public Component {
public:
    physics::JointType kind = physics::JointType::ConeTwist;
    Ref<RigidBody> connectedBody; // what this limb hangs from
    Vec3 anchor{0.0f};            // pivot in this object's space, m
    Vec3 axis{0, -1, 0};          // along the limb (cone-twist) or across it (hinge), this object's space
    float swingSpan1 = 45;        // degrees, cone-twist: how far the axis may swing one way round
    float swingSpan2 = 45;        // degrees, the other way round
    float twistSpan = 30;         // degrees of twist about the axis, either way
    float lowAngle = -45;         // hinge: degrees from rest, positive turning clockwise seen from +axis
    float highAngle = 45;

    // The world joint; empty until both bodies are in the world.
    physics::JointHandle handle() const { return handle_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static const ClassDesc& describe();

private:
    friend class PhysicsService;
    PhysicsService* service_ = nullptr;
    physics::JointHandle handle_;
    physics::BodyHandle madeA_, madeB_; // the bodies it was made between
    bool listed_ = false;
    bool live_ = false;
    bool restKnown_ = false;
    physics::Pose restA_; // the joint's frame in connectedBody's origin frame, from the first making
};

} // namespace tg

template <> struct tg::EnumNames<tg::physics::JointType> {
    static constexpr const char* names[] = {"coneTwist", "hinge"};
};
