#include "game/cameras/camera_zones.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_components.h"
#include "game/hooks.h"

#include <cmath>

namespace tg::game {

namespace {
// Shown speed under which the bike counts as stopped inside the zone (it crashed, or stands still).
constexpr float kStoppedSpeed = 3;
} // namespace

const ClassDesc& CameraSwitchScene::describe() {
    static const ClassDesc d = ClassBuilder<CameraSwitchScene>("CameraSwitchScene")
                                   .field("MyCameras", &CameraSwitchScene::MyCameras)
                                   .build();
    return d;
}

const ClassDesc& tunnelcamera::describe() {
    static const ClassDesc d =
        ClassBuilder<tunnelcamera>("tunnelcamera").base(CameraSwitchScene::describe()).build();
    return d;
}

void CameraSwitchScene::showCamera(size_t index, bool on) {
    if (index >= MyCameras.size()) return refs_.report(*this, MyCameras, fmt::format("no entry {}", index));
    GameObject* o = MyCameras[index].get();
    if (!o) return refs_.report(*this, MyCameras[index]);
    if (Camera* camera = o->getComponent<Camera>())
        camera->setEnabled(on);
    else
        o->setActive(on);
}

namespace {
// The bike's colliders sit on its body's object and on children of it; the body's object wears the tag.
GameObject& bodyObject(Collider& collider) {
    RigidBody* body = collider.attachedRigidbody();
    return body ? body->gameObject() : collider.gameObject();
}
} // namespace

void CameraSwitchScene::onTriggerEnter(Collider& other) {
    GameObject& rider = bodyObject(other);
    if (rider.tag() != "Mypalyer") return;
    // One bike holds the zone with several colliders: it enters with the first and leaves with the last.
    if (touching_++ > 0) return;
    rider_ = &rider;
    if (logs()) log::line("Collided");
    enter();
}

void CameraSwitchScene::onTriggerExit(Collider& other) {
    if (bodyObject(other).tag() != "Mypalyer" || touching_ == 0) return;
    if (--touching_ > 0) return;
    if (logs()) log::line("CollidedExit");
    leave();
}

void CameraSwitchScene::enter() {
    runtime().setTimeScale(kSlowMotion);
    slowing_ = true;
    showCamera(0, false);
    showCamera(1, true);
}

void CameraSwitchScene::leave() {
    // A scale set by someone else since (a pause, a failure, the finish) stays theirs.
    if (runtime().timeScale() == kSlowMotion) runtime().setTimeScale(1);
    slowing_ = false;
    rider_ = {};
    showCamera(0, true);
    showCamera(1, false);
}

void CameraSwitchScene::update() {
    if (!slowing_) return;
    // Someone else set the scale (pause, failure, finish): it is theirs now.
    if (runtime().timeScale() != kSlowMotion) {
        slowing_ = false;
        return;
    }
    GameObject* rider = rider_.get();
    std::optional<float> speed =
        rider && gameHooks().bikeSpeed ? gameHooks().bikeSpeed(*rider) : std::nullopt;
    if (!rider || (speed && std::abs(*speed) < kStoppedSpeed)) leave();
}

void CameraSwitchScene::onDisable() {
    if (slowing_ && runtime().timeScale() == kSlowMotion) runtime().setTimeScale(1);
    slowing_ = false;
}

} // namespace tg::game
