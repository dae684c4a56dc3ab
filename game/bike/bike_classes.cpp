#include "game/bike/bike_classes.h"

#include "engine/anim/anim_classes.h"
#include "engine/core/class_desc.h"
#include "game/bike/bike_animation.h"
#include "game/bike/bike_camera.h"
#include "game/bike/bike_control.h"
#include "game/bike/bike_seams.h"
#include "game/level/level_seams.h"

namespace tg::game {

BikeSeams& bikeSeams() {
    static BikeSeams seams;
    return seams;
}

void registerBikeClasses() {
    registerAnimClasses();
    auto& r = ClassRegistry::global();
    r.add(BikeControl::describe());
    r.add(BikeAnimation::describe());
    r.add(BikeCamera::describe());
    r.add(BikeSwitch::describe());
    r.add(RearLookAt::describe());
    r.add(BikeTouchControls::describe());
}

void wireBikeSeams() {
    levelSeams().bikeShift = [] {
        if (BikeCamera* camera = BikeCamera::instance.get()) camera->BikeShift(true);
    };
    levelSeams().bikeSpeed = [](GameObject& bike) -> std::optional<float> {
        if (const BikeControl* control = bike.getComponent<BikeControl>()) return control->speed;
        return std::nullopt;
    };
}

} // namespace tg::game
