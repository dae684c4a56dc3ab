#pragma once
// A traffic signal on a crossing road of "level2": a trigger volume that holds the group of the "Traffic"
// vehicle driving into it, shows the signal panel for 10 s and the green panel for 3 s, and releases the
// traffic after the group's delay ("Model_Cars_Passied" 10 s, "Model_Cars_Lingo" and "Model_Trucks_Doser"
// 7 s). Every entry starts the panels and all three release routines afresh; only the entering vehicle's
// own group is paused. Its lamp shows red while the group it paused last is held, green otherwise.
#include "engine/core/class_desc.h"
#include "engine/core/missing_refs.h"
#include "engine/core/object.h"
#include "engine/render/render_components.h"
#include "game/track/ho_move.h"

namespace tg::game {

class TrafficSignalScript : public Component {
public:
    // Shown while the traffic is held (the first 10 s after an entry).
    ObjectRef TrraficPanel;
    // Shown for 3 s after it.
    ObjectRef T_GreenPanel;
    // The path mover paused last.
    Ref<hoMove> hm;
    // The signal's lamp; none leaves the signal dark.
    Ref<MeshRenderer> lamp;

    // Only in "level2", only for a body tagged "Traffic".
    void onTriggerEnter(Collider& other) override;
    // Keeps the lamp's colour in step with the held group, whoever releases it.
    void update() override;

    // The panel sequence, and the release of each group after its delay.
    Routine T_Panel();
    Routine resume1();
    Routine resume2();
    Routine resume3();

    static const ClassDesc& describe();

private:
    // The first object of that name and its path mover; null (logged once) when either is missing.
    hoMove* groupMover(const char* group);
    void pauseGroup(const char* group);
    Routine release(const char* group, double delay, const char* logLine);
    void setShown(const ObjectRef& panel, bool shown);
    MissingRefs missing_;
};

} // namespace tg::game
