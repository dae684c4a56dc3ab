// BikeCamera: the choice of bike, the per-frame placement (crash look-at, chase view with line of sight,
// fixed views), the reset and police-light keys, and the forwarding operations. The gauges are in
// bike_gauges.cpp.
#include "game/bike/bike_camera.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_service.h"
#include "engine/prefs/prefs_service.h"
#include "game/bike/police_lights.h"
#include "game/hooks.h"
#include "game/progress/owned_bikes.h"
#include "game/progress/progress.h"

#include <algorithm>

namespace tg::game {

namespace {
constexpr float kResetLockOut = 2; // s
// A slide, a U-turn or a hard stop in a bend turns the bike away for a moment; only a bike that stays
// turned away this long is reset.
constexpr float kFacingAwayGrace = 2; // s
constexpr float kOffMapAfter = 1;     // s off the map before it is put back
// A bike that came down from a jump on its tail against a rail, or on its back, stands there with its wheels
// in the air: no throttle or steering gets it back. Tipped this far and all but stopped this long, it is
// stood up again; a jump's tilt in the air comes at speed.
constexpr float kTippedCos = 0.5f;    // up axis more than 60° from the vertical
constexpr float kTippedSpeed = 2;     // m/s
constexpr float kTippedAfter = 2;     // s
constexpr float kBelowTheRoad = 10;   // m under the road's surface counts as off the map
constexpr float kGroundProbe = 500;   // m down the bike looks for the level's ground
constexpr float kStandHeight = 0.85f; // m from the surface up to a bike's origin, a little above its springs
} // namespace

void BikeUIClass::describe(RecordBuilder<BikeUIClass>& b) {
    b.field("tachometerNeedle", &BikeUIClass::tachometerNeedle)
        .field("barShiftGUI", &BikeUIClass::barShiftGUI)
        .field("speedText", &BikeUIClass::speedText)
        .field("GearText", &BikeUIClass::GearText);
}

const ClassDesc& BikeCamera::describe() {
    static const ClassDesc d = ClassBuilder<BikeCamera>("BikeCamera")
                                   .field("Bike1", &BikeCamera::Bike1)
                                   .field("Bike2", &BikeCamera::Bike2)
                                   .field("Bike3", &BikeCamera::Bike3)
                                   .field("pel1", &BikeCamera::pel1)
                                   .field("pelv2", &BikeCamera::pelv2)
                                   .field("pelv3", &BikeCamera::pelv3)
                                   .field("target", &BikeCamera::target)
                                   .field("TargetRef", &BikeCamera::TargetRef)
                                   .field("BikerMan", &BikeCamera::BikerMan)
                                   .field("smooth", &BikeCamera::smooth)
                                   .field("distance", &BikeCamera::distance)
                                   .field("height", &BikeCamera::height)
                                   .field("Angle", &BikeCamera::Angle)
                                   .field("cameraSwitchView", &BikeCamera::cameraSwitchView)
                                   .field("BikeUI", &BikeCamera::BikeUI)
                                   .field("lineOfSightMask", &BikeCamera::lineOfSightMask)
                                   .field("yVelocity", &BikeCamera::yVelocity)
                                   .field("xVelocity", &BikeCamera::xVelocity)
                                   .field("Switch", &BikeCamera::Switch)
                                   .field("gearst", &BikeCamera::gearst)
                                   .field("thisAngle", &BikeCamera::thisAngle)
                                   .field("restTime", &BikeCamera::restTime)
                                   .field("myRigidbody", &BikeCamera::myRigidbody)
                                   .field("bikeScript", &BikeCamera::bikeScript)
                                   .field("PLValue", &BikeCamera::PLValue)
                                   .field("developmentKeys", &BikeCamera::developmentKeys)
                                   .field("PoliceButton", &BikeCamera::PoliceButton)
                                   .field("ViewText", &BikeCamera::ViewText)
                                   .op("BikeAccelForward", &BikeCamera::BikeAccelForward)
                                   .op("BikeAccelBack", &BikeCamera::BikeAccelBack)
                                   .op("BikeSteer", &BikeCamera::BikeSteer)
                                   .op("BikeHandBrake", &BikeCamera::BikeHandBrake)
                                   .op("BikeShift", &BikeCamera::BikeShift)
                                   .op("RestBike", &BikeCamera::RestBike)
                                   .op("PoliceLightSwitch", &BikeCamera::PoliceLightSwitch)
                                   .op("CameraSwitch", &BikeCamera::CameraSwitch)
                                   .op("ShowBikeUI", &BikeCamera::ShowBikeUI)
                                   .classWide("instance", &BikeCamera::instance)
                                   .build();
    return d;
}

const InputState* BikeCamera::input() const {
    const InputService* s = runtime().service<InputService>();
    return s ? &s->state() : nullptr;
}

void BikeCamera::start() {
    instance = this;
    PrefsService* prefs = runtime().service<PrefsService>();
    const int choice = prefs ? chosenBike(prefs->store()) : 0;
    if (choice == 1) target = Bike1;
    if (choice == 2) target = Bike2;
    if (choice == 3) target = Bike3;
    GameObject* followed = target.get();
    if (!followed) {
        if (choice >= 1 && choice <= 3)
            missing(choice == 1 ? Bike1 : choice == 2 ? Bike2 : Bike3, "the saved \"Bike\" choice");
        else
            missing(target);
        return;
    }
    bikeScript = followed->getComponent<BikeControl>();
    myRigidbody = followed->getComponent<RigidBody>();
    if (BikeControl* bike = bikeScript.get()) {
        cameraSwitchView = bike->bikeSetting.cameraSwitchView;
        // A scene that leaves the rider empty (a level run straight from --scene) looks at its bike's own.
        if ((choice >= 1 && choice <= 3) || !BikerMan.get()) BikerMan = bike->bikeSetting.bikerMan;
    } else {
        missing(target, "a bike with a BikeControl");
    }
}

void BikeCamera::update() {
    GameObject* followed = target.get();
    if (!followed) return;
    const float dt = deltaTime();

    bikeScript = followed->getComponent<BikeControl>();
    myRigidbody = followed->getComponent<RigidBody>();
    keepOnTheRoad(*followed, dt);

    // E is the police bike's siren key for every player; the other keys are for development.
    const InputState* keys = input();
    if (keys && keys->getKeyDown("e")) PoliceLightSwitch();
    if (GameObject* button = PoliceButton.get()) {
        const bool police = followed->getComponent<PoliceLights>() != nullptr;
        if (button->activeSelf() != police) button->setActive(police);
    }
    const InputState* in = developmentKeys ? keys : nullptr;
    if (in && in->getKeyDown("g")) RestBike();
    if (in && in->getKeyDown("r")) runtime().loadScene(runtime().sceneIndex());

    if (restTime != 0) restTime = moveTowards(restTime, 0, dt);
    ShowBikeUI();
    if (in && in->getKeyDown("c")) CameraSwitch();
    if (Text* label = ViewText.get()) label->text = nextViewName();
    place(*followed, dt);
}

void BikeCamera::place(GameObject& followed, float dt) {
    GameObject& self = gameObject();
    const BikeControl* bike = bikeScript.get();
    if (bike && bike->crash) {
        if (GameObject* rider = BikerMan.get())
            self.lookAt(rider->position());
        else
            missing(BikerMan);
        return;
    }
    if (Switch == 0) {
        const Vec3 own = self.eulerAngles();
        const Vec3 aim = followed.eulerAngles();
        const float pitch = smoothDampAngle(own.x, aim.x + Angle, xVelocity, smooth, dt);
        const float heading = smoothDampAngle(own.y, aim.y, yVelocity, smooth, dt);
        self.setLocalEulerAngles({pitch, heading, 0});
        const Vec3 direction = self.rotation() * Vec3(0, 0, -1);
        const Vec3 pivot = followed.position() + Vec3(0, height, 0);
        self.setPosition(pivot + direction * AdjustLineOfSight(pivot, direction));
        return;
    }
    const size_t k = static_cast<size_t>(Switch - 1);
    GameObject* view = k < cameraSwitchView.size() ? cameraSwitchView[k].get() : nullptr;
    if (!view) {
        missing(cameraSwitchView);
        return;
    }
    self.setPosition(view->position());
    Quat from = self.rotation(), to = view->rotation();
    if (glm::dot(from, to) < 0) to = -to; // the shorter way round
    self.setRotation(glm::normalize(glm::lerp(from, to, clamp01(dt * 5))));
}

float BikeCamera::AdjustLineOfSight(const Vec3& pivot, const Vec3& direction) const {
    const PhysicsService* physics = PhysicsService::find(runtime());
    if (!physics || lineOfSightMask == 0) return distance;
    const auto hit =
        physics->raycast(pivot, direction, distance, static_cast<physics::LayerMask>(lineOfSightMask),
                         /*hitTriggers=*/false);
    return hit ? hit->distance : distance;
}

// Facing away: from the road's own direction where the bike is (a road may turn further than 90° from the
// start), or from TargetRef's on a level without a road.
void BikeCamera::keepOnTheRoad(GameObject& followed, float dt) {
    const GameHooks& hooks = gameHooks();
    const std::optional<RoadPose> road =
        hooks.roadPoseNear ? hooks.roadPoseNear(runtime(), followed.position()) : std::nullopt;
    std::optional<Vec3> reference;
    if (road)
        reference = road->rotation * Vec3(0, 0, 1);
    else if (GameObject* ref = TargetRef.get())
        reference = ref->forward();
    else
        missing(TargetRef);
    const bool away = reference && glm::dot(followed.forward(), *reference) < 0;
    awayFor_ = away ? awayFor_ + dt : 0.0f;
    if (awayFor_ >= kFacingAwayGrace) {
        awayFor_ = 0;
        RestBike();
    }

    const BikeControl* bike = bikeScript.get();
    const RigidBody* body = myRigidbody.get();
    const bool tipped = body && !(bike && bike->crash) &&
                        glm::dot(followed.up(), Vec3(0, 1, 0)) < kTippedCos &&
                        glm::length(body->velocity()) < kTippedSpeed;
    tippedFor_ = tipped ? tippedFor_ + dt : 0.0f;
    if (tippedFor_ >= kTippedAfter) {
        tippedFor_ = 0;
        RestBike();
    }

    offMapFor_ = offTheMap(followed) ? offMapFor_ + dt : 0.0f;
    if (offMapFor_ >= kOffMapAfter) {
        offMapFor_ = 0;
        if (RigidBody* body = myRigidbody.get()) {
            standOnTheRoad(*body);
            restTime = kResetLockOut;
        }
    }
}

// Far below the road, or with no ground at all under it (ridden off the level's edge). A fallen rider's
// bike is left to the rider's own reset.
bool BikeCamera::offTheMap(const GameObject& followed) const {
    const BikeControl* bike = bikeScript.get();
    if (bike && bike->crash) return false;
    const Vec3 at = followed.position();
    const GameHooks& hooks = gameHooks();
    if (const std::optional<RoadPose> road =
            hooks.roadPoseNear ? hooks.roadPoseNear(runtime(), at) : std::nullopt)
        if (at.y < road->position.y - kBelowTheRoad) return true;
    const PhysicsService* physics = PhysicsService::find(runtime());
    if (!physics) return false;
    return !physics->raycast(at + Vec3(0, 1, 0), Vec3(0, -1, 0), kGroundProbe, physics::kAllLayers,
                             /*hitTriggers=*/false, myRigidbody.get());
}

void BikeCamera::standOnTheRoad(RigidBody& body) {
    GameObject& bike = body.gameObject();
    const GameHooks& hooks = gameHooks();
    if (const std::optional<RoadPose> road =
            hooks.roadPoseNear ? hooks.roadPoseNear(runtime(), bike.position()) : std::nullopt) {
        bike.setPosition(road->position + road->rotation * Vec3(0, kStandHeight, 0));
        bike.setRotation(road->rotation);
    } else {
        bike.setRotation(quatFromEuler({0, bike.eulerAngles().y, 0}));
    }
    body.setVelocity(Vec3(0));
    body.setAngularVelocity(Vec3(0));
}

// No launch: the bike is stood where it is, at rest.
void BikeCamera::RestBike() {
    if (restTime != 0) return;
    RigidBody* body = myRigidbody.get();
    if (!body) {
        missing(myRigidbody, "the followed bike's RigidBody");
        return;
    }
    standOnTheRoad(*body);
    restTime = kResetLockOut;
}

void BikeCamera::PoliceLightSwitch() {
    GameObject* followed = target.get();
    PoliceLights* lights = followed ? followed->getComponent<PoliceLights>() : nullptr;
    if (!lights) return;
    PLValue = (PLValue + 1) % 2;
    lights->activeLight = PLValue == 1;
}

void BikeCamera::CameraSwitch() {
    ++Switch;
    if (Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;
}

std::string BikeCamera::nextViewName() const {
    const size_t next = static_cast<size_t>(Switch);
    if (next >= cameraSwitchView.size()) return "Chase";
    const GameObject* view = cameraSwitchView[next].get();
    return view ? view->name() : "Chase";
}

void BikeCamera::BikeAccelForward(float amount) {
    if (BikeControl* b = bikeScript.get()) b->accelFwd = amount;
}
void BikeCamera::BikeAccelBack(float amount) {
    if (BikeControl* b = bikeScript.get()) b->accelBack = amount;
}
void BikeCamera::BikeSteer(float amount) {
    if (BikeControl* b = bikeScript.get()) b->steerAmount = amount;
}
void BikeCamera::BikeHandBrake(bool HBrakeing) {
    if (BikeControl* b = bikeScript.get()) b->brake = HBrakeing;
}
void BikeCamera::BikeShift(bool Shifting) {
    if (BikeControl* b = bikeScript.get()) b->shift = Shifting;
}

} // namespace tg::game
