/*
 * Moves the display cameras once a frame: two circle a centre through the shared orbit helper, one
 * copies a position, one scrolls over the map, and a switch swaps two maps beside an animation.
 * The scroll is the involved part: touches set its direction, the drift adds to moveX, and only a
 * moveX that passes the end check becomes the displacement shown. It is placed relative to the
 * position recorded at start, so start has to run before update.
 */
#include "game/cameras/display_cameras.h"

#include "engine/anim/animation_player.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

#include <cmath>

namespace tg::game {

namespace {

// Turns the object about the vertical through centre by degrees, keeping it looking the same way round.
void orbit(GameObject& o, const Vec3& centre, float degrees) {
    // One turn moves the position and the view alike, so a camera aimed at the centre stays aimed
    // at it, at the same height and distance. With centre 0 and 90 degrees, (0, 2, -5) goes to
    // (-5, 2, 0).
    const Quat turn = angleAxis(degrees, Vec3(0, 1, 0));
    o.setPosition(centre + turn * (o.position() - centre));
    // The turn stands on the left so that it acts about the world's vertical, not the object's
    // own. Normalizing keeps rounding errors from building up over many frames.
    o.setRotation(glm::normalize(turn * o.rotation()));
}

float sign(float v) {
    return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f;
}

} // namespace

const ClassDesc& Camera_Rotate::describe() {
    static const ClassDesc d = ClassBuilder<Camera_Rotate>("Camera_Rotate")
                                   .field("target", &Camera_Rotate::target)
                                   .field("speedMod", &Camera_Rotate::speedMod)
                                   .field("point", &Camera_Rotate::point)
                                   .build();
    return d;
}

// Aims once; orbit then preserves the aim, so update needs no lookAt. Without a target the gap is
// reported here and update stays idle.
void Camera_Rotate::start() {
    GameObject* centre = target.get();
    if (!centre) {
        refs_.report(*this, target);
        return;
    }
    point = centre->position();
    gameObject().lookAt(point);
}

void Camera_Rotate::update() {
    // The target is only tested for presence; its current position is not read. With speedMod 2
    // the rate is 11 degrees a second, about 33 s a round.
    if (target.get()) orbit(gameObject(), point, deltaTime() * 5.5f * speedMod);
}

const ClassDesc& RotateCamera::describe() {
    static const ClassDesc d = ClassBuilder<RotateCamera>("RotateCamera")
                                   .field("RotationCenter", &RotateCamera::RotationCenter)
                                   .field("speed", &RotateCamera::speed)
                                   .build();
    return d;
}

// Unlike Camera_Rotate, this reads the centre's position every frame and never calls lookAt, so
// the object keeps whatever aim relative to the centre it began with.
void RotateCamera::update() {
    if (GameObject* centre = RotationCenter.get())
        orbit(gameObject(), centre->position(), speed * deltaTime());
}

const ClassDesc& follow::describe() {
    static const ClassDesc d = ClassBuilder<follow>("follow").field("target1", &follow::target1).build();
    return d;
}

void follow::lateUpdate() {
    if (GameObject* t = target1.get()) gameObject().setPosition(t->localPosition());
}

const ClassDesc& SmoothMouseLook::describe() {
    using S = SmoothMouseLook;
    // recTpos, sensitivityAmt and originalRotation are not listed here; awake and start fill them
    // in.
    static const ClassDesc d = ClassBuilder<S>("SmoothMouseLook")
                                   .field("Look_At", &S::Look_At)
                                   .field("MoveX_new", &S::MoveX_new)
                                   .field("MoveY_new", &S::MoveY_new)
                                   .field("scroleFactor", &S::scroleFactor)
                                   .field("isTouch", &S::isTouch)
                                   .field("touchFingerId", &S::touchFingerId)
                                   .field("lastTouch", &S::lastTouch)
                                   .field("moveX", &S::moveX)
                                   .field("originalPosition", &S::originalPosition)
                                   .field("myTransform", &S::myTransform)
                                   .field("sensitivity", &S::sensitivity)
                                   .field("minimumX", &S::minimumX)
                                   .field("maximumX", &S::maximumX)
                                   .field("minimumY", &S::minimumY)
                                   .field("maximumY", &S::maximumY)
                                   .field("smoothSpeed", &S::smoothSpeed)
                                   .build();
    return d;
}

void SmoothMouseLook::awake() {
    // The band is measured once, from a 1280 by 720 screen if there is no input service; a later
    // change of screen size does not move it.
    InputService* input = runtime().service<InputService>();
    const float width = input ? static_cast<float>(input->state().screenWidth()) : 1280.0f;
    const float height = input ? static_cast<float>(input->state().screenHeight()) : 720.0f;
    recTpos = {0, 0.22f * height, width, 0.55f * width};
    touchFingerId = -1;
}

void SmoothMouseLook::onEnable() {
    instance = this;
}

void SmoothMouseLook::start() {
    // The flag is added to the constraints already set, so those survive. It keeps physics from
    // turning an object that update aims itself.
    if (RigidBody* body = gameObject().getComponent<RigidBody>())
        body->setConstraints(body->constraints() | physics::kFreezeRotation);
    sensitivityAmt = sensitivity;
    originalPosition = gameObject().localPosition();
    originalRotation = gameObject().localRotation();
}

// Handles one touch of the frame. The first finger to land in the band is tracked until it lifts;
// a second one landing meanwhile changes neither touchFingerId nor lastTouch, and its moves are
// ignored.
void SmoothMouseLook::track(const Touch& touch, float dt) {
    const bool inBand = touch.position.x >= recTpos.x && touch.position.x <= recTpos.x + recTpos.z &&
                        touch.position.y >= recTpos.y && touch.position.y <= recTpos.y + recTpos.w;
    const bool tracked = touchFingerId == static_cast<float>(touch.fingerId);
    if (inBand) {
        if (touch.phase == TouchPhase::Began) {
            isTouch = true;
            if (touchFingerId == -1) {
                lastTouch = touch.position;
                touchFingerId = static_cast<float>(touch.fingerId);
            }
        } else if (tracked && touch.phase == TouchPhase::Moved) {
            // Only the direction of the move counts: the result is 0.1, -0.1 or, for a purely
            // vertical move, 0. It stays in force until the next move, so a finger held still goes
            // on scrolling.
            scroleFactor = sign(touch.position.x - lastTouch.x) / 10;
            moveX = lerp(moveX, touch.deltaPosition.x, dt * 1.5f);
            lastTouch = touch.position;
        }
    }
    // Tested outside the band check, so a finger that slid out of the band before lifting is still
    // released; otherwise no new finger could be tracked.
    if (tracked && (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled)) {
        touchFingerId = -1;
        lastTouch = {0, 0};
        isTouch = false;
    }
}

void SmoothMouseLook::keepInside(bool touching) {
    const float at = moveX + originalPosition.x;
    if (at > kLeftEnd && at < kRightEnd) {
        MoveX_new = moveX;
        return;
    }
    if (touching)
        scroleFactor = 0;
    else if (scroleFactor == 0)
        scroleFactor = 0.1f;
    else if (sign(scroleFactor) == sign(moveX))
        scroleFactor = -scroleFactor;
}

void SmoothMouseLook::update() {
    const float dt = deltaTime();
    // While the game is paused neither touches nor drift are processed.
    if (runtime().timeScale() <= 0 || dt <= 0) return;
    if (InputService* input = runtime().service<InputService>())
        for (const Touch& touch : input->state().touches())
            track(touch, dt);
    if (!isTouch) {
        // A factor of 0.1 gives 2.25 units a second here and 3 under a finger, where moveX is also
        // clamped.
        moveX += scroleFactor * 1.5f * dt * 15;
    } else {
        moveX += scroleFactor * 3 * dt * 10;
        moveX = std::clamp(moveX, -10.2f, 15.0f);
    }
    keepInside(isTouch);
    GameObject& self = gameObject();
    // Computed from the start position each time, so displacements do not pile up. The lookAt
    // follows because the aim depends on the new place.
    self.setLocalPosition(originalPosition + Vec3(-MoveX_new, -MoveY_new, 0));
    if (GameObject* look = Look_At.get()) self.lookAt(look->position());
}

const ClassDesc& Map_animation5::describe() {
    static const ClassDesc d = ClassBuilder<Map_animation5>("Map_animation5")
                                   .field("camera", &Map_animation5::camera)
                                   .field("map0", &Map_animation5::map0)
                                   .field("map1", &Map_animation5::map1)
                                   .field("is_animplay", &Map_animation5::is_animplay)
                                   .op("cam_anim", &Map_animation5::cam_anim)
                                   .op("rev_anim", &Map_animation5::rev_anim)
                                   .build();
    return d;
}

void Map_animation5::play(float speed) {
    GameObject* o = camera.get();
    AnimationPlayer* player = o ? o->getComponent<AnimationPlayer>() : nullptr;
    // On this early return playbackSpeed and is_animplay keep their values, yet cam_anim and
    // rev_anim still swap the maps.
    if (!player) {
        refs_.report(*this, camera, "or has no AnimationPlayer");
        return;
    }
    player->stop();
    player->play("map6_anim");
    playbackSpeed = speed;
    is_animplay = true;
}

void Map_animation5::cam_anim() {
    play(1);
    if (GameObject* m = map0.get()) m->setActive(false);
    if (GameObject* m = map1.get()) m->setActive(true);
}

void Map_animation5::rev_anim() {
    play(-1);
    if (GameObject* m = map0.get()) m->setActive(true);
    if (GameObject* m = map1.get()) m->setActive(false);
}

} // namespace tg::game
