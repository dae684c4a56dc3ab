#pragma once
// The race camera with three views the player cycles with the camera button: behind the bike, beside it,
// and a separate handlebar camera that also follows the bike's pitch.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"

#include <random>

namespace tg::game {

class MotorCamera : public Component {
public:
    // The view shown now, 1 to 3; every level starts on view 1.
    static inline int camCounter = 1;

    ObjectRef target;    // the object followed
    float smooth = 0.3f; // s, smoothing time of the angle damping
    float distance = 5;  // m behind the anchor
    float height = 1;    // m; set by the views, the follow step does not read it
    float Angle = 20;    // degrees of pitch added to the target's in view 3
    float xAngle = 0, yAngle = 0;
    float yVelocity = 0, xVelocity = 0;
    float backAngle = 0;               // degrees of yaw added to the target's
    float x = 0, y = 0, z = 0;         // anchor offset from the target, in world axes
    ObjectRef trafficPanel, idlePanel; // shown 2 s and 4 s after the level starts
    ObjectRef handlecamera;            // the camera object of view 3
    int prev = 0;                      // the view before the last random change
    int lineOfSightMask = 0;           // layer bits that block the view; 0 blocks nothing

    // Button: a random view, drawn a second time when the first draw repeats the view shown.
    void CamView();
    void PanelTrue();
    void boolTrue();
    // How far from the point along direction the camera may stand: distance, or the first blocking hit.
    float AdjustLineOfSight(const Vec3& point, const Vec3& direction) const;

    void start() override;
    void lateUpdate() override;
    static const ClassDesc& describe();

    // The draws of CamView; seeded, so replays and tests repeat.
    std::mt19937 rand{20261225};

private:
    void applyView();
    int logged_ = 0; // the view whose name was logged last
};

} // namespace tg::game
