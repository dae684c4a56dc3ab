// BikeControl's per-frame step: the manual gear keys, the handlebar, the visual lean and wheelie of
// MainBody, and holding the rigid body upright (or exactly upside down); and the collision sound.
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/physics/collider.h"
#include "game/bike/bike_control.h"

#include <algorithm>

namespace tg::game {

void BikeControl::update() {
    const float dt = deltaTime();
    const BikeSetting& s = bikeSetting;

    if (activeControl && !s.automaticGear) {
        if (const InputState* in = input()) {
            if (in->getKeyDown("page up")) ShiftUp();
            if (in->getKeyDown("page down")) ShiftDown();
        }
    }

    steer2 = lerpAngle(steer2, -steer * s.maxSteerAngle, dt * 10);
    MotorRotation =
        lerpAngle(MotorRotation, steer2 * s.maxTurn * std::clamp(speed / 100, 0.0f, 1.0f), dt * 5);

    if (GameObject* handlebar = s.bikeSteer.get()) {
        const WheelCollider* front = wheels.empty() ? nullptr : wheels[0].collider.get();
        const float angle = front ? front->steerAngle : 0.0f;
        handlebar->setLocalRotation(SteerRotation * angleAxis(angle, Vec3(0, 1, 0)));
    }

    GameObject* body = s.MainBody.get();
    if (crash) {
        if (body) body->setLocalRotation(Quat(1, 0, 0, 0));
        Wheelie = 0;
        return;
    }

    // The body's pose, not the transform: after an upright correction the transform only catches up at the
    // next physics step, and frames without one must not correct twice.
    RigidBody* rb = myRigidbody.get();
    const Quat pose = rb ? rb->rotation() : gameObject().rotation();
    const float roll = eulerFromQuat(pose).z; // the bike is a root: world and local roll agree
    flipRotate = roll > 90 && roll < 270 ? 180.0f : 0.0f;

    Wheelie = std::clamp(Wheelie, 0.0f, s.maxWheelie);
    if (shifting)
        Wheelie += s.speedWheelie * dt / (speed / 50);
    else
        Wheelie = moveTowards(Wheelie, 0, 2 * s.speedWheelie * dt * 1.3f);

    deltaRotation1 = quatFromEuler({-Wheelie, 0, flipRotate - roll + MotorRotation});
    deltaRotation2 = quatFromEuler({0, 0, flipRotate - roll});
    if (rb) rb->moveRotation(pose * deltaRotation2);
    if (body)
        body->setLocalRotation(deltaRotation1);
    else
        missing(bikeSetting.MainBody);
}

void BikeControl::onCollisionEnter(const Collision&) {
    if (AudioSource* sound = bikeSounds.lowCrash.get()) sound->Play();
}

} // namespace tg::game
