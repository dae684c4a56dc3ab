// BikeAnimation: set-up, the per-frame steps (health display, the "level4" crash failure, the rest time,
// the crash probe, the saddle hold and reset, the animator's parameters) and the IK pass.
#include "game/bike/bike_animation.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_service.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

namespace tg::game {

namespace {

constexpr float kProbeLength = 1.0f; // m
constexpr float kCrashSpeed = 50.0f; // shown speed above which a probe hit throws the rider
// Volumes and surfaces the bike rides through or on: lap gates, ramps, camera and signal volumes, slow
// zones and the ground itself.
constexpr std::array<std::string_view, 13> kRideThroughTags = {
    "2ndLap",        "1stLap",       "3rdLap", "6th_Lvl_Lap1", "6th_Lvl_Lap2", "new Ramp", "RampCollider",
    "RampCollider1", "tunnleCamera", "Finish", "signal",       "SlowerSpeed",  "ground"};
constexpr float kFloorNormal = 0.7f; // a hit face tilted less than about 45° is a floor
constexpr float kResetForce = 10000; // N upwards for one step as the bike is stood up
constexpr float kHitCountDelay = 3;  // s before hit_true after a hit

const GameObject& rootOf(const GameObject& o) {
    const GameObject* at = &o;
    while (at->parent())
        at = at->parent();
    return *at;
}

template <typename T> void collect(GameObject& o, std::vector<T*>& out) {
    for (T* c : o.getComponents<T>())
        out.push_back(c);
    for (auto& child : o.children())
        collect(*child, out);
}

} // namespace

void IKPointsClass::describe(RecordBuilder<IKPointsClass>& b) {
    b.field("rightHand", &IKPointsClass::rightHand)
        .field("leftHand", &IKPointsClass::leftHand)
        .field("rightFoot", &IKPointsClass::rightFoot)
        .field("leftFoot", &IKPointsClass::leftFoot);
}

void BikeAnimation::missing(const char* field) {
    if (std::find(reported_.begin(), reported_.end(), field) != reported_.end()) return;
    reported_.emplace_back(field);
    log::warningf("{}: BikeAnimation.{} is not set; that step is skipped", gameObject().path(), field);
}

void BikeAnimation::awake() {
    BikeScript = myBike ? myBike->getComponent<BikeControl>() : nullptr;
    if (!BikeScript) missing("myBike");
    if (player) {
        animator = player->getComponent<Animator>();
        myPosition = player->localPosition();
        myRotation = player->localRotation();
    } else {
        missing("player");
    }
    DisableRagdoll(true);
    bikeRigidbody = myBike ? myBike->getComponent<RigidBody>() : nullptr;
    if (Animator* a = animator.get()) {
        Ref<BikeAnimation> self(this);
        a->setIKHandler([self] {
            if (BikeAnimation* me = self.get()) me->onAnimatorIK();
        });
    }
}

void BikeAnimation::start() {
    // The rider rides from the first physics step: the ragdoll switched on by set-up would otherwise fall
    // for a step before the first frame hands it back to the animator.
    if (timer == 0) DisableRagdoll(false);
}

void BikeAnimation::DisableRagdoll(bool active) {
    GameObject* rider = player.get();
    if (!rider) return;
    if (limbOwner_.get() != rider) {
        // The rider's hierarchy does not change while it rides: found once.
        std::vector<RigidBody*> bodies;
        std::vector<Collider*> colliders;
        collect(*rider, bodies);
        collect(*rider, colliders);
        limbs_.assign(bodies.begin(), bodies.end());
        limbColliders_.assign(colliders.begin(), colliders.end());
        limbOwner_ = rider;
    }
    for (const Ref<RigidBody>& limb : limbs_)
        if (RigidBody* b = limb.get(); b && b->isKinematic() == active) b->setKinematic(!active);
    for (const Ref<Collider>& part : limbColliders_)
        if (Collider* c = part.get()) c->setEnabled(active);
}

void BikeAnimation::startOp() {
    hit_count = 0;
}

void BikeAnimation::hit_true() {
    hit_1 = true;
}

bool BikeAnimation::probe() const {
    const BikeControl* control = BikeScript.get();
    const GameObject* from = eventPoint.get();
    const PhysicsService* physics = PhysicsService::find(runtime());
    if (!control || !from || !physics) return false;
    const Vec3 direction = control->grounded ? from->forward() : from->transformDirection(Vec3(0, -0.25f, 1));
    if (!(control->speed > kCrashSpeed)) return false;
    const Vec3 dir = glm::normalize(direction);
    Vec3 origin = from->position();
    float left = kProbeLength;
    std::optional<RaycastHit> hit;
    // Volumes that lie still on the track (checkpoints, coins, boosters, markers) are ridden through: the
    // ray goes on past them. What moves on a body (traffic, trains) is hit, volume or not.
    for (int passes = 0; passes < 4; ++passes) {
        hit = physics->raycast(origin, dir, left, physics::kAllLayers, true, bikeRigidbody.get());
        if (!hit || !hit->collider->isTrigger()) break;
        // The other racers are volumes moved along their paths, with nothing solid to hit: passed through.
        const bool racer = hit->gameObject->compareTag("enemy") || hit->gameObject->compareTag("MyPlayer");
        if (hit->rigidbody && !racer) break;
        origin = hit->point + dir * 0.02f;
        left -= hit->distance + 0.02f;
        hit.reset();
        if (left <= 0) break;
    }
    if (!hit) return false;
    if (&rootOf(*hit->gameObject) == &rootOf(gameObject())) return false;
    const std::string& tag = hit->gameObject->tag();
    if (std::find(kRideThroughTags.begin(), kRideThroughTags.end(), tag) != kRideThroughTags.end())
        return false;
    // The surfaces the bike rides on (its hitGround tags) are ground too where they face up like a floor;
    // a road's rail or wall shares the road's tag but faces the bike.
    for (const HitGround& surface : control->bikeSetting.hitGround)
        if (surface.tag == tag && hit->normal.y > kFloorNormal) return false;
    return true;
}

void BikeAnimation::countHit() {
    hit_1 = false;
    ++hit_count;
    log::linef("hit_count{}", hit_count);
    invoke("hit_true", kHitCountDelay);
}

void BikeAnimation::crashNow() {
    GameObject* rider = player.get();
    if (!rider) return;
    if (rider->parent()) {
        if (AudioSource* sound = crashSound.get()) sound->Play();
        rider->setParent(nullptr, true);
        countHit();
    }
    DisableRagdoll(true);
    if (RigidBody* body = bikeRigidbody.get()) {
        // Thrown off at the bike's speed, and clear of the bike: the rider starts inside its collider.
        const Vec3 velocity = body->velocity();
        for (const Ref<RigidBody>& limb : limbs_)
            if (RigidBody* b = limb.get()) {
                b->setVelocity(velocity);
                b->ignoreCollision(*body);
            }
    }
    if (Animator* a = animator.get()) a->setEnabled(false);
    if (BikeControl* control = BikeScript.get()) control->crash = true;
    timer = RestTime;
}

void BikeAnimation::putBack() {
    GameObject* rider = player.get();
    BikeControl* control = BikeScript.get();
    if (!rider || !control) return;
    if (Animator* a = animator.get()) a->setEnabled(true);
    DisableRagdoll(false);
    GameObject* saddle = control->bikeSetting.MainBody.get();
    if (!saddle) {
        missing("BikeScript.bikeSetting.MainBody");
        return;
    }
    if (rider->parent() != saddle) rider->setParent(saddle, false);
    rider->setLocalPosition(myPosition);
    rider->setLocalRotation(myRotation);
    if (!control->crash) return;
    if (RigidBody* body = bikeRigidbody.get()) {
        body->addForce(Vec3(0, kResetForce, 0));
        body->moveRotation(quatFromEuler(Vec3(0, gameObject().eulerAngles().y, 0)));
        standOnGround(*body);
    }
    control->crash = false;
}

std::optional<float> BikeAnimation::groundBelow(const Vec3& from) const {
    const PhysicsService* physics = PhysicsService::find(runtime());
    if (!physics) return std::nullopt;
    const std::optional<RaycastHit> hit =
        physics->raycast(from, Vec3(0, -1, 0), 50.0f, physics::kAllLayers, false, bikeRigidbody.get());
    if (!hit) return std::nullopt;
    return hit->point.y;
}

void BikeAnimation::standOnGround(RigidBody& body) {
    // A bike lying on its side has its origin lower than its wheels would hold it: turned upright there it
    // would stand in the ground and spring out of it. Lift it to its riding height, and still its spin.
    body.setAngularVelocity(Vec3(0));
    if (rideHeight_ < 0) return;
    const Vec3 at = body.position();
    if (const std::optional<float> ground = groundBelow(at + Vec3(0, 2, 0))) {
        const float standing = *ground + rideHeight_;
        if (at.y < standing) body.movePosition(Vec3(at.x, standing, at.z));
    }
}

void BikeAnimation::update() {
    const float dt = deltaTime();
    if (hit_count == 1 || hit_count == 2) {
        const bool first = hit_count == 1;
        if (UiImage* bar = Health_bar.get()) bar->setFillAmount(first ? 0.8f : 0.6f);
        if (Text* text = health_value.get()) text->text = first ? "80%" : "60%";
    }
    if (runtime().sceneName() == "level4" && hit_count == 3) {
        log::linef("hit_count{}", hit_count);
        if (GameObject* target = bike.get()) runtime().broadcastMessage(*target, "LevelFailedDueToCrash");
    }
    if (timer != 0) timer = moveTowards(timer, 0, dt);
    if (probe()) crashNow();
    if (timer == 0) putBack();

    Animator* a = animator.get();
    const BikeControl* control = BikeScript.get();
    if (!a || !a->enabled() || !control) return;
    if (control->speed > kCrashSpeed && grounded)
        steer = control->steer;
    else
        steer = moveTowards(steer, 0, dt * 10);
    if (control->grounded) {
        groundedTime = 2;
        grounded = true;
    } else {
        groundedTime = moveTowards(groundedTime, 0, dt * 10);
        if (groundedTime == 0) grounded = false;
    }
    if (rideHeight_ < 0 && control->grounded && !control->crash)
        if (const std::optional<float> ground = groundBelow(control->gameObject().position()))
            rideHeight_ = control->gameObject().position().y - *ground;
    speed = control->currentGear < 1 && control->Backward ? -control->speed : control->speed;
    a->setFloat("speed", speed);
    a->setFloat("right", steer);
    a->setBool("grounded", grounded);
}

void BikeAnimation::onAnimatorIK() {
    Animator* a = animator.get();
    if (!a || !a->enabled()) return;
    auto pin = [a](IKGoal goal, const ObjectRef& point) {
        if (const GameObject* p = point.get()) {
            a->setIKPosition(goal, p->position());
            a->setIKRotation(goal, p->rotation());
        }
    };
    if (!ikActive) {
        a->setIKPositionWeight(IKGoal::RightHand, 0);
        a->setIKRotationWeight(IKGoal::RightHand, 0);
        return;
    }
    for (IKGoal g : {IKGoal::RightHand, IKGoal::LeftHand, IKGoal::RightFoot, IKGoal::LeftFoot}) {
        a->setIKPositionWeight(g, 1);
        a->setIKRotationWeight(g, 1);
    }
    pin(IKGoal::LeftHand, IKPoints.leftHand);
    if (speed <= -1) return; // riding backwards: the other limbs follow the animation
    pin(IKGoal::RightHand, IKPoints.rightHand);
    pin(IKGoal::RightFoot, IKPoints.rightFoot);
    pin(IKGoal::LeftFoot, IKPoints.leftFoot);
}

const ClassDesc& BikeAnimation::describe() {
    using B = BikeAnimation;
    static const ClassDesc d = ClassBuilder<B>("BikeAnimation")
                                   .field("animator", &B::animator)
                                   .field("bike", &B::bike)
                                   .field("ikActive", &B::ikActive)
                                   .field("RestTime", &B::RestTime)
                                   .field("IKPoints", &B::IKPoints)
                                   .field("myBike", &B::myBike)
                                   .field("player", &B::player)
                                   .field("eventPoint", &B::eventPoint)
                                   .field("crashSound", &B::crashSound)
                                   .field("bikeRigidbody", &B::bikeRigidbody)
                                   .field("BikeScript", &B::BikeScript)
                                   .field("myPosition", &B::myPosition)
                                   .field("myRotation", &B::myRotation)
                                   .field("timer", &B::timer)
                                   .field("steer", &B::steer)
                                   .field("speed", &B::speed)
                                   .field("groundedTime", &B::groundedTime)
                                   .field("grounded", &B::grounded)
                                   .field("hit_count", &B::hit_count)
                                   .field("Health_bar", &B::Health_bar)
                                   .field("health_value", &B::health_value)
                                   .field("hit_1", &B::hit_1)
                                   .op("DisableRagdoll", &B::DisableRagdoll)
                                   .op("start", &B::startOp)
                                   .op("hit_true", &B::hit_true)
                                   .classWide("isHit", &B::isHit)
                                   .classWide("instance", &B::instance)
                                   .build();
    return d;
}

} // namespace tg::game
