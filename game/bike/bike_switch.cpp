// BikeSwitch hands input and camera to one bike; RearLookAt turns a mirror camera; BikeTouchControls shows
// the on-screen pedals in the touch and tilt modes.
#include "engine/core/log.h"
#include "game/bike/bike_camera.h"

namespace tg::game {

const ClassDesc& BikeSwitch::describe() {
    static const ClassDesc d = ClassBuilder<BikeSwitch>("BikeSwitch")
                                   .field("Bikes", &BikeSwitch::Bikes)
                                   .field("MyCamera", &BikeSwitch::MyCamera)
                                   .op("CurrentBikeActive", &BikeSwitch::CurrentBikeActive)
                                   .build();
    return d;
}

// Bikes are matched by their position in the list. An index outside it switches every listed
// bike's control off and leaves the camera as it was.
void BikeSwitch::CurrentBikeActive(int index) {
    BikeCamera* camera = MyCamera ? MyCamera->getComponent<BikeCamera>() : nullptr;
    if (!camera)
        log::errorf("{}: BikeSwitch field MyCamera names no object with a BikeCamera", gameObject().path());
    for (size_t i = 0; i < Bikes.size(); ++i) {
        GameObject* bike = Bikes[i].get();
        BikeControl* control = bike ? bike->getComponent<BikeControl>() : nullptr;
        // If the chosen entry itself has no BikeControl, the camera keeps its old target although
        // the other bikes are still switched off.
        if (!control) continue;
        if (static_cast<int>(i) == index) {
            // A missing camera is logged above but does not stop the handover of input.
            if (camera) {
                camera->target = bike;
                // Switch goes back to 0 along with the new bike's views, so a value set for the
                // previous bike does not carry over.
                camera->Switch = 0;
                camera->cameraSwitchView = control->bikeSetting.cameraSwitchView;
                camera->BikerMan = control->bikeSetting.bikerMan;
            }
            control->activeControl = true;
        } else {
            // BikeControl::readInput zeroes steer, accel, shift and brake while this is false, so
            // the bike left behind does not keep its last throttle.
            control->activeControl = false;
        }
    }
}

const ClassDesc& RearLookAt::describe() {
    static const ClassDesc d = ClassBuilder<RearLookAt>("RearLookAt")
                                   .field("target", &RearLookAt::target)
                                   .field("position", &RearLookAt::position)
                                   .build();
    return d;
}

void RearLookAt::update() {
    GameObject* t = target.get();
    if (!t) return;
    GameObject& self = gameObject();
    // The direction runs from the target to this object, then is shifted by position: self at z 0
    // and target at z −5 give +5 along z. Both are local positions, so they compare directly only
    // under the same parent.
    self.setLocalRotation(lookRotation(self.localPosition() - t->localPosition() + position));
}

const ClassDesc& BikeTouchControls::describe() {
    static const ClassDesc d = ClassBuilder<BikeTouchControls>("BikeTouchControls")
                                   .field("Pedals", &BikeTouchControls::Pedals)
                                   .build();
    return d;
}

void BikeTouchControls::update() {
    GameObject* pedals = Pedals.get();
    const BikeCamera* camera = BikeCamera::instance.get();
    const BikeControl* bike = camera ? camera->bikeScript.get() : nullptr;
    if (!pedals || !bike) return;
    const bool wanted = bike->controlMode == ControlMode::touch || bike->controlMode == ControlMode::tilt;
    // Checked every frame because select_control can change the mode at run time; setActive is
    // called only when the state differs.
    if (pedals->activeSelf() != wanted) pedals->setActive(wanted);
}

} // namespace tg::game
