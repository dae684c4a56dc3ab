// The drive model: once per physics step the bike turns the rider's input into wheel torques. The order is
// the step's contract (other parts read the fields in between):
//   speed, body constraints, input, brake lights, automatic gears, reverse handling, wanted rpm,
//   wheel passes (front, rear), engine speed and torque, torque and steer per wheel, engine sound.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "game/bike/bike_control.h"

#include <algorithm>
#include <cmath>

namespace tg::game {

namespace {
constexpr float kSpeedFactor = 2.7f; // body m/s to the speed shown as km/h
constexpr float kRevLimit = 5500;    // above this the limiter drops the engine to kRevDrop
constexpr float kRevDrop = 5200;
// Share of the gap to the wheel's speed × ratio the engine closes per step while the clutch is in: the
// engine is geared to the road, so it follows it within a few steps (a gear change drops it at once to the
// new ratio's speed). The free-revving engine (neutral, or declutched on the hand brake in the low gears)
// spins up and down slowly by itself.
constexpr float kClutchFollow = 0.3f;
constexpr float kFreeRevFollow = 0.05f;
constexpr float kCoastBrake = 3000;      // N·m on both wheels with the throttle released
constexpr float kTopSpeedBrake = 2000;   // N·m on the driven wheel at the speed limit
constexpr float kAirPush = 10000;        // N down, per airborne wheel pass
constexpr float kGroundAngularDrag = 10; // 1/s; keeps the bike from spinning on its wheels
constexpr float kAirAngularDrag = 1;
const Vec3 kAirCentre{0, 0.2f, 0}; // centre of mass in the air: a high one lets the nose drop
} // namespace

bool BikeControl::clutchIn() const {
    return !NeutralGear && !(brake && currentGear <= 1);
}

float BikeControl::engineFollow() const {
    return clutchIn() ? kClutchFollow : kFreeRevFollow;
}

float BikeControl::gearRatio() const {
    const auto& g = bikeSetting.gears;
    if (currentGear < 0 || currentGear >= static_cast<int>(g.size())) return 0;
    return g[static_cast<size_t>(currentGear)];
}

void BikeControl::physicsStep() {
    RigidBody* body = myRigidbody.get();
    if (!body || wheels.size() < 2) return;

    speed = finiteOr(glm::length(body->velocity()) * kSpeedFactor, 0, "speed");
    bodyConstraints(*body);
    readInput();
    accel = finiteOr(accel, 0, "accel");
    steer = finiteOr(steer, 0, "steer");
    brakeLights();
    if (bikeSetting.automaticGear) automaticGears();
    reverseHandling();
    wantedRPM = 0.1f * (5500 * accel) + 0.9f * wantedRPM;

    float driveRPM = 0;
    int driveWheels = 0;
    for (int i = 0; i < 2; ++i)
        wheelPass(i, *body, driveRPM, driveWheels);
    const float newTorque = engine(driveRPM, driveWheels);
    for (WheelComponent& w : wheels)
        torqueAndSteer(w, newTorque);
    keepFinite();
    engineSound();
}

// Content or a bad replay can feed the step a NaN or an infinity (a NaN in the efficiency table, a zero
// slip dividing the grip); none of it may reach the wheels or the body, where it would stay for good, nor
// linger in the state the next step starts from. Each such value falls back to its resting one.
void BikeControl::keepFinite() {
    slip = finiteOr(slip, 1, "slip");
    wantedRPM = finiteOr(wantedRPM, 0, "wantedRPM");
    motorRPM = finiteOr(motorRPM, 0, "motorRPM");
    curTorque = finiteOr(curTorque, 0, "curTorque");
    powerShift = finiteOr(powerShift, 0, "powerShift");
    const float stiffness = finiteOr(bikeSetting.stiffness, 1, "bikeSetting.stiffness");
    for (WheelComponent& w : wheels) {
        WheelCollider* c = w.collider.get();
        if (!c) continue;
        c->motorTorque = finiteOr(c->motorTorque, 0, "motor torque");
        c->brakeTorque = finiteOr(c->brakeTorque, 0, "brake torque");
        c->steerAngle = finiteOr(c->steerAngle, 0, "steer angle");
        c->forwardFriction.stiffness = finiteOr(c->forwardFriction.stiffness, stiffness, "tyre stiffness");
        c->sidewaysFriction.stiffness = finiteOr(c->sidewaysFriction.stiffness, stiffness, "tyre stiffness");
        w.rotation = finiteOr(w.rotation, 0, "wheel rotation");
    }
}

float BikeControl::finiteOr(float v, float fallback, const char* field) {
    if (std::isfinite(v)) return v;
    if (refs_.once(std::string("finite ") + field))
        log::errorf("{}: BikeControl {} was not a finite number; {} used (check the bike's settings)",
                    gameObject().path(), field, fallback);
    return fallback;
}

void BikeControl::bodyConstraints(RigidBody& body) {
    if (crash) {
        body.setConstraints(physics::kConstraintNone);
        body.setCenterOfMass(Vec3(0));
    } else {
        body.setConstraints(physics::kFreezeRotationZ);
        const Vec3& c = bikeSetting.shiftCentre;
        body.setCenterOfMass({finiteOr(c.x, 0, "bikeSetting.shiftCentre"),
                              finiteOr(c.y, 0, "bikeSetting.shiftCentre"),
                              finiteOr(c.z, 0, "bikeSetting.shiftCentre")});
    }
}

// A decision list: the first rule that matches decides, and ShiftUp/ShiftDown still apply their delays.
void BikeControl::automaticGears() {
    const BikeSetting& s = bikeSetting;
    if (currentGear == 1 && accel < 0) {
        if (speed < 1) ShiftDown(); // into the reverse ratio
    } else if (currentGear == 0 && accel > 0) {
        if (speed < 5) ShiftUp();
    } else if (motorRPM > s.shiftUpRPM && accel > 0 && speed > 10 && !brake) {
        ShiftUp();
    } else if (motorRPM < s.shiftDownRPM && currentGear >= 2) {
        ShiftDown();
    }
}

// In gear 0 a backward push of the pedal becomes throttle through the negative ratio, until a forward gear
// is engaged again.
void BikeControl::reverseHandling() {
    if (speed < 1) Backward = true;
    if (currentGear != 0) Backward = false;
    const float reverseRatio = bikeSetting.gears.empty() ? 0.0f : bikeSetting.gears[0];
    if (currentGear == 0 && Backward && speed < -10 * reverseRatio) accel = -accel;
}

void BikeControl::wheelPass(int i, RigidBody& body, float& driveRPM, int& driveWheels) {
    WheelComponent& w = wheels[static_cast<size_t>(i)];
    WheelCollider* c = w.collider.get();
    if (!c) return;
    const BikeSetting& s = bikeSetting;
    const float dt = deltaTime();
    const bool rear = i == 1;

    if (w.drive) {
        if (NeutralGear)
            driveRPM += 2 * s.idleRPM * accel;
        else if (!clutchIn())
            driveRPM += accel * s.idleRPM;
        else
            driveRPM += c->rpm();
        ++driveWheels;
    }

    // A fallen rider's bike tumbles on its plain wheel colliders.
    GameObject* wheelObject = w.wheel.get();
    Collider* plain = wheelObject ? wheelObject->getComponent<Collider>() : nullptr;
    c->setEnabled(!crash);
    if (plain) plain->setEnabled(crash);

    if (!brake && accel >= 0) {
        c->brakeTorque = accel == 0 ? kCoastBrake : 0;
        slip = lerp(slip, 1, 0.02f);
        w_rotate = w.rotation;
    } else if (accel < 0 || rear) {
        if (brake && accel > 0)
            slip = lerp(slip, s.slipBrake, accel * 0.01f); // hand brake with throttle: the rear lets go
        else
            slip = speed > 1 ? lerp(slip, 1, 0.002f) : lerp(slip, 1, 0.02f);
        wantedRPM = 0;
        c->brakeTorque = s.brakePower;
        w.rotation = w_rotate;
    }
    // The hand brake alone leaves the front wheel as it was.

    if (rear) {
        c->forwardFriction.stiffness = s.stiffness / slip;
        c->sidewaysFriction.stiffness = s.stiffness / slip;
    }

    boost(dt);

    w.rotation = wrapDegrees(w.rotation + dt * c->rpm() * 360 / 60);
    if (wheelObject) wheelObject->setLocalRotation(angleAxis(w.rotation, Vec3(1, 0, 0)));

    GameObject* axle = w.axle.get();
    const Vec3 a = axle ? axle->localPosition() : Vec3(0);
    const float travel = bikeWheels.setting.Distance;
    WheelHit hit;
    const bool contact = c->getGroundHit(hit);
    // A wheelie lifts the front wheel for this purpose even while it touches.
    const bool onGround = contact && (rear || Wheelie == 0);
    float axleHeight;
    if (!onGround) {
        grounded = false;
        wheelEffectsOff(i);
        axleHeight = w.startPos.y - travel;
        const WheelCollider* front = wheels[0].collider.get();
        const WheelCollider* back = wheels[1].collider.get();
        if (!(front && front->isGrounded()) && !(back && back->isGrounded())) {
            body.setCenterOfMass(kAirCentre);
            body.setAngularDrag(kAirAngularDrag);
            body.addForce(Vec3(0, -kAirPush, 0));
        }
    } else {
        wheelEffectsOnGround(i, hit);
        const Vec3 wheelAt = wheelObject ? wheelObject->position() : c->wheelCentre();
        const float d = glm::dot(wheelAt - hit.point, gameObject().up());
        axleHeight = std::clamp(a.y - (d - c->radius), w.startPos.y - travel, w.startPos.y + travel);
        body.setAngularDrag(crash ? 0.0f : kGroundAngularDrag);
        grounded = true;
        skidMarksOn(i);
    }
    if (axle) axle->setLocalPosition({a.x, axleHeight, a.z});
}

// Runs in each wheel pass, so twice per step: a full reserve lasts shiftReserve seconds (5: 10 per pass and
// second) and refills at 10 per second.
void BikeControl::boost(float dt) {
    const BikeSetting& s = bikeSetting;
    AudioSource* nitro = bikeSounds.nitro.get();
    if (shift && currentGear >= 2 && speed > 50 && shifmotor) {
        shifting = true;
        if (powerShift == 0) {
            shifmotor = false;
            // A boost pressed from the screen or by a booster ends with the reserve, as the held key's
            // does; left on, it would fire again by itself as soon as the reserve refilled.
            if (controlMode == ControlMode::touch || controlMode == ControlMode::tilt) shift = false;
        }
        const float drain = s.shiftReserve > 0 ? 50 / s.shiftReserve : 10.0f;
        powerShift = moveTowards(powerShift, 0, dt * drain);
        if (nitro) {
            nitro->setVolume(lerp(nitro->volume, soundVolume(), dt * 10));
            if (!nitro->isPlaying()) nitro->Play();
        }
        curTorque = powerShift > 0 ? s.shiftPower : s.bikePower;
        boostEmission_ = lerp(boostEmission_, powerShift > 0 ? 50.0f : 0.0f, dt * 10);
    } else {
        shifting = false;
        if (powerShift > 20) shifmotor = true;
        if (nitro && nitro->volume != 0) {
            nitro->setVolume(moveTowards(nitro->volume, 0, dt * 2));
            if (nitro->volume == 0) nitro->Stop();
        }
        powerShift = moveTowards(powerShift, 100, dt * 5);
        curTorque = s.bikePower;
        boostEmission_ = lerp(boostEmission_, 0, dt * 10);
    }
    boostParticles();
}

float BikeControl::engine(float driveRPM, int driveWheels) {
    if (driveWheels >= 2) driveRPM /= static_cast<float>(driveWheels);
    const float ratio = gearRatio();
    // Smoothing the geared engine as slowly as the free one left it 0.4 s behind the road: at full
    // throttle it read 4800 in first while the wheel turned it at 5550, so the up-shift came late and
    // the drop to the next ratio was lost in the lag.
    const float follow = engineFollow();
    motorRPM = (1 - follow) * motorRPM + follow * std::fabs(driveRPM * ratio);
    if (motorRPM > kRevLimit) motorRPM = kRevDrop; // a drop, not a clamp
    const auto& table = efficiencyTable;
    if (table.empty()) return 0;
    const float bandF = efficiencyTableStep > 0 ? motorRPM / efficiencyTableStep : 0.0f;
    const int last = static_cast<int>(table.size()) - 1;
    // NaN revs (a broken setting) read as the first band rather than an undefined cast.
    const int band = !(bandF > 0) ? 0 : bandF >= static_cast<float>(last) ? last : static_cast<int>(bandF);
    return curTorque * ratio * table[static_cast<size_t>(band)];
}

// The throttle is on/off for torque: its size only sets wantedRPM, which caps the driven wheel's rpm. The
// torque builds up geometrically while held and settles at ten times the new torque.
void BikeControl::torqueAndSteer(WheelComponent& w, float newTorque) {
    WheelCollider* c = w.collider.get();
    if (!c) return;
    const BikeSetting& s = bikeSetting;
    if (w.drive) {
        if (std::fabs(c->rpm()) > std::fabs(wantedRPM)) {
            c->motorTorque = 0;
        } else if (brake || accel == 0 || NeutralGear) {
            c->motorTorque = 0;
        } else if ((speed < s.LimitForwardSpeed && currentGear > 0) ||
                   (speed < s.LimitBackwardSpeed && currentGear == 0)) {
            c->motorTorque = newTorque + 0.9f * c->motorTorque;
        } else {
            c->motorTorque = 0;
            c->brakeTorque = kTopSpeedBrake;
        }
    }
    // Full lock up to speed maxSteerAngle, then less as the speed grows.
    const float divisor = s.maxSteerAngle > 0
                              ? std::clamp(speed / s.maxSteerAngle, 1.0f, std::max(1.0f, s.maxSteerAngle))
                              : 1.0f;
    c->steerAngle = steer * w.maxSteer / divisor;
}

} // namespace tg::game
