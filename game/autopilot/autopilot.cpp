#include "game/autopilot/autopilot.h"

#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "game/bike/bike_control.h"
#include "game/track/road_spline.h"

#include <algorithm>
#include <cmath>

namespace tg::game {

namespace {

constexpr float kShownPerBodySpeed = 2.7f; // BikeControl::speed is body speed × this
constexpr float kSampleStep = 2.0f;        // m between curvature samples ahead

// Distance d metres further along, wrapping a closed road and clamping an open one.
float ahead(const RoadSpline& road, float from, float d) {
    const float length = road.totalLength();
    float at = from + d;
    if (road.closed && length > 0) return std::fmod(at, length);
    return std::min(at, length);
}

Vec3 flat(const Vec3& v) {
    Vec3 f{v.x, 0, v.z};
    const float len = glm::length(f);
    return len > 1e-5f ? f / len : Vec3{0, 0, 1};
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

AutopilotCommand Autopilot::decide(const RoadSpline& road, const Vec3& position, const Vec3& forward,
                                   float speed, const AutopilotSettings& s) {
    AutopilotCommand c;
    c.riding = true;
    const RoadNearest here = road.nearestPoint(position);

    // Steering: the heading error to a point ahead, seen from above in the bike's frame (x right).
    const float look = s.lookAheadBase + s.lookAheadPerSpeed * std::max(speed, 0.0f);
    const Vec3 target = road.positionAt(ahead(road, here.distance, look));
    const Vec3 fwd = flat(forward);
    const Vec3 right{fwd.z, 0, -fwd.x};
    const Vec3 toTarget = target - position;
    const float error = std::atan2(glm::dot(toTarget, right), glm::dot(toTarget, fwd));
    c.steer = std::clamp(s.steerGain * error, -1.0f, 1.0f);

    // Speed: the tightest bend within the preview, against what the grip allows at this speed.
    const float preview = std::max(look, speed * s.previewSeconds);
    float worst = 0;
    for (float d = 0; d <= preview; d += kSampleStep)
        worst = std::max(worst, std::abs(road.curvatureAt(ahead(road, here.distance, d))));
    const float demand = worst * speed * speed;
    if (demand > s.lateralGrip * s.brakeMargin)
        c.throttle = -1;
    else if (demand > s.lateralGrip)
        c.throttle = 0;
    else
        c.throttle = 1;
    // Far off the line (a fall, a wrong turn): creep back rather than race.
    if (std::abs(error) > 1.2f) c.throttle = std::min(c.throttle, 0.4f);
    return c;
}

void Autopilot::beginFrame(Runtime& runtime, float realDt) {
    (void)realDt;
    auto* input = runtime.service<InputService>();
    if (!input) return;
    GameObject* bike = runtime.findWithTag("Mypalyer");
    RoadSpline* road = bike ? findRoad(runtime) : nullptr;
    if (!bike || !road) {
        if (last_.riding) send(*input, {});
        last_ = {};
        return;
    }
    float speed = 0;
    if (auto* control = bike->getComponent<BikeControl>()) speed = control->speed / kShownPerBodySpeed;
    AutopilotCommand c = decide(*road, bike->position(), bike->forward(), speed, settings_);
    send(*input, c);
    last_ = c;
}

void Autopilot::send(InputService& input, const AutopilotCommand& c) {
    // An axis event holds until the next one, so only changes need sending.
    if (!sentAny_ || c.steer != last_.steer) input.queue(AxisEvent{AxisName::Horizontal, c.steer});
    if (!sentAny_ || c.throttle != last_.throttle) input.queue(AxisEvent{AxisName::Vertical, c.throttle});
    sentAny_ = true;
}

} // namespace tg::game
