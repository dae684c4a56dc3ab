/*
 * Passes the global registry one class description per camera component. Each describe() builds
 * its description on first use and returns that same static object afterwards, so a repeated call
 * offers the registry identical objects.
 */
#include "game/cameras/camera_classes.h"

#include "engine/core/class_desc.h"
#include "game/cameras/cam.h"
#include "game/cameras/camera_zones.h"
#include "game/cameras/display_cameras.h"
#include "game/cameras/motor_camera.h"

namespace tg::game {

void registerCameraClasses() {
    auto& r = ClassRegistry::global();
    r.add(cam::describe());
    r.add(MotorCamera::describe());
    r.add(CameraSwitchScene::describe());
    r.add(tunnelcamera::describe());
    r.add(Camera_Rotate::describe());
    r.add(RotateCamera::describe());
    r.add(follow::describe());
    r.add(SmoothMouseLook::describe());
    r.add(Map_animation5::describe());
}

} // namespace tg::game
