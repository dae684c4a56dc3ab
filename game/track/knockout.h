#pragma once
// The elimination race of "level5": one knockout on every racer (the player's racer tagged "MyPlayer",
// the opponents tagged "enemy"). At each of three lap gates one racer is knocked out: the fifth through
// "1stLap", the fourth through "2ndLap", the third through "3rdLap". The player knocked out fails the
// level; an opponent knocked out leaves the race.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "game/track/race_classes.h"

namespace tg::game {

class knockout : public Component {
public:
    // This racer may still be counted at "1stLap", "2ndLap", "3rdLap"; cleared when counted, set again
    // when it leaves the gate.
    bool isCollide = true;
    bool isCollide2 = true;
    bool isCollide3 = true;
    // Hears "LevelFailedDueToCrash" (with everything below it) when the player is knocked out.
    ObjectRef bike;

    // Racers counted at each gate. They outlive scene loads, so after a revival the reloaded racers count
    // on top of the old numbers; only counter_zero clears them.
    static inline int counter = 0;
    static inline int counter2 = 0;
    static inline int counter3 = 0;

    // Zeroes the three gate counters (the level controller's menu and restart).
    static void counter_zero();
    // Re-arm one gate's guard; for scene bindings.
    void setTrue();
    void setTrue1();
    void setTrue2();

    // Only in "level5": counts this racer at the gate it entered, if its guard is armed, and knocks it out
    // when it is the gate's fifth, fourth or third.
    void onTriggerEnter(Collider& other) override;
    // In every scene: leaving a gate re-arms that gate's guard.
    void onTriggerExit(Collider& other) override;
    static const ClassDesc& describe();

private:
    void knockOutOpponent();
    MissingRefs missing_;
};

} // namespace tg::game
