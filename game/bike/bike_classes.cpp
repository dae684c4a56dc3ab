/*
 * Passes each bike component's own description to the shared class registry, in a single call that
 * creates no components.
 */
#include "game/bike/bike_classes.h"

#include "engine/core/class_desc.h"
#include "game/bike/bike_camera.h"
#include "game/bike/bike_control.h"
#include "game/bike/police_lights.h"
#include "game/bike/skidmarks.h"

namespace tg::game {

void registerBikeClasses() {
    // Held by reference, so the additions below land in the global registry itself.
    auto& r = ClassRegistry::global();
    r.add(BikeControl::describe());
    r.add(BikeCamera::describe());
    r.add(BikeSwitch::describe());
    r.add(RearLookAt::describe());
    r.add(BikeTouchControls::describe());
    r.add(Skidmarks::describe());
    r.add(WheelSkidmarks::describe());
    r.add(PoliceLights::describe());
}

} // namespace tg::game
