/*
 * Places the race camera behind or beside its target each frame, or hands the picture to a
 * separate camera object. A button press only changes the view number; the next lateUpdate applies
 * that view's settings, damps the angles towards the target's, and then sets the position from the
 * new rotation, shortened where something blocks the line of sight. The view number is shared by
 * all instances, while the panels run on a timed chain begun in start.
 */
#include "game/cameras/motor_camera.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_service.h"
#include "engine/render/render_components.h"

namespace tg::game {

const ClassDesc& MotorCamera::describe() {
    using M = MotorCamera;
    static const ClassDesc d = ClassBuilder<M>("MotorCamera")
                                   .field("target", &M::target)
                                   .field("smooth", &M::smooth)
                                   .field("distance", &M::distance)
                                   .field("height", &M::height)
                                   .field("Angle", &M::Angle)
                                   .field("xAngle", &M::xAngle)
                                   .field("yAngle", &M::yAngle)
                                   .field("yVelocity", &M::yVelocity)
                                   .field("xVelocity", &M::xVelocity)
                                   .field("backAngle", &M::backAngle)
                                   .field("x", &M::x)
                                   .field("y", &M::y)
                                   .field("z", &M::z)
                                   .field("trafficPanel", &M::trafficPanel)
                                   .field("idlePanel", &M::idlePanel)
                                   .field("handlecamera", &M::handlecamera)
                                   .field("prev", &M::prev)
                                   .field("lineOfSightMask", &M::lineOfSightMask)
                                   .op("CamView", &M::CamView)
                                   .op("PanelTrue", &M::PanelTrue)
                                   .op("boolTrue", &M::boolTrue)
                                   .classWide("camCounter", &M::camCounter)
                                   .build();
    return d;
}

namespace {
// An empty reference is skipped, so a scene may leave out a panel or the handlebar camera.
void show(const ObjectRef& ref, bool on) {
    if (GameObject* o = ref.get()) o->setActive(on);
}
} // namespace

void MotorCamera::start() {
    show(trafficPanel, false);
    show(idlePanel, false);
    // The counter is static and would otherwise carry the last level's view into this one.
    camCounter = 1;
    show(handlecamera, false);
    // PanelTrue schedules boolTrue in turn, so the second delay counts from the first panel's
    // appearance.
    invoke("PanelTrue", 2.0f);
}

void MotorCamera::PanelTrue() {
    show(trafficPanel, true);
    invoke("boolTrue", 2.0f);
}

void MotorCamera::boolTrue() {
    show(idlePanel, true);
}

void MotorCamera::CamView() {
    prev = camCounter;
    std::uniform_int_distribution<int> view(1, 3);
    camCounter = view(rand);
    // The second draw can repeat the view too, so one press in nine on average changes nothing.
    if (camCounter == prev) camCounter = view(rand);
}

float MotorCamera::AdjustLineOfSight(const Vec3& point, const Vec3& direction) const {
    const PhysicsService* physics = PhysicsService::find(runtime());
    if (!physics || lineOfSightMask == 0) return distance;
    const auto hit = physics->raycast(
        point, direction, distance, static_cast<physics::LayerMask>(lineOfSightMask), /*hitTriggers=*/false);
    return hit ? hit->distance : distance;
}

// Runs every frame, so views 1 and 2 overwrite whatever else was written to these fields. View 3
// sets none of them and keeps the previous view's: entered from view 2, backAngle stays 90 and
// distance 3.
void MotorCamera::applyView() {
    struct View {
        const char* line;
        float backAngle, distance, height;
        Vec3 offset;
    };
    static constexpr View kViews[2] = {{"start", 0, 5, 1, {0, 1, 3}}, {"side", 90, 3, 0.5f, {0, 0.5f, -2}}};
    Camera* own = gameObject().getComponent<Camera>();
    if (camCounter == 1 || camCounter == 2) {
        const View& v = kViews[camCounter - 1];
        smooth = 1;
        backAngle = v.backAngle;
        distance = v.distance;
        height = v.height;
        x = v.offset.x, y = v.offset.y, z = v.offset.z;
        if (own) {
            own->nearClipPlane = 0.03f;
            own->setEnabled(true);
        }
        show(handlecamera, false);
        // The view's name goes to the log when it changes, not on every frame it is shown.
        if (logged_ != camCounter) log::line(v.line);
    } else if (camCounter == 3) {
        show(handlecamera, true);
        if (own) own->setEnabled(false);
    }
    // Updated in view 3 as well, so going from 1 to 3 and back logs "start" again.
    logged_ = camCounter;
}

void MotorCamera::lateUpdate() {
    // Comes first because the steps below use its values, and before the target check so that
    // views switch even without a target.
    applyView();
    GameObject* followed = target.get();
    if (!followed) return;
    GameObject& self = gameObject();
    const float dt = deltaTime();
    const Vec3 own = self.eulerAngles(), theirs = followed->eulerAngles();
    // Damping starts from the object's actual pitch, which views 1 and 2 hold at 0, so view 3
    // tilts in from level.
    if (camCounter == 3) xAngle = smoothDampAngle(own.x, theirs.x + Angle, xVelocity, smooth, dt);
    yAngle = smoothDampAngle(own.y, theirs.y + backAngle, yVelocity, smooth, dt);
    self.setEulerAngles({camCounter == 3 ? xAngle : 0, yAngle, 0});
    // Points backwards from the rotation just set. In view 1, with yaw 0 and the target at the
    // origin, the anchor is (0, 1, 3) and the camera stands at (0, 1, -2).
    const Vec3 direction = self.rotation() * Vec3(0, 0, -1);
    const Vec3 anchor = followed->position() + Vec3(x, y, z);
    self.setPosition(anchor + direction * AdjustLineOfSight(anchor, direction));
}

} // namespace tg::game
