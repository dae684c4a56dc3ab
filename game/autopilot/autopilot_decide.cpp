// The autopilot's decision: where to point the bike, how fast to go, when to back out. Pure: it sees the
// road, the view of this frame and its own memory, never the scene.
#include "game/autopilot/autopilot.h"
#include "game/track/road_spline.h"

#include <algorithm>
#include <cmath>

namespace tg::game {

namespace {

constexpr float kSampleStep = 2.0f;    // m between curvature samples ahead
constexpr float kStill = 1.0f;         // m/s: below this the bike counts as standing
constexpr float kMovingFreely = 4.0f;  // m/s: above this the back-out attempts are forgotten
constexpr float kWantedRpmFull = 5500; // the bike's wanted rpm at full throttle
constexpr float kMinCurvature = 1e-4f; // 1/m: straighter than this counts as straight
constexpr float kPi = 3.14159265f;
constexpr float kRampBend = 0.002f; // 1/m: a ramp before a bend sharper than this is ridden round
constexpr float kMaxPreview = 400;  // m: the furthest ahead bends are looked for

// Distance d metres further along, wrapping a closed road and clamping an open one.
float ahead(const RoadSpline& road, float from, float d) {
    const float length = road.totalLength();
    const float at = from + d;
    if (road.closed && length > 0) return std::fmod(std::fmod(at, length) + length, length);
    return std::clamp(at, 0.0f, length);
}

// Signed distance along the road from `from` to `to`, the short way round on a closed road.
float along(const RoadSpline& road, float from, float to) {
    float d = to - from;
    const float length = road.totalLength();
    if (road.closed && length > 0) {
        if (d > length / 2) d -= length;
        if (d < -length / 2) d += length;
    }
    return d;
}

Vec3 flat(const Vec3& v) {
    Vec3 f{v.x, 0, v.z};
    const float len = glm::length(f);
    return len > 1e-5f ? f / len : Vec3{0, 0, 1};
}

// Heading error to a point, seen from above in the bike's frame (x right), radians: positive to the right.
float headingError(const Vec3& position, const Vec3& forward, const Vec3& target) {
    const Vec3 fwd = flat(forward);
    const Vec3 right{fwd.z, 0, -fwd.x};
    const Vec3 to = target - position;
    return std::atan2(glm::dot(to, right), glm::dot(to, fwd));
}

// The fastest speed at distance d ahead from which the brakes still make `limit` by then.
float reachable(float limit, float d, float decel) {
    return std::sqrt(limit * limit + 2 * decel * std::max(d, 0.0f));
}

// Something crossing the road (a train, a car on a cross road): the speed that keeps the bike short of
// the crossing while it is on it or will be when the bike gets there; no limit when the bike clears first.
float yieldTo(const RoadSpline& road, const RoadNearest& here, const RoadNearest& at,
              const AutopilotObstacle& o, float alongExtent, float acrossExtent, float acrossSpeed,
              float speed, const AutopilotSettings& s) {
    const float band = road.shape.width / 2 + 1.5f; // the road and a little either side
    // When it is over the road: the time window in which its extent across overlaps the band.
    float in = 0, out = 1e9f;
    if (std::abs(acrossSpeed) < 0.3f) {
        if (std::abs(at.lateral) - acrossExtent > band) return 1e9f; // parked beside the road
    } else {
        const float t1 = (-band - at.lateral - acrossExtent) / acrossSpeed;
        const float t2 = (band - at.lateral + acrossExtent) / acrossSpeed;
        in = std::min(t1, t2);
        out = std::max(t1, t2);
        if (out < 0) return 1e9f; // gone past
    }
    // Where it crosses: its path followed to the centre line.
    float crossAt = at.distance;
    if (std::abs(acrossSpeed) >= 0.3f) {
        const float tc = std::clamp(-at.lateral / acrossSpeed, 0.0f, 30.0f);
        crossAt = road.nearestPoint(o.position + o.velocity * tc).distance;
    }
    const float gap = along(road, here.distance, crossAt) - alongExtent;
    if (gap < -1 || gap > 400) return 1e9f;
    const float pace = std::max(speed, 1.0f);
    const float usIn = (gap - 3) / pace, usOut = (gap + 2 * alongExtent + 5) / pace;
    if (usOut < in - s.yieldMargin || usIn > out + s.yieldMargin) return 1e9f; // it will not meet the bike
    const float stopAt = gap - 6;
    // Planned on gentler brakes: in a bend the bike may not be able to use them all.
    return stopAt <= 0 ? 0.0f : reachable(0, stopAt, s.yieldDecel);
}

// The fastest a bend of curvature k (1/m, > 0) is ridden at, m/s: the grip fades above gripFadeFrom, so
// k·v² = grip − fade·(v − from) there, a quadratic in v.
float cornerSpeed(float k, const AutopilotSettings& s) {
    const float plain = std::sqrt(s.lateralGrip / k);
    if (plain <= s.gripFadeFrom || s.gripFade <= 0) return plain;
    const float f = s.gripFade, c = s.lateralGrip + f * s.gripFadeFrom;
    return (-f + std::sqrt(f * f + 4 * k * c)) / (2 * k);
}

// Where things are relative to the road, and what they ask of the line and the speed.
struct Plan {
    float offset = 0;        // m right of the centre line to ride on
    float speedLimit = 1e9f; // m/s, from things to wait for
    bool passing = false;
};

Plan planAround(const RoadSpline& road, const AutopilotView& view, const RoadNearest& here, float look,
                const AutopilotSettings& s, float currentOffset) {
    Plan plan;
    plan.offset = 0;
    const float half = road.shape.width / 2;
    const float room = std::max(0.0f, half - 1.0f); // keep the bike this far inside the edges
    const float reach = look + view.speed * s.passGap;
    float nearestAhead = 1e9f;
    for (const AutopilotObstacle& o : view.obstacles) {
        const RoadNearest at = road.nearestPoint(o.position);
        const RoadFrame there = road.frameAt(at.distance);
        const Vec3 roadFwd = flat(there.forward), roadRight = flat(there.right);
        // Its box seen along and across the road.
        const Vec3 heading = flat(o.forward);
        const float acrossExtent = std::abs(glm::dot(heading, roadRight)) * o.halfLength +
                                   std::abs(glm::dot(heading, roadFwd)) * o.halfWidth;
        const float alongExtent = std::abs(glm::dot(heading, roadFwd)) * o.halfLength +
                                  std::abs(glm::dot(heading, roadRight)) * o.halfWidth;
        const float gapAlong = along(road, here.distance, at.distance) - alongExtent;
        const float alongSpeed = glm::dot(o.velocity, roadFwd);
        const float acrossSpeed = glm::dot(o.velocity, roadRight);
        const bool crossing = o.kind == AutopilotObstacle::Kind::train ||
                              (o.kind == AutopilotObstacle::Kind::traffic &&
                               std::abs(acrossSpeed) > std::max(0.5f, std::abs(alongSpeed)));
        const float besideRoad = std::abs(at.lateral) - acrossExtent; // < 0: over the centre line
        if (crossing) {
            const float limit =
                yieldTo(road, here, at, o, alongExtent, acrossExtent, acrossSpeed, view.speed, s);
            plan.speedLimit = std::min(plan.speedLimit, limit);
            continue;
        }
        if (gapAlong < -3 || gapAlong > reach) continue;
        if (besideRoad > half) continue; // off the road: no matter
        if (o.kind == AutopilotObstacle::Kind::ramp) {
            // A ramp launches the bike straight on: only worth it where the road runs straight after it.
            float bend = 0;
            for (float d = 0; d <= 50; d += kSampleStep)
                bend = std::max(bend, std::abs(road.bendAt(ahead(road, at.distance, d))));
            if (bend < kRampBend) continue;
        } else {
            const float closing = view.speed - alongSpeed;
            if (closing <= 0.5f && gapAlong > 4) continue; // pulling away or keeping pace: no matter
        }
        if (gapAlong >= nearestAhead) continue;
        // Pass on the side with more room, keeping to the side already taken when both will do.
        const float clear = acrossExtent + s.passClearance;
        const float left = at.lateral - clear, right = at.lateral + clear;
        const bool leftFits = left >= -room, rightFits = right <= room;
        float choice;
        if (leftFits && rightFits)
            choice = std::abs(left - currentOffset) <= std::abs(right - currentOffset) ? left : right;
        else if (leftFits)
            choice = left;
        else if (rightFits)
            choice = right;
        else
            choice = (half + at.lateral > half - at.lateral) ? -room : room; // squeeze by on the wider side
        nearestAhead = gapAlong;
        plan.offset = choice;
        plan.passing = true;
    }
    return plan;
}

} // namespace

float Autopilot::plannedSpeed(const RoadSpline& road, float at, float speed, const AutopilotSettings& s,
                              float stopAt) {
    // Capped, so a wild speed reading (a physics blow-up) cannot make the search endless.
    const float preview = std::min(speed * speed / (2 * s.brakeDecel) + 30, kMaxPreview);
    float planned = s.topSpeed;
    // The tightest curvature around each sample (a metre either side), so a short kink is not stepped
    // over. Neighbouring samples share the metre between them, so it is read once and carried on.
    static_assert(kSampleStep == 2.0f, "the shared side sample assumes samples two metres apart");
    // The table wraps a closed road and clamps an open one as ahead() does.
    const RoadBends& bends = road.bends();
    float behind = std::abs(bends.at(at - 1.0f));
    for (float d = 0; d <= preview; d += kSampleStep) {
        // Every later sample is reached at no less than the brakes alone allow from standing, so once
        // that is no lower than the plan, nothing further ahead can lower it.
        if (reachable(0, d, s.brakeDecel) >= planned) break;
        const float front = std::abs(bends.at(at + d + 1.0f));
        float k = std::max(0.0f, behind);
        k = std::max(k, std::abs(bends.at(at + d)));
        k = std::max(k, front);
        behind = front;
        if (k < kMinCurvature) continue;
        planned = std::min(planned, reachable(cornerSpeed(k, s), d, s.brakeDecel));
    }
    // The road's end is a wall of nothing: be stopped by then, or by stopAt.
    const float end = stopAt >= 0 ? stopAt : road.closed ? -1.0f : road.totalLength();
    if (end >= 0 && end <= road.totalLength())
        planned = std::min(planned, reachable(0, end - at - 5, s.brakeDecel));
    return planned;
}

AutopilotCommand Autopilot::decide(const RoadSpline& road, const AutopilotView& view,
                                   const AutopilotSettings& s, AutopilotMemory& m) {
    AutopilotCommand c;
    c.riding = true;
    const RoadNearest here = road.nearestPoint(view.position);
    const float speed = std::max(view.speed, 0.0f);
    const float half = road.shape.width / 2;
    const bool offRoad = std::abs(here.lateral) > half + 0.5f;

    // The line: centre, or beside whatever is in the way; it slides over at offsetRate.
    const float look = s.lookAheadBase + s.lookAheadPerSpeed * speed;
    const Plan plan = planAround(road, view, here, look, s, m.offset);
    const float step = s.offsetRate * std::max(view.dt, 0.0f);
    m.offset = std::clamp(plan.offset, m.offset - step, m.offset + step);
    c.offset = m.offset;

    const float targetAt = ahead(road, here.distance, look);
    const RoadFrame frame = road.frameAt(targetAt);
    const Vec3 target = frame.position + flat(frame.right) * m.offset;
    const float error = headingError(view.position, view.forward, target);
    // Off the chosen line in a bend, the bike is running wide: steer back harder than the point ahead asks.
    const float drift = here.lateral - m.offset; // m, + right of the line
    c.steer = std::clamp(s.steerGain * error - s.lineGain * drift, -1.0f, 1.0f);

    // Speed: bends and stops ahead, things to wait for, and a slow return when off the surface.
    // No stopping for the road's end before the finish line: the race is won at full speed.
    const bool beforeFinish = view.finishAlong >= 0 && here.distance < view.finishAlong;
    float wanted = std::min(beforeFinish ? plannedSpeed(road, here.distance, speed, s, 1e9f)
                                         : plannedSpeed(road, here.distance, speed, s),
                            plan.speedLimit);
    // Running wide on the outside of a bend: ease off as a rider would, more the wider it gets.
    const float bend = road.curvatureAt(here.distance);
    const float wide = bend > 0 ? -drift : bend < 0 ? drift : 0.0f; // m towards the outside
    const bool runningWide = !offRoad && wide > s.wideFrom;
    if (offRoad) wanted = std::min(wanted, s.offRoadSpeed);
    // Pointing well away from the road (after a fall or a spin): turn round slowly rather than race.
    if (std::abs(error) > 1.2f) wanted = std::min(wanted, 0.5f * s.offRoadSpeed);
    c.targetSpeed = wanted;

    if (speed > wanted + s.brakeOver) {
        c.throttle = -1;
    } else if (speed > wanted - 0.5f) {
        c.throttle = s.coastThrottle;
    } else {
        c.throttle = 1;
        if (s.wheelSlip > 0 && view.wheelRadius > 0) {
            // The throttle caps the driven wheel's rpm: a little over the road's keeps the rear from
            // spinning up in a low gear after braking.
            const float roadRpm = speed / (2 * kPi * view.wheelRadius) * 60;
            const float allowed = roadRpm * (1 + s.wheelSlip) + s.launchRpm;
            c.throttle = std::clamp(allowed / kWantedRpmFull, s.coastThrottle, 1.0f);
        }
    }

    // Brakes on while leaning hard lock the wheels and slide the bike out: ease off the throttle instead.
    const bool leaning = std::abs(bend) * speed * speed > s.brakeLean * s.lateralGrip;
    if (runningWide && c.throttle > 0) c.throttle = std::min(c.throttle, s.coastThrottle);
    if (leaning && !offRoad && c.throttle > 0) {
        // Leaning hard the rear has little grip to spare: hold the speed, no more.
        const float roadRpm = speed / (2 * kPi * std::max(view.wheelRadius, 0.1f)) * 60;
        c.throttle = std::clamp(roadRpm * (1 + s.leanSlip) / kWantedRpmFull, s.coastThrottle, c.throttle);
    }
    // ...unless a train or a crossing car is the reason: a little slide beats that.
    const bool mustStop = speed > plan.speedLimit + s.brakeOver;
    if (leaning && c.throttle < 0 && !offRoad && !mustStop) c.throttle = s.coastThrottle;

    // In the air: wheels straight, no brakes, so it lands rolling.
    if (!view.grounded && !offRoad && here.gap > 1.2f) {
        c.steer = std::clamp(c.steer, -0.2f, 0.2f);
        c.throttle = std::max(c.throttle, s.coastThrottle);
    }

    // Stuck (against a rail, a rock, on its side in a ditch): back out, nose towards the road, then go.
    const bool trying = c.throttle > s.coastThrottle && wanted > kStill;
    if (m.reverseLeft > 0) {
        m.reverseLeft -= view.dt;
        c.recovering = true;
        c.throttle = -1;
        // Backing up turns the nose the other way; alternate sides on repeated attempts.
        const float side = (m.attempts % 2 == 1) ? 1.0f : -1.0f;
        c.steer = std::abs(error) > 0.2f ? -std::copysign(1.0f, error) : side;
        if (m.reverseLeft <= 0) m.stillFor = 0;
        return c;
    }
    if (speed < kStill && trying && !view.crashed) {
        m.stillFor += view.dt;
        if (m.stillFor >= s.stuckAfter) {
            m.reverseLeft = s.reverseFor;
            ++m.attempts;
            m.stillFor = 0;
        }
    } else {
        m.stillFor = 0;
        if (speed > kMovingFreely) m.attempts = 0;
    }
    return c;
}

} // namespace tg::game
