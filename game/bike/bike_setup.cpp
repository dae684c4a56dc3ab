// BikeControl set-up: the control mode from the menu, the rigid body, and the two wheel colliders made on
// new children of the bike at the visible wheels.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "game/bike/bike_control.h"
#include "game/hooks.h"

#include <algorithm>

namespace tg::game {

void BikeControl::awake() {
    inputService_ = runtime().service<InputService>();
    select_control(gameHooks().menuControlChoice ? gameHooks().menuControlChoice() : 0);
    if (bikeSetting.automaticGear) NeutralGear = false;
    myRigidbody = gameObject().getComponent<RigidBody>();
    if (!myRigidbody) missing(myRigidbody, "a RigidBody on the bike's object");
    if (GameObject* handlebar = bikeSetting.bikeSteer.get()) SteerRotation = handlebar->localRotation();

    const ConnectWheel& connect = bikeWheels.wheels;
    wheels.clear();
    wheels.push_back(SetWheelComponent(connect.wheelFront.get(), connect.AxleFront.get(), false,
                                       bikeSetting.maxSteerAngle, 0));
    wheels.push_back(SetWheelComponent(connect.wheelBack.get(), connect.AxleBack.get(), true, 0, 0));
    for (WheelComponent& w : wheels) {
        WheelCollider* c = w.collider.get();
        if (!c) continue;
        GameObject& o = c->gameObject();
        o.setLocalPosition({0, o.localPosition().y, o.localPosition().z}); // both wheels in the centre plane
        configureWheel(*c);
    }
}

void BikeControl::configureWheel(WheelCollider& c) const {
    const WheelSetting& s = bikeWheels.setting;
    c.suspensionDistance = s.Distance;
    c.spring = bikeSetting.springs;
    c.damper = bikeSetting.dampers;
    c.radius = s.Radius;
    c.mass = s.Weight;
    c.spinInertia = s.SpinInertia;
    c.forwardFriction.asymptoteValue = 0.5f;
    c.forwardFriction.extremumSlip = 0.4f;
    c.forwardFriction.asymptoteSlip = 0.8f;
    c.forwardFriction.stiffness = bikeSetting.stiffness;
    c.sidewaysFriction.asymptoteValue = 0.75f;
    c.sidewaysFriction.extremumSlip = 0.2f;
    c.sidewaysFriction.asymptoteSlip = 0.5f;
    c.sidewaysFriction.stiffness = bikeSetting.stiffness;
    // brakePower (8000 N·m) is far past what a tyre can pass to the road (about 450 N·m at the peak), so
    // plain brakes lock both wheels and the bike slides at the asymptote grip: 7.6 s from 100. The bike's
    // anti-lock holds each wheel at the peak slip instead, roughly halving the stop; the hand brake still
    // lets the rear go through its reduced stiffness.
    c.antiLock = true;
}

WheelComponent BikeControl::SetWheelComponent(GameObject* wheel, GameObject* axle, bool drive, float maxSteer,
                                              float /*pos_y: not used*/) {
    WheelComponent w;
    w.wheel = wheel;
    w.axle = axle;
    w.drive = drive;
    w.maxSteer = maxSteer;
    if (!wheel) {
        missing(drive ? bikeWheels.wheels.wheelBack : bikeWheels.wheels.wheelFront);
        return w;
    }
    GameObject& holder = runtime().createObject(wheel->name() + "WheelCollider", &gameObject());
    holder.setPosition(wheel->position());
    holder.setRotation(gameObject().rotation());
    const Vec3 local = holder.localPosition();
    WheelCollider* c = holder.getComponent<WheelCollider>();
    if (!c) c = &holder.addComponent<WheelCollider>();
    w.collider = c;
    w.pos_y = local.y;
    if (axle)
        w.startPos = axle->localPosition();
    else
        missing(drive ? bikeWheels.wheels.AxleBack : bikeWheels.wheels.AxleFront);
    return w;
}

void BikeControl::startOp() {
    instance = this;
}

void BikeControl::select_control(int control) {
    if (control == 1) {
        controlMode = ControlMode::tilt;
        if (GameObject* t = Touch.get())
            t->setActive(false);
        else
            missing(Touch);
    } else if (control == 2 || control == 3) {
        controlMode = ControlMode::touch;
        if (GameObject* t = Touch.get())
            t->setActive(true);
        else
            missing(Touch);
    }
}

} // namespace tg::game
