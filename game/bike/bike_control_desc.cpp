// The bike's settings records and BikeControl's class description: what scene files may set, what buttons
// may call, and the class-wide lean-button state.
#include "game/bike/bike_control.h"

namespace tg::game {

// Pairs text names with member pointers, so that data can be matched to C++ members by name. Each
// settings record fills the builder it is handed, while BikeControl's describe builds one class
// description and keeps it. The physics step then reads the same members directly, so a value set
// through a name here takes part in the ride with no copying step in this code. A name and its
// member can be changed apart, but a changed name no longer matches data that uses the old one.
void ConnectWheel::describe(RecordBuilder<ConnectWheel>& b) {
    b.field("wheelFront", &ConnectWheel::wheelFront)
        .field("wheelBack", &ConnectWheel::wheelBack)
        .field("AxleFront", &ConnectWheel::AxleFront)
        .field("AxleBack", &ConnectWheel::AxleBack);
}

// Distance is the suspension travel either side of a wheel's startPos.y, and must not be negative,
// since wheelPass uses it for both bounds of a clamp. With startPos.y 0.5 and Distance 0.2 the
// axle stays between 0.3 and 0.7, and hangs at 0.3 when the wheel is off the ground.
void WheelSetting::describe(RecordBuilder<WheelSetting>& b) {
    b.field("Radius", &WheelSetting::Radius)
        .field("Weight", &WheelSetting::Weight)
        .field("Distance", &WheelSetting::Distance)
        .field("SpinInertia", &WheelSetting::SpinInertia);
}

// One setting record serves both wheels: wheelPass reads the same travel for front and rear.
void BikeWheels::describe(RecordBuilder<BikeWheels>& b) {
    b.field("wheels", &BikeWheels::wheels).field("setting", &BikeWheels::setting);
}

// The length of brakeLights matters: brakeLights() records the full mesh colours again only when
// the count changes, so an entry swapped at the same length is still scaled from the earlier
// colour. An entry without a Light is skipped, mesh included.
void BikeLights::describe(RecordBuilder<BikeLights>& b) {
    b.field("brakeLights", &BikeLights::brakeLights);
}

// The three engine layers and nitro may be left empty, as the sound code tests each before use.
// Nitro is started by boost() and stopped once its volume has faded to zero.
void BikeSounds::describe(RecordBuilder<BikeSounds>& b) {
    b.field("IdleEngine", &BikeSounds::IdleEngine)
        .field("LowEngine", &BikeSounds::LowEngine)
        .field("HighEngine", &BikeSounds::HighEngine)
        .field("lowCrash", &BikeSounds::lowCrash)
        .field("nitro", &BikeSounds::nitro)
        .field("switchGear", &BikeSounds::switchGear);
}

// brakeParticlePrefab is copied once per wheel, at first ground contact. Without it
// wheelEffectsOnGround returns at once, so the tyre sound goes as well as the dust. Both shift
// particles get the same emission rate.
void BikeParticles::describe(RecordBuilder<BikeParticles>& b) {
    b.field("brakeParticlePrefab", &BikeParticles::brakeParticlePrefab)
        .field("shiftParticle1", &BikeParticles::shiftParticle1)
        .field("shiftParticle2", &BikeParticles::shiftParticle2);
}

// Here grounded marks a loose surface that throws dust, not wheel contact. Entries are tried in
// order without stopping at a match, so for a repeated tag the last one decides looseness and
// colour. Ground that matches no tag counts as firm.
void HitGround::describe(RecordBuilder<HitGround>& b) {
    b.field("tag", &HitGround::tag)
        .field("grounded", &HitGround::grounded)
        .field("brakeSound", &HitGround::brakeSound)
        .field("groundSound", &HitGround::groundSound)
        .field("brakeColor", &HitGround::brakeColor);
}

// The order of gears is fixed by use: currentGear indexes it directly, entry 0 is reverse and must
// be negative. With -3 there, reverseHandling turns a backward push into throttle only below speed
// 30. An index outside the list gives ratio 0 and so no torque.
void BikeSetting::describe(RecordBuilder<BikeSetting>& b) {
    // shiftUpRPM has to stay below 5500, because the limiter drops higher revs to 5200 and the
    // automatic up-shift would not trigger. The rear tyre's grip is stiffness divided by slip, so
    // a slipBrake of 2 heads towards half grip and 0 must be avoided. maxSteerAngle is compared
    // with speed, not with an angle: at 45, riding at 90 halves the steering lock.
    b.field("showNormalGizmos", &BikeSetting::showNormalGizmos)
        .field("hitGround", &BikeSetting::hitGround)
        .field("bikerMan", &BikeSetting::bikerMan)
        .field("cameraSwitchView", &BikeSetting::cameraSwitchView)
        .field("MainBody", &BikeSetting::MainBody)
        .field("bikeSteer", &BikeSetting::bikeSteer)
        .field("maxWheelie", &BikeSetting::maxWheelie)
        .field("speedWheelie", &BikeSetting::speedWheelie)
        .field("slipBrake", &BikeSetting::slipBrake)
        .field("springs", &BikeSetting::springs)
        .field("dampers", &BikeSetting::dampers)
        .field("bikePower", &BikeSetting::bikePower)
        .field("shiftPower", &BikeSetting::shiftPower)
        .field("brakePower", &BikeSetting::brakePower)
        .field("shiftCentre", &BikeSetting::shiftCentre)
        .field("maxSteerAngle", &BikeSetting::maxSteerAngle)
        .field("maxTurn", &BikeSetting::maxTurn)
        .field("shiftDownRPM", &BikeSetting::shiftDownRPM)
        .field("shiftUpRPM", &BikeSetting::shiftUpRPM)
        .field("idleRPM", &BikeSetting::idleRPM)
        .field("stiffness", &BikeSetting::stiffness)
        .field("automaticGear", &BikeSetting::automaticGear)
        .field("gears", &BikeSetting::gears)
        .field("LimitBackwardSpeed", &BikeSetting::LimitBackwardSpeed)
        .field("LimitForwardSpeed", &BikeSetting::LimitForwardSpeed)
        .field("shiftReserve", &BikeSetting::shiftReserve);
}

// Order in the wheels list carries meaning: index 0 is treated as front and 1 as rear, and with
// fewer than two entries the physics step does nothing. Driven wheels have their rpm averaged
// before the gear ratio is applied. A maxSteer of 0 keeps a wheel straight.
void WheelComponent::describe(RecordBuilder<WheelComponent>& b) {
    b.field("wheel", &WheelComponent::wheel)
        .field("axle", &WheelComponent::axle)
        .field("collider", &WheelComponent::collider)
        .field("startPos", &WheelComponent::startPos)
        .field("rotation", &WheelComponent::rotation)
        .field("maxSteer", &WheelComponent::maxSteer)
        .field("drive", &WheelComponent::drive)
        .field("pos_y", &WheelComponent::pos_y);
}

// The description is a function-local static, so it is built on the first call, once even if
// threads race, and later calls cost only the return.
const ClassDesc& BikeControl::describe() {
    // Running state is listed beside settings, so a value given to powerShift, slip or currentGear
    // is what the next step starts from. The efficiency table is indexed by motorRPM /
    // efficiencyTableStep: 2600 rpm with step 250 reads entry 10, revs past the end read the last
    // entry, and an empty table gives no torque. The operation "start" is the one name that
    // differs from its member, startOp. Class-wide entries are shared by all bikes, so setting one
    // affects each of them.
    static const ClassDesc d = ClassBuilder<BikeControl>("BikeControl")
                                   .field("Touch", &BikeControl::Touch)
                                   .field("controlMode", &BikeControl::controlMode)
                                   .field("activeControl", &BikeControl::activeControl)
                                   .field("bikeWheels", &BikeControl::bikeWheels)
                                   .field("bikeLights", &BikeControl::bikeLights)
                                   .field("bikeSounds", &BikeControl::bikeSounds)
                                   .field("bikeParticles", &BikeControl::bikeParticles)
                                   .field("Particle", &BikeControl::Particle)
                                   .field("bikeSetting", &BikeControl::bikeSetting)
                                   .field("SteerRotation", &BikeControl::SteerRotation)
                                   .field("grounded", &BikeControl::grounded)
                                   .field("MotorRotation", &BikeControl::MotorRotation)
                                   .field("crash", &BikeControl::crash)
                                   .field("steer", &BikeControl::steer)
                                   .field("brake", &BikeControl::brake)
                                   .field("slip", &BikeControl::slip)
                                   .field("Backward", &BikeControl::Backward)
                                   .field("steer2", &BikeControl::steer2)
                                   .field("accel", &BikeControl::accel)
                                   .field("shifmotor", &BikeControl::shifmotor)
                                   .field("curTorque", &BikeControl::curTorque)
                                   .field("powerShift", &BikeControl::powerShift)
                                   .field("shift", &BikeControl::shift)
                                   .field("flipRotate", &BikeControl::flipRotate)
                                   .field("speed", &BikeControl::speed)
                                   .field("efficiencyTable", &BikeControl::efficiencyTable)
                                   .field("efficiencyTableStep", &BikeControl::efficiencyTableStep)
                                   .field("shiftDelay", &BikeControl::shiftDelay)
                                   .field("Pitch", &BikeControl::Pitch)
                                   .field("PitchDelay", &BikeControl::PitchDelay)
                                   .field("shiftTime", &BikeControl::shiftTime)
                                   .field("currentGear", &BikeControl::currentGear)
                                   .field("NeutralGear", &BikeControl::NeutralGear)
                                   .field("motorRPM", &BikeControl::motorRPM)
                                   .field("wantedRPM", &BikeControl::wantedRPM)
                                   .field("w_rotate", &BikeControl::w_rotate)
                                   .field("myRigidbody", &BikeControl::myRigidbody)
                                   .field("shifting", &BikeControl::shifting)
                                   .field("Wheelie", &BikeControl::Wheelie)
                                   .field("deltaRotation1", &BikeControl::deltaRotation1)
                                   .field("deltaRotation2", &BikeControl::deltaRotation2)
                                   .field("usingAccelerometer", &BikeControl::usingAccelerometer)
                                   .field("accelFwd", &BikeControl::accelFwd)
                                   .field("accelBack", &BikeControl::accelBack)
                                   .field("steerAmount", &BikeControl::steerAmount)
                                   .field("wheels", &BikeControl::wheels)
                                   .field("desktopSteering", &BikeControl::desktopSteering)
                                   .op("start", &BikeControl::startOp)
                                   .op("select_control", &BikeControl::select_control)
                                   .op("ShiftUp", &BikeControl::ShiftUp)
                                   .op("ShiftDown", &BikeControl::ShiftDown)
                                   .op("shiftLeftTrue", &BikeControl::shiftLeftTrue)
                                   .op("shiftLeftFalse", &BikeControl::shiftLeftFalse)
                                   .op("shiftRightTrue", &BikeControl::shiftRightTrue)
                                   .op("shiftRightFalse", &BikeControl::shiftRightFalse)
                                   .classWide("instance", &BikeControl::instance)
                                   .classWide("leftShiftOrRightShift", &BikeControl::leftShiftOrRightShift)
                                   .classWide("trigger", &BikeControl::trigger)
                                   .build();
    // The reference stays valid until program exit and the caller does not own it.
    return d;
}

} // namespace tg::game
