// The wheel model. Per step and wheel: the suspension ray's hit gives the extension, the spring-damper gives
// the load along the ground normal, motor and brake torques change the spin, and the tyre pushes the body
// in the ground plane through a small impulse solver whose limits come from the friction curves.
#include "engine/physics/wheel.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace tg::physics {

namespace {

// Below this forward speed (m/s) the slips are measured against it instead, so a wheel at rest reads small
// slips rather than dividing by zero.
constexpr float kSlipSpeedFloor = 1.0f;
// Impulse iterations over the wheels of one body; two wheels settle in three or four.
constexpr int kIterations = 4;
constexpr size_t kMaxWheelsPerPass = 16;

// The brake is a clutch between wheel and frame: in one step it pulls the spin towards its target with at
// most brakeTorque·dt of angular impulse, and never past it. When it gets there with some of that left, it
// holds the wheel through the tyre solve: the tyre's pull on the wheel goes into the brake, so the tyre has
// to slow the body instead of spinning a braked wheel back up for free (which made a locked wheel below a
// few m/s brake far less than its sliding grip).
struct Brake {
    bool held = false;
    float target = 0; // rad/s the wheel is held at
    float left = 0;   // angular impulse (N·m·s) the brake still has for the tyre's pull
};

struct Row {
    WheelState* wheel = nullptr;
    const WheelGround* ground = nullptr;
    bool grounded = false;
    bool bottomed = false; // ground nearer than the radius: the suspension is at its stop
    float radius = 0, inertia = 0;
    Vec3 arm{0.0f}; // contact point relative to the centre of mass
    Vec3 normal{0.0f}, forward{0.0f}, side{0.0f};
    float massNormal = 0, massSide = 0, massLong = 0; // effective masses of the rows
    float capForward = 0, capSide = 0, capTotal = 0;  // impulse limits this step
    float accNormal = 0, accForward = 0, accSide = 0; // accumulated impulses
    float spring = 0;                                 // spring impulse along the normal
    float suspension = 0;                             // spring-damper impulse along the normal
    Brake brake;                                      // how the brake left the wheel for the solve
};

float inverseEffectiveMass(const WheelBody& body, const Vec3& arm, const Vec3& dir) {
    Vec3 a = glm::cross(arm, dir);
    return body.inverseMass + glm::dot(a, body.inverseInertia * a);
}

void applyImpulse(WheelBody& body, const Vec3& arm, const Vec3& impulse) {
    body.linearVelocity += impulse * body.inverseMass;
    body.angularVelocity += body.inverseInertia * glm::cross(arm, impulse);
}

Vec3 contactVelocity(const WheelBody& body, const Row& r) {
    return body.linearVelocity + glm::cross(body.angularVelocity, r.arm) - r.ground->velocity;
}

// One step of the brake towards target (rad/s, 0 or the anti-lock hold); see Brake.
Brake applyBrake(WheelState& w, float inertia, float dt, float target) {
    Brake b;
    const float authority = dt * std::max(w.brakeTorque, 0.0f);
    if (authority <= 0) return b;
    if (w.spin * target < 0) target = 0;                 // turning against the road: the brake just stops it
    if (std::fabs(w.spin) < std::fabs(target)) return b; // slower than the anti-lock hold: let go
    const float gap = w.spin - target;
    const float need = std::fabs(gap) * inertia;
    if (need >= authority) {
        w.spin -= std::copysign(authority / inertia, gap);
        return b;
    }
    w.spin = target;
    b.held = true;
    b.target = target;
    b.left = authority - need;
    return b;
}

// The tyre's pull on a held wheel (angular impulse, positive spins it forward) goes into the brake as far as
// the brake can oppose it; the rest turns the wheel. A brake only ever slows the spin, so a wheel held at a
// non-zero target takes no help from it against a pull that slows it further.
void releaseHeld(WheelState& w, const Brake& b, float pull, float inertia) {
    const float lo = b.target > 0 ? 0.0f : -b.left;
    const float hi = b.target < 0 ? 0.0f : b.left;
    w.spin += (pull - std::clamp(pull, lo, hi)) / inertia;
}

// Motor and brake on a wheel in the air.
void freeSpin(WheelState& w, float inertia, float dt) {
    w.spin += dt * w.motorTorque / inertia;
    applyBrake(w, inertia, dt, 0);
}

// Anti-lock: the spin (rad/s) at which the brake lets go of a wheel rolling at forward speed vLong, the
// spin of the forward curve's peak slip (−extremumSlip braking forwards, +extremumSlip backwards). Why: a
// locked tyre slides at the asymptote grip (the bike's 0.5 of its load, 4.9 m/s²), while holding the slip
// at the peak gives the extremum grip (1.0, 9.8 m/s²); a modern bike's ABS lets the brake off just there.
// Slower than extremumSlip m/s the hold is 0, so a bike still comes to rest on locked wheels.
float antiLockTarget(const WheelSettings& s, float vLong, float radius) {
    if (!s.antiLock) return 0;
    const float slipSpeed =
        std::max(s.forwardFriction.extremumSlip, 0.0f) * std::max(std::fabs(vLong), kSlipSpeedFloor);
    return std::copysign(std::max(std::fabs(vLong) - slipSpeed, 0.0f) / radius, vLong);
}

void solveChunk(std::span<WheelState* const> wheels, std::span<const WheelGround> grounds, WheelBody& body,
                float dt) {
    std::array<Row, kMaxWheelsPerPass> rows;
    const Vec3 up = body.pose.rotation * Vec3(0, 1, 0);
    const Vec3 bodyForward = body.pose.rotation * Vec3(0, 0, 1);
    const size_t n = wheels.size();

    for (size_t k = 0; k < n; ++k) {
        Row& r = rows[k];
        WheelState& w = *wheels[k];
        const WheelSettings& s = w.settings;
        r.wheel = &w;
        r.ground = &grounds[k];
        r.radius = std::max(s.radius, 0.01f);
        // A solid disc, I = ½·m·r², unless the settings give the inertia.
        r.inertia = std::max(s.spinInertia > 0 ? s.spinInertia : 0.5f * s.mass * r.radius * r.radius, 1e-3f);
        const float travel = std::max(s.suspensionDistance, 0.0f);
        if (!r.ground->hit) {
            w.grounded = false;
            w.extension = travel;
            w.hit = WheelHit{};
            w.bodyImpulse = Vec3(0.0f);
            freeSpin(w, r.inertia, dt);
            continue;
        }
        r.grounded = true;
        r.normal = r.ground->normal;
        r.arm = r.ground->point - body.centreOfMass;

        // Suspension. Extension x runs from 0 (wheel centre at the attach point) to the travel; the spring
        // rests at x = target·travel and pushes with spring·(rest − x). All springs act first; the dampers
        // then act on the closing speed the springs leave (below).
        const float x = std::min(r.ground->distance - r.radius, travel);
        r.bottomed = x < 0;
        w.extension = std::clamp(x, 0.0f, travel);
        const float rest = std::clamp(s.targetPosition, 0.0f, 1.0f) * travel;
        const float kn = inverseEffectiveMass(body, r.arm, r.normal);
        r.massNormal = kn > 1e-9f ? 1.0f / kn : 0.0f;
        r.spring = s.spring * (rest - x) * dt;
        applyImpulse(body, r.arm, r.normal * std::max(r.spring, 0.0f));
    }

    for (size_t k = 0; k < n; ++k) {
        Row& r = rows[k];
        if (!r.grounded) continue;
        WheelState& w = *r.wheel;
        const WheelSettings& s = w.settings;
        // Implicit damper: with v the normal speed at the contact and kn the inverse effective mass there,
        // J = −c·dt·v / (1 + c·dt·kn) is the impulse whose force matches the speed it leaves behind, so no
        // damper value overshoots and a body at rest is held by the springs alone. The total never pulls.
        const float kn = r.massNormal > 0 ? 1.0f / r.massNormal : 0.0f;
        const float vn = glm::dot(contactVelocity(body, r), r.normal);
        const float cdt = std::max(s.damper, 0.0f) * dt;
        const float damperImpulse = -cdt * vn / (1.0f + cdt * kn);
        r.suspension = std::max(0.0f, r.spring + damperImpulse);
        applyImpulse(body, r.arm, r.normal * (r.suspension - std::max(r.spring, 0.0f)));
        const float load = r.suspension / dt;

        // Tyre frame in the ground plane: forward is the steered wheel direction flattened onto the ground,
        // side = up × forward points to the wheel's right.
        const Vec3 steered = glm::angleAxis(glm::radians(w.steerAngle), up) * bodyForward;
        Vec3 forward = steered - r.normal * glm::dot(steered, r.normal);
        float len = glm::length(forward);
        r.forward = len > 1e-4f ? forward / len : bodyForward;
        r.side = glm::normalize(glm::cross(r.normal, r.forward));

        // The contact's motion before the tyre acts; motor and brake act on the spin first.
        const Vec3 v = contactVelocity(body, r);
        const float vLong = glm::dot(v, r.forward), vLat = glm::dot(v, r.side);
        w.spin += dt * w.motorTorque / r.inertia;
        // Rolling resistance: a torque of load × coefficient × radius against the spin, never reversing
        // it; the tyre then passes it to the body as a drag of coefficient × load.
        const float rolling = dt * r.ground->rollingResistance * load * r.radius / r.inertia;
        w.spin = std::fabs(w.spin) <= rolling ? 0.0f : w.spin - std::copysign(rolling, w.spin);
        r.brake = applyBrake(w, r.inertia, dt, antiLockTarget(s, vLong, r.radius));
        // Slips: slip ratio forward, tangent of the slip angle sideways.
        const float denom = std::max(std::fabs(vLong), kSlipSpeedFloor);
        const float forwardSlip = (w.spin * r.radius - vLong) / denom;
        const float sidewaysSlip = vLat / denom;

        // Grip = curve(slip) · stiffness. Near standstill the curve's rising foot would let a parked bike
        // creep down a slope, so the grip blends up to the peak value there (static friction).
        const float still = std::clamp(1.0f - std::hypot(vLong, vLat) / kSlipSpeedFloor, 0.0f, 1.0f);
        const FrictionCurve& cf = s.forwardFriction;
        const FrictionCurve& cs = s.sidewaysFriction;
        // The ground's material scales both (grass holds less than tarmac).
        const float ground = r.ground->grip;
        const float gripForward = std::max(cf.evaluate(forwardSlip), still * cf.extremumValue) *
                                  std::max(cf.stiffness, 0.0f) * ground;
        const float gripSide = std::max(cs.evaluate(sidewaysSlip), still * cs.extremumValue) *
                               std::max(cs.stiffness, 0.0f) * ground;
        r.capForward = gripForward * load * dt;
        r.capSide = gripSide * load * dt;
        r.capTotal = std::max(r.capForward, r.capSide);

        // Longitudinal row couples body and spin: an impulse λ along forward raises the contact's forward
        // speed by λ·kF and lowers the tyre surface speed (spin·r) by λ·r²/I, so the slip speed
        // u = spin·r − vLong falls by λ·(r²/I + kF) and λ = u / (r²/I + kF) stops it.
        // A wheel held by its brake does not turn: the row then moves the body alone.
        const float kf = inverseEffectiveMass(body, r.arm, r.forward);
        const float kLong = (r.brake.held ? 0.0f : r.radius * r.radius / r.inertia) + kf;
        r.massLong = kLong > 1e-9f ? 1.0f / kLong : 0.0f;
        const float ks = inverseEffectiveMass(body, r.arm, r.side);
        r.massSide = ks > 1e-9f ? 1.0f / ks : 0.0f;
        // Static grip: the forward slip measured above is mostly this very step's motor push on the spin
        // (with a light wheel, metres per second in one step), not a slide. A tyre that can take that slip
        // back within the peak of its curve holds; only when even the peak cannot does it break loose and
        // slide at the curve's value. Without this a wheel under a torque well inside its grip read a big
        // slip, got the falling end of the curve and spun up for good.
        const float peakForward =
            std::max(cf.extremumValue, 0.0f) * std::max(cf.stiffness, 0.0f) * ground * load * dt;
        if (std::fabs(w.spin * r.radius - vLong) * r.massLong <= peakForward)
            r.capForward = std::max(r.capForward, peakForward);
        r.capTotal = std::max(r.capForward, r.capSide);

        w.grounded = true;
        w.hit.point = r.ground->point;
        w.hit.normal = r.normal;
        w.hit.forwardDir = r.forward;
        w.hit.sidewaysDir = r.side;
        w.hit.force = load;
        w.hit.forwardSlip = forwardSlip;
        w.hit.sidewaysSlip = sidewaysSlip;
        w.hit.collider = r.ground->collider;
        w.hit.body = r.ground->body;
        w.hit.colliderUserData = r.ground->userData;
    }

    // Sequential impulses with clamped totals: each row asks for the impulse that cancels its slip speed,
    // the curve's grip caps the running total, and a friction circle caps both together.
    for (int it = 0; it < kIterations; ++it) {
        for (size_t k = 0; k < n; ++k) {
            Row& r = rows[k];
            if (!r.grounded) continue;
            WheelState& w = *r.wheel;

            const float u = w.spin * r.radius - glm::dot(contactVelocity(body, r), r.forward);
            float total = std::clamp(r.accForward + u * r.massLong, -r.capForward, r.capForward);
            float d = total - r.accForward;
            r.accForward = total;
            applyImpulse(body, r.arm, r.forward * d);
            if (!r.brake.held) w.spin -= d * r.radius / r.inertia;

            const float vLat = glm::dot(contactVelocity(body, r), r.side);
            total = std::clamp(r.accSide - vLat * r.massSide, -r.capSide, r.capSide);
            d = total - r.accSide;
            r.accSide = total;
            applyImpulse(body, r.arm, r.side * d);

            const float mag = std::hypot(r.accForward, r.accSide);
            if (mag > r.capTotal && mag > 0) {
                const float scale = r.capTotal / mag;
                const float dF = r.accForward * (scale - 1), dS = r.accSide * (scale - 1);
                r.accForward += dF;
                r.accSide += dS;
                applyImpulse(body, r.arm, r.forward * dF + r.side * dS);
                if (!r.brake.held) w.spin -= dF * r.radius / r.inertia;
            }

            // At the bump stop the wheel is a hard contact: no further closing along the normal.
            if (r.bottomed) {
                const float vn = glm::dot(contactVelocity(body, r), r.normal);
                total = std::max(0.0f, r.accNormal - vn * r.massNormal);
                d = total - r.accNormal;
                r.accNormal = total;
                applyImpulse(body, r.arm, r.normal * d);
            }
        }
    }

    for (size_t k = 0; k < n; ++k) {
        Row& r = rows[k];
        if (!r.grounded) continue;
        if (r.brake.held) releaseHeld(*r.wheel, r.brake, -r.accForward * r.radius, r.inertia);
        r.wheel->bodyImpulse =
            r.normal * (r.suspension + r.accNormal) + r.forward * r.accForward + r.side * r.accSide;
    }
}

} // namespace

