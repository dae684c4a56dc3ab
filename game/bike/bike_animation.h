#pragma once
// BikeAnimation: the rider on a bike. Every frame it feeds the rider's animator (speed, lean, airborne),
// probes a short ray ahead of the bike, and when the bike hits something at speed throws the rider off as
// a ragdoll (BikeControl.crash); after RestTime the rider is back in the saddle and the bike upright. Its
// IK handler pins hands and feet to the bars and pegs. Each crash counts a hit, shown by the health bar;
// in "level4" the third one fails the level.
#include "engine/anim/animator.h"
#include "engine/audio/audio_components.h"
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/ui_components.h"
#include "game/bike/bike_control.h"

#include <optional>
#include <string>
#include <vector>

namespace tg::game {

// Targets for hands and feet; each may be empty.
struct IKPointsClass {
    ObjectRef rightHand, leftHand, rightFoot, leftFoot;
    static void describe(RecordBuilder<IKPointsClass>& b);
};

class BikeAnimation : public Component {
public:
    // Declared and not used.
    static inline bool isHit = false;
    static inline Ref<BikeAnimation> instance;

    Ref<Animator> animator; // the rider's, from set-up
    ObjectRef bike;         // hears "LevelFailedDueToCrash" (the player's bike, with the level controller)
    bool ikActive = false;  // pin hands and feet
    float RestTime = 5;     // s the rider lies off the bike after a crash
    IKPointsClass IKPoints;
    ObjectRef myBike;             // carries BikeControl and the rigid body
    ObjectRef player;             // the rider's root: the animator, and the ragdoll below
    ObjectRef eventPoint;         // origin and direction of the crash probe, at the front
    Ref<AudioSource> crashSound;  // played when the rider comes off
    Ref<RigidBody> bikeRigidbody; // from set-up
    Ref<BikeControl> BikeScript;  // from set-up
    Vec3 myPosition{0};           // the rider's local pose in the saddle, from set-up
    Quat myRotation{1, 0, 0, 0};  //
    float timer = 0;              // s before the rider is put back; 0 while riding
    float steer = 0;              // lean given to the animator
    float speed = 0;              // signed speed given to the animator (negative reversing)
    float groundedTime = 0;       // grace before the animator hears of a jump
    bool grounded = true;         // given to the animator
    int hit_count = 0;            // hits taken in this run of the level
    Ref<UiImage> Health_bar;      // fill shows the health
    Ref<Text> health_value;       // "80%", "60%"
    bool hit_1 = false;           // set by hit_true; not read

    // true: the ragdoll takes over (bodies dynamic, colliders on); false: the animator has the rider.
    void DisableRagdoll(bool active);
    void startOp(); // "start": hit_count := 0
    void hit_true();
    // The IK pass; the animator calls it once per evaluation.
    void onAnimatorIK();

    void awake() override;
    void start() override;
    void update() override;

    static const ClassDesc& describe();

private:
    // The crash probe of this frame: true when the ray meets something the bike crashes into.
    bool probe() const;
    void crashNow();
    void putBack();
    void countHit();
    // Height of the ground under a point (rays pass the bike itself and trigger volumes).
    std::optional<float> groundBelow(const Vec3& from) const;
    void standOnGround(RigidBody& body);
    void missing(const char* field);

    ObjectRef limbOwner_; // the rider whose ragdoll parts are listed below
    std::vector<Ref<RigidBody>> limbs_;
    std::vector<Ref<Collider>> limbColliders_;
    float rideHeight_ = -1; // m from the bike's origin down to the ground when standing, once measured
    std::vector<std::string> reported_;
};

} // namespace tg::game
