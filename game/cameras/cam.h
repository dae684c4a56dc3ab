#pragma once
// The fly-to finish camera. For now it holds the request flag the finish line sets; the camera that acts
// on it comes with the race cameras.
#include "engine/core/class_desc.h"

namespace tg::game {

class cam : public Component {
public:
    ObjectRef cam1;    // the camera object to move (it carries the chase camera)
    ObjectRef campos4; // where it flies to
    // The move was requested; never cleared once set in a run.
    static inline bool cam1Position = false;
    void change_cam() { cam1Position = true; }
    static const ClassDesc& describe();
};

} // namespace tg::game