float FrictionCurve::evaluate(float slip) const {
    const float s = std::fabs(slip);
    const float es = std::max(extremumSlip, 1e-4f);
    const float as = std::max(asymptoteSlip, es);
    if (s <= es) {
        // Rises with slope 1.5·value/slip at the origin and arrives flat at the peak.
        const float t = s / es;
        return extremumValue * (1.5f * t - 0.5f * t * t * t);
    }
    if (s < as) {
        const float t = (s - es) / (as - es);
        return extremumValue + (asymptoteValue - extremumValue) * t * t * (3 - 2 * t);
    }
    return asymptoteValue;
}

float WheelState::rpm() const {
    return spin * 60.0f / (2.0f * kPi);
}

WheelRay wheelRay(const WheelState& wheel, const Pose& bodyPose) {
    WheelRay r;
    r.direction = -(bodyPose.rotation * Vec3(0, 1, 0));
    r.lift = std::max(wheel.settings.radius, 0.01f);
    r.origin = bodyPose.position + bodyPose.rotation * wheel.settings.localPosition - r.direction * r.lift;
    r.length = std::max(wheel.settings.suspensionDistance, 0.0f) + 2 * r.lift;
    return r;
}

void solveWheels(std::span<WheelState* const> wheels, std::span<const WheelGround> grounds, WheelBody& body,
                 float dt) {
    if (!(dt > 0)) return;
    const size_t n = std::min(wheels.size(), grounds.size());
    for (size_t start = 0; start < n; start += kMaxWheelsPerPass) {
        size_t count = std::min(kMaxWheelsPerPass, n - start);
        solveChunk(wheels.subspan(start, count), grounds.subspan(start, count), body, dt);
    }
}

} // namespace tg::physics
