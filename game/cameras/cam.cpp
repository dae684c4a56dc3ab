#include "game/cameras/cam.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "game/hooks.h"

#include <glm/gtc/quaternion.hpp>

namespace tg::game {

const ClassDesc& cam::describe() {
    static const ClassDesc d = ClassBuilder<cam>("cam")
                                   .field("cam1", &cam::cam1)
                                   .field("campos4", &cam::campos4)
                                   .op("change_cam", &cam::change_cam)
                                   .classWide("cam1Position", &cam::cam1Position)
                                   .build();
    return d;
}

void cam::update() {
    if (!cam1Position) return;
    GameObject* camera = cam1.get();
    GameObject* destination = campos4.get();
    if (!camera || !destination) {
        if (camera)
            refs_.report(*this, campos4);
        else
            refs_.report(*this, cam1);
        return;
    }
    if (!std::exchange(flying_, true)) log::line("kattapa");
    // 5 % of the remaining way each frame, whatever the frame time: the glide slows as it arrives.
    camera->setPosition(lerp(camera->position(), destination->position(), 0.05f));
    Quat from = camera->rotation(), to = destination->rotation();
    if (glm::dot(from, to) < 0) to = -to;
    camera->setRotation(glm::normalize(glm::slerp(from, to, 0.05f)));
    // The chase camera would pull it back to the bike.
    if (gameHooks().stopChaseCamera) gameHooks().stopChaseCamera(*camera);
}

} // namespace tg::game
