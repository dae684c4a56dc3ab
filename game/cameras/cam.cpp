#include "game/cameras/cam.h"

#include "engine/core/object.h"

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

} // namespace tg::game
