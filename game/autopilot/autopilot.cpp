// The autopilot as a service: finds the road once per scene, looks at the bike and what moves around it,
// asks decide() and queues the answer as input events.
#include "game/autopilot/autopilot.h"

#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/physics/collider.h"
#include "game/bike/bike_control.h"
#include "game/track/road_spline.h"

#include <algorithm>
#include <cmath>

namespace tg::game {

namespace {

constexpr float kShownPerBodySpeed = 2.7f; // BikeControl::speed is body speed × this
constexpr float kSeeingRange = 250;        // m: things further from the bike are not looked at
constexpr const char* kHandBrakeKey = "space";

struct Watched {
    const char* tag;
    AutopilotObstacle::Kind kind;
};
constexpr Watched kWatched[] = {
    {"enemy", AutopilotObstacle::Kind::racer},       {"Traffic", AutopilotObstacle::Kind::traffic},
    {"red2", AutopilotObstacle::Kind::traffic},      {"Train", AutopilotObstacle::Kind::train},
    {"RampCollider", AutopilotObstacle::Kind::ramp},
};

// The obstacle's box in the world: its collider when it has one, else a rider-sized box at its origin.
AutopilotObstacle obstacleOf(GameObject& o, AutopilotObstacle::Kind kind) {
    AutopilotObstacle ob;
    ob.kind = kind;
    const Vec3 scale = glm::abs(o.lossyScale());
    Vec3 size{0.8f, 1.6f, 2.0f};
    Vec3 centre{0.0f};
    if (auto* box = o.getComponent<BoxCollider>()) {
        size = box->size();
        centre = box->center();
    }
    size *= scale;
    ob.position = o.transformPoint(centre);
    ob.forward = o.forward();
    ob.halfWidth = size.x / 2;
    ob.halfLength = size.z / 2;
    return ob;
}

} // namespace

RoadSpline* Autopilot::findRoad(Runtime& runtime) {
    RoadSpline* named = nullptr;
    RoadSpline* longest = nullptr;
    runtime.forEachObject([&](GameObject& o) {
        if (!o.showing()) return;
        auto* road = o.getComponent<RoadSpline>();
        if (!road || !road->enabled() || road->totalLength() <= 0) return;
        if (!named && o.name() == "Road") named = road;
        if (!longest || road->totalLength() > longest->totalLength()) longest = road;
    });
    return named ? named : longest;
}

RoadSpline* Autopilot::road(Runtime& runtime) {
    RoadSpline* cached = road_.get();
    const bool sameScene = roadScene_ == runtime.sceneName() && roadSceneIndex_ == runtime.sceneIndex();
    if (cached && sameScene && cached->enabled() && cached->gameObject().showing()) return cached;
    // A new scene, or the road went away: look again, and forget what was seen in the old one.
    cached = findRoad(runtime);
    road_ = cached;
    GameObject* finish = runtime.findWithTag("Finish");
    finish_ = finish;
    finishAlong_ = finish && cached ? cached->nearestPoint(finish->position()).distance : -1.0f;
    roadScene_ = runtime.sceneName();
    roadSceneIndex_ = runtime.sceneIndex();
    if (!sameScene) {
        seen_.clear();
        memory_ = {};
    }
    return cached;
}

void Autopilot::look(Runtime& runtime, const RoadSpline& road, AutopilotView& view) {
    (void)road;
    const double now = runtime.levelTime();
    const float dt = lastTime_ >= 0 && now > lastTime_ ? static_cast<float>(now - lastTime_) : 0.0f;
    std::vector<Seen> seenNow;
    for (const Watched& w : kWatched) {
        for (GameObject* o : runtime.findAllWithTag(w.tag)) {
            if (glm::length(o->position() - view.position) > kSeeingRange) continue;
            AutopilotObstacle ob = obstacleOf(*o, w.kind);
            for (const Seen& s : seen_)
                if (s.object.get() == o && dt > 0) ob.velocity = (o->position() - s.position) / dt;
            seenNow.push_back({ObjectRef(o), o->position()});
            view.obstacles.push_back(ob);
        }
    }
    seen_ = std::move(seenNow);
}

void Autopilot::beginFrame(Runtime& runtime, float realDt) {
    (void)realDt;
    auto* input = runtime.service<InputService>();
    if (!input) return;
    GameObject* bike = runtime.findWithTag("Mypalyer");
    RoadSpline* road = bike ? this->road(runtime) : nullptr;
    if (!bike || !road) {
        if (last_.riding) send(*input, {});
        last_ = {};
        lastTime_ = -1;
        return;
    }
    AutopilotView view;
    view.position = bike->position();
    view.forward = bike->forward();
    view.up = bike->up();
    const double now = runtime.levelTime();
    view.dt = lastTime_ >= 0 && now > lastTime_ ? static_cast<float>(now - lastTime_) : 0.0f;
    if (auto* control = bike->getComponent<BikeControl>()) {
        view.speed = std::abs(control->speed) / kShownPerBodySpeed;
        view.grounded = control->grounded;
        view.crashed = control->crash;
        view.wheelRadius = control->bikeWheels.setting.Radius;
    }
    view.finishAlong = finish_ ? finishAlong_ : -1.0f;
    look(runtime, *road, view);
    lastTime_ = now;
    AutopilotCommand c = decide(*road, view, settings_, memory_);
    send(*input, c);
    last_ = c;
}

void Autopilot::send(InputService& input, const AutopilotCommand& c) {
    // An axis event holds until the next one, and a key stays down until it goes up: send changes only.
    if (!sentAny_ || c.steer != last_.steer) input.queue(AxisEvent{AxisName::Horizontal, c.steer});
    if (!sentAny_ || c.throttle != last_.throttle) input.queue(AxisEvent{AxisName::Vertical, c.throttle});
    if (c.handBrake != last_.handBrake) input.queue(KeyEvent{kHandBrakeKey, c.handBrake});
    sentAny_ = true;
}

} // namespace tg::game
