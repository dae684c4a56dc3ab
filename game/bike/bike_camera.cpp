// BikeCamera: the choice of bike, the per-frame placement (crash look-at, chase view with line of sight,
// fixed views), the reset and police-light keys, and the forwarding operations. The gauges are in
// bike_gauges.cpp.
#include "game/bike/bike_camera.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_service.h"
#include "engine/prefs/prefs_service.h"
#include "game/hooks.h"
#include "game/progress/owned_bikes.h"
#include "game/progress/progress.h"

#include <algorithm>

namespace tg::game {

namespace {
constexpr float kResetPush = 500000; // N, upward, for one step
constexpr float kResetLockOut = 2;   // s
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
        if (choice >= 1 && choice <= 3) BikerMan = bike->bikeSetting.bikerMan;
    } else {
        missing(target, "a bike with a BikeControl");
    }
}

void BikeCamera::update() {
    GameObject* followed = target.get();
    if (!followed) return;
    const float dt = deltaTime();

    if (GameObject* ref = TargetRef.get()) {
        if (glm::dot(followed->forward(), ref->forward()) < 0) RestBike();
    } else {
        missing(TargetRef);
    }

    bikeScript = followed->getComponent<BikeControl>();
    myRigidbody = followed->getComponent<RigidBody>();

    const InputState* in = developmentKeys ? input() : nullptr;
    if (in && in->getKeyDown("g")) RestBike();
    if (in && in->getKeyDown("r")) runtime().loadScene(runtime().sceneIndex());
    if (in && in->getKeyDown("e")) PoliceLightSwitch();

    if (restTime != 0) restTime = moveTowards(restTime, 0, dt);
    ShowBikeUI();
    if (in && in->getKeyDown("c")) CameraSwitch();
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

void BikeCamera::RestBike() {
    if (restTime != 0) return;
    RigidBody* body = myRigidbody.get();
    if (!body) {
        missing(myRigidbody, "the followed bike's RigidBody");
        return;
    }
    body->addForce(Vec3(0, kResetPush, 0));
    body->moveRotation(quatFromEuler({0, 0, gameObject().eulerAngles().z}));
    restTime = kResetLockOut;
}

void BikeCamera::PoliceLightSwitch() {
    GameObject* followed = target.get();
    if (!followed || !gameHooks().policeLights) return;
    const int next = (PLValue + 1) % 2;
    if (gameHooks().policeLights(*followed, next == 1)) PLValue = next;
}

void BikeCamera::CameraSwitch() {
    ++Switch;
    if (Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;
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
