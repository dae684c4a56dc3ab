#pragma once
// Cameras of the menus and display scenes: two that orbit a point, one that follows an object, and the
// level selection's map, scrolled sideways by a finger.
#include "engine/core/class_desc.h"
#include "engine/core/missing_refs.h"
#include "engine/core/object.h"
#include "engine/input/input.h"

namespace tg::game {

// Orbits its target's start position about the vertical, looking at it.
class Camera_Rotate : public Component {
public:
    ObjectRef target;
    float speedMod = 2; // 5.5 × speedMod degrees a second
    Vec3 point{0};      // the orbit centre, taken at start
    void start() override;
    void update() override;
    static const ClassDesc& describe();

private:
    MissingRefs refs_;
};

// Orbits a centre object's position about the world's up axis.
class RotateCamera : public Component {
public:
    ObjectRef RotationCenter;
    float speed = 5; // degrees a second
    void update() override;
    static const ClassDesc& describe();
};

// Puts its object where target1 sits relative to target1's parent.
class follow : public Component {
public:
    ObjectRef target1;
    void lateUpdate() override;
    static const ClassDesc& describe();
};

// The level selection's map camera: drifts back and forth on its own and follows a finger's drag sideways
// inside the middle band of the screen, within the map's ends.
class SmoothMouseLook : public Component {
public:
    static inline Ref<SmoothMouseLook> instance;

    ObjectRef Look_At;
    float MoveX_new = 0, MoveY_new = 0; // displacement applied
    float scroleFactor = 0.1f;          // scroll velocity
    bool isTouch = false;
    float touchFingerId = -1; // -1 when no finger is tracked
    Vec2 lastTouch{0, 0};
    float moveX = 0;          // displacement gathered
    Vec3 originalPosition{0}; // local, at start
    Quat originalRotation{1, 0, 0, 0};
    ObjectRef myTransform;
    Vec4 recTpos{0, 0, 0, 0}; // touch band: x, y (pixels from the top), width, height
    // Kept for the editor; the scroll does not read them.
    float sensitivity = 4, sensitivityAmt = 0;
    float minimumX = -360, maximumX = 360, minimumY = -85, maximumY = 85;
    float smoothSpeed = 0.35f;

    // The map's ends: moveX + originalPosition.x must stay inside this open interval.
    static constexpr float kLeftEnd = 282, kRightEnd = 308;

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    static const ClassDesc& describe();

private:
    void track(const Touch& touch, float dt);
    // Applies moveX when it keeps the map inside its ends; otherwise turns or stops the drift.
    void keepInside(bool touching);
};

// Switches the level selection between its two maps with the camera's "map6_anim" clip.
class Map_animation5 : public Component {
public:
    ObjectRef camera; // carries the animation player
    ObjectRef map0, map1;
    bool is_animplay = false;
    float playbackSpeed = 0; // 1 forwards, -1 backwards from the clip's end; 0 before either
    void cam_anim();
    void rev_anim();
    static const ClassDesc& describe();

private:
    void play(float speed);
    MissingRefs refs_;
};

} // namespace tg::game
