// The rider's input for the three control modes, the lean buttons, and the gear shifts with their delays.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "game/bike/bike_control.h"

namespace tg::game {

namespace {
// A full lean from centre takes ten physics steps; not scaled by time.
constexpr float kSteerStep = 0.1f;
} // namespace

float BikeControl::desktopPedal(float pedal, const InputState* in) const {
    if (!desktopSteering || pedal != 0 || !in) return pedal;
    return in->getAxis("Vertical");
}

void BikeControl::desktopButtons(const InputState* in) {
    if (!desktopSteering || !in) return;
    // Only a change of a key writes, the way the on-screen buttons write on press and release, so a
    // key at rest never cancels a button held on the screen or a booster's boost.
    const bool handBrake = in->getButton("Jump");
    const bool boost = in->getKey("left shift") || in->getKey("right shift");
    if (handBrake != deskHandBrake_) brake = deskHandBrake_ = handBrake;
    if (boost != deskBoost_) shift = deskBoost_ = boost;
}

const InputState* BikeControl::input() const {
    return inputService_ ? &inputService_->state() : nullptr;
}

void BikeControl::readInput() {
    if (!activeControl) {
        steer = 0;
        accel = 0;
        shift = false;
        brake = false;
        return;
    }
    const InputState* in = input();
    const float horizontal = in ? in->getAxis("Horizontal") : 0.0f;
    const float pedal = accelFwd != 0 ? accelFwd : accelBack;
    const bool desk = desktopSteering && horizontal != 0; // the desktop's keys or stick are steering
    switch (controlMode) {
    case ControlMode::simple:
        shift = false;
        accel = 0;
        brake = false;
        if (crash) {
            steer = 0;
            return;
        }
        steer = moveTowards(steer, horizontal, kSteerStep);
        if (!in) return;
        accel = in->getAxis("Vertical");
        brake = in->getButton("Jump");
        shift = in->getKey("left shift") || in->getKey("right shift");
        return;
    case ControlMode::tilt:
        // Brake and boost stay as the on-screen buttons left them.
        accel = desktopPedal(pedal, in);
        desktopButtons(in);
        // A held key or stick steers in place of the tilt: stacking both steps would cap the lean at one
        // step.
        steer = moveTowards(steer, desk ? horizontal : (in ? in->acceleration().x : 0.0f), kSteerStep);
        return;
    case ControlMode::touch:
        accel = desktopPedal(pedal, in);
        desktopButtons(in);
        if (desk) {
            steer = moveTowards(steer, horizontal, kSteerStep); // in place of the lean buttons, as above
        } else if (!leftShiftOrRightShift) {
            steer = moveTowards(steer, 0, kSteerStep);
        } else {
            if (trigger == 1) {
                log::line("Left");
                steer = moveTowards(steer, -1, kSteerStep);
            }
            if (trigger == 2) {
                log::line("right");
                steer = moveTowards(steer, 1, kSteerStep);
            }
        }
        return;
    case ControlMode::none:
        return;
    }
}

void BikeControl::shiftLeftTrue() {
    leftShiftOrRightShift = true;
    trigger = 1;
}
void BikeControl::shiftLeftFalse() {
    leftShiftOrRightShift = false;
}
void BikeControl::shiftRightTrue() {
    leftShiftOrRightShift = true;
    trigger = 2;
}
void BikeControl::shiftRightFalse() {
    leftShiftOrRightShift = false;
}

void BikeControl::ShiftUp() {
    const double now = runtime().levelTime();
    if (now < shiftDelay) return;
    if (currentGear >= static_cast<int>(bikeSetting.gears.size()) - 1) return;
    if (AudioSource* sound = bikeSounds.switchGear.get()) sound->Play();
    if (!bikeSetting.automaticGear && currentGear == 0) {
        // Reverse → neutral → first.
        if (!NeutralGear) {
            NeutralGear = true;
        } else {
            NeutralGear = false;
            currentGear = 1;
        }
    } else {
        ++currentGear;
    }
    shiftTime = 1;
    shiftDelay = static_cast<float>(now + 1);
}

void BikeControl::ShiftDown() {
    const double now = runtime().levelTime();
    if (now < shiftDelay) return;
    if (currentGear < 1 && !NeutralGear) return; // already in reverse
    if (AudioSource* sound = bikeSounds.switchGear.get()) sound->Play();
    if (!bikeSetting.automaticGear) {
        if (currentGear == 0) {
            NeutralGear = false;
        } else if (currentGear == 1) {
            if (!NeutralGear) {
                NeutralGear = true;
                currentGear = 0;
            }
        } else {
            --currentGear;
        }
    } else {
        --currentGear;
    }
    shiftTime = 2;
    shiftDelay = static_cast<float>(now + 0.1);
}

} // namespace tg::game
