#pragma once
// Remembers where the bike resumes after a revival: its own start pose, then the pose of the last
// checkpoint ridden through. A revival reloads the scene; this puts the bike back at the saved pose.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"

namespace tg::game {

class CheckpointController : public Component {
public:
    static inline ObjectRef tempPos; // whose pose was saved last; may name an object of an earlier run
    static inline Vec3 Pos{0, 0, 0};
    static inline Quat Rot{1, 0, 0, 0};
    static inline bool isCheckpoint = false;

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void SetPositions();
    static const ClassDesc& describe();
};

} // namespace tg::game
