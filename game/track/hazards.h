#pragma once
// Small track pieces placed on objects in level scenes: volumes that speed up or slow down a path-moved
// rider, a ground-contact counter that fails the level, an accident notice, an object swap on impact, two
// countdown displays, stepped lens-flare brightness, two road patches that leapfrog ahead of the bike,
// spinning props and a panel that removes itself. The player is the bike tagged "Mypalyer".
#include "engine/core/class_desc.h"
#include "engine/core/missing_refs.h"
#include "engine/core/object.h"
#include "engine/ui/ui_components.h"

namespace tg::game {

// A volume that makes the named rider faster when the player rides through it.
class collider1 : public Component {
public:
    // The rider whose path mover gets the extra speed.
    ObjectRef enemy;

    // Each entry of the player adds 7 to the rider's speed value. Trap: only the value changes, the moving
    // tween keeps its rate until the mover next builds one; the speed easers leave a raised value alone.
    void onTriggerEnter(Collider& other) override;
    static const ClassDesc& describe();

private:
    MissingRefs missing_;
};

// On a rider: meeting the volume tagged "6th_Lvl_Lap1" slows it to a crawl forwards.
class speedslow : public Component {
public:
    // The rider moved by the path mover.
    ObjectRef enemy;

    void onTriggerEnter(Collider& other) override;
    static const ClassDesc& describe();
    // The ChangeSpeed value of a crawl for this mover: 5 m/s (or its own pace when slower) for a speed-based
    // one, four times the path's duration for a timed one. Never below 15, which would play it backwards.
    static float crawlSpeed(float originSpeed, bool speedBased);

private:
    MissingRefs missing_;
};

// Counts its object's contacts with anything tagged "ground"; the third fails the level at once (failure
// panel, HUD hidden, time stopped), with no ad and no wait.
class collide : public Component {
public:
    // Contacts so far, shared by every collide; each one's start sets it back to 0.
    static inline int counter = 0;

    void start() override;
    void update() override;
    void onCollisionEnter(const Collision& collision) override;
    void onTriggerEnter(Collider& other) override;
    static const ClassDesc& describe();

private:
    void met(const GameObject& other);
    // The failure has been shown since counter was last reset, so it is not shown again every frame.
    static inline bool failed_ = false;
    MissingRefs missing_;
};

// A volume before a dangerous bend: the player riding in shows the accident notice for 3 s.
class box : public Component {
public:
    ObjectRef AccidentTag;

    void onTriggerEnter(Collider& other) override;
    Routine showAccidentTag();
    static const ClassDesc& describe();

private:
    MissingRefs missing_;
};

// The player crashing into this object swaps one object for another (a dented wall for the whole one).
class ColorChange : public Component {
public:
    ObjectRef ConOnkrna;  // shown on impact
    ObjectRef conOffkrna; // hidden on impact

    void onCollisionEnter(const Collision& collision) override;
    static const ClassDesc& describe();

private:
    MissingRefs missing_;
};

// A countdown to failure: shows the seconds left with two decimals, and the failure panel once they run out
// (on every frame after), unless its object is tagged "finish".
class count_down : public Component {
public:
    ObjectRef pnl_fail;
    // Taken from the component's own object at start when it has a text.
    Ref<Text> count_text;
    // Seconds left.
    float timer = 0;

    void start() override;
    void update() override;
    static const ClassDesc& describe();

private:
    MissingRefs missing_;
};

// The opening count: 3, 2, 1 as whole numbers, then its background hides; it counts round again from 3
// while it stays active.
class Fuel_count_down : public Component {
public:
    ObjectRef fuel_counter_bg;
    Ref<Text> count_down_text;
    float count_down_time = 3;

    void start() override;
    void update() override;
    static const ClassDesc& describe();

private:
    MissingRefs missing_;
};

// Lens flares that brighten in steps as a shared clock runs down from 10 s: 0.5 until 8 s, 0.55 until 5 s,
// then 0.89. Every flares in the scene lowers the one clock each frame.
class flares : public Component {
public:
    ObjectRef flarer, flarel; // each carries a LensFlare
    static inline float timer = 10;

    void start() override;
    void update() override;
    static const ClassDesc& describe();

private:
    void setBrightness(const ObjectRef& flare, float brightness);
    MissingRefs missing_;
};

// Two road patches on a straight that runs up the world's z axis: the one behind the bike is carried ahead
// of the one the bike is on, so the pair never runs out. 345 m steps taken 35 m out; 370 m and 5 m once the
// finish is crossed.
class patch_generate : public Component {
public:
    ObjectRef patch1, patch2;
    ObjectRef my_bike;
    // The position just computed for a patch.
    Vec3 temp{0.0f};
    // false: patch1 moves next; true: patch2 does.
    bool checker = false;

    void update() override;
    static const ClassDesc& describe();

private:
    MissingRefs missing_;
};

// Turns its object about its own y axis, 240° a second.
class circle : public Component {
public:
    void update() override;
    static const ClassDesc& describe();
};

// Turns its object about its own z axis, 240° a second (a ring spinning in its own plane).
class RingCircle : public Component {
public:
    void update() override;
    static const ClassDesc& describe();
};

// A panel a button can remove.
class Destruct : public Component {
public:
    void DestroyCurrentPanel();
    static const ClassDesc& describe();
};

// Adds the twelve classes above to the class registry.
void registerHazardClasses();

} // namespace tg::game
