#include "game/bike/bike_classes.h"

#include "engine/core/class_desc.h"
#include "game/bike/bike_camera.h"
#include "game/bike/bike_control.h"

namespace tg::game {

void registerBikeClasses() {
    auto& r = ClassRegistry::global();
    r.add(BikeControl::describe());
    r.add(BikeCamera::describe());
    r.add(BikeSwitch::describe());
    r.add(RearLookAt::describe());
    r.add(BikeTouchControls::describe());
}

} // namespace tg::game
