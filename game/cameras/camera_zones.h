#pragma once
// Trigger zones that slow the race to 0.3 and show it through a second camera while the player's bike is
// inside (over a big jump, through a tunnel).
//
// Who owns the time scale: the zone only while the scale is the 0.3 it set. Whatever changes it meanwhile
// (the pause panel, a failure, the finish) takes it over, and the zone then leaves it alone. A zone whose
// bike stops inside it (a crash) or that goes away (a scene change, its object hidden) gives the scale back
// at 1 if it still holds it.
#include "engine/core/class_desc.h"
#include "engine/core/missing_refs.h"
#include "engine/core/object.h"

#include <vector>

namespace tg::game {

class CameraSwitchScene : public Component {
public:
    static constexpr float kSlowMotion = 0.3f;
    // Element 0 the normal camera, element 1 the zone's camera.
    std::vector<ObjectRef> MyCameras;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void update() override;
    void onDisable() override;
    static const ClassDesc& describe();

    // True while the zone holds the time scale.
    bool slowing() const { return slowing_; }

protected:
    // Both zone kinds behave alike; only the first logs.
    virtual bool logs() const { return true; }

private:
    void enter();
    void leave();
    void showCamera(size_t index, bool on);
    bool slowing_ = false;
    int touching_ = 0; // the player's colliders inside
    ObjectRef rider_;
    MissingRefs refs_;
};

class tunnelcamera : public CameraSwitchScene {
public:
    static const ClassDesc& describe();

protected:
    bool logs() const override { return false; }
};

} // namespace tg::game
