#pragma once
// The fly-to finish camera: once the finish asks for it, the level's camera leaves the bike and glides to
// the finish view.
#include "engine/core/class_desc.h"
#include "engine/core/missing_refs.h"
#include "engine/core/object.h"

namespace tg::game {

class cam : public Component {
public:
    ObjectRef cam1;    // the camera object to move (it carries the chase camera)
    ObjectRef campos4; // where it flies to
    // The move was requested. Cleared when a level starts, so one finish does not fly the next level's
    // camera from its start.
    static inline bool cam1Position = false;
    void change_cam() { cam1Position = true; }
    void update() override;
    static const ClassDesc& describe();

private:
    MissingRefs refs_;
    bool flying_ = false; // "kattapa" is logged once, as the glide begins
};

} // namespace tg::game
