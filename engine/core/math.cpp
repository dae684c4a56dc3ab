/*
 * Eases numbers and vectors, wraps angles and builds rotations for the left-handed world. Nothing
 * is remembered between calls: the spring's velocity belongs to the caller, who must pass the same
 * variable each time. The angle versions first reduce their input to the shortest difference with
 * deltaAngle and then work as plain numbers, so their results can leave the 0 to 360 range.
 */
#include "engine/core/math.h"

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace tg {

float clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * clamp01(t);
}

float moveTowards(float current, float target, float maxDelta) {
    // Returning target itself makes the arrival exact: from 2 towards 10 by 3 gives 5, 8, then 10.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // The zero test guards the division below when maxDelta is negative and the points coincide.
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

float wrapDegrees(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -450 gives -90 and then 270.
    if (r < 0) r += 360.0f;
    // A tiny negative such as -0.000001 plus 360 rounds to exactly 360, which must become 0.
    if (r >= 360.0f) r -= 360.0f;
    return r + 0.0f; // never -0
}

float deltaAngle(float current, float target) {
    float d = std::fmod(target - current, 360.0f);
    // From 350 to 10 the raw difference is -340, which the next test turns into 20. An exact half
    // turn comes out as +180 in both directions.
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

float lerpAngle(float a, float b, float t) {
    // Not wrapped: halfway from 350 to 10 is 360.
    return a + deltaAngle(a, b) * clamp01(t);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x). For a step of zero or more it stays between 0 and 1, so a long frame
    // cannot make the spring blow up.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    // Limits speed by pulling the target closer: maxSpeed 10 with smoothTime 0.5 lets the spring
    // see at most 5 units of distance.
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    // No overshoot: landing past the target stops there.
    if ((originalTarget - current > 0.0f) == (result > originalTarget)) {
        result = originalTarget;
        velocity = deltaTime > 0 ? (result - originalTarget) / deltaTime : 0.0f;
    }
    return result;
}

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    float len = glm::length(change);
    // Shortens by length and not per axis, so the direction of travel is kept.
    if (len > maxChange) change = change / len * maxChange;
    Vec3 clampedTarget = current - change;
    Vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vec3 result = clampedTarget + (change + temp) * decay;
    // A positive dot product means the result lies beyond the target as seen from the starting
    // point.
    if (glm::dot(originalTarget - current, result - originalTarget) > 0.0f) {
        result = originalTarget;
        velocity = Vec3(0);
    }
    return result;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
    // Restates the target next to current: 350 towards 10 becomes 350 towards 370, so the spring
    // takes the short way.
    target = current + deltaAngle(current, target);
    return smoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

Quat angleAxis(float degrees, const Vec3& axis) {
    // glm rotates counter-clockwise in a right-handed frame; read in our left-handed world the same numbers
    // turn clockwise seen from the axis's positive end, which is what we want.
    return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

Quat fromToRotation(const Vec3& fromIn, const Vec3& toIn) {
    const float lf = glm::length(fromIn), lt = glm::length(toIn);
    if (lf < 1e-6f || lt < 1e-6f) return Quat(1, 0, 0, 0);
    const Vec3 from = fromIn / lf, to = toIn / lt;
    const float d = glm::dot(from, to);
    // Near a half turn both 1 + d and the cross product shrink towards zero, and the general
    // formula below would have no reliable axis.
    if (d < -0.9999f) {
        // Opposite: half a turn about any axis across them.
        Vec3 axis = glm::cross(Vec3(1, 0, 0), from);
        // When from lies along x, the first cross product vanishes, so y is used instead.
        if (glm::length(axis) < 1e-3f) axis = glm::cross(Vec3(0, 1, 0), from);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    // Adding 1 to the cosine halves the angle once normalized: for a quarter turn, w = 1 and a
    // unit axis become 0.707 each, the quaternion of 90 degrees.
    return glm::normalize(Quat(1.0f + d, glm::cross(from, to)));
}

Quat quatFromEuler(const Vec3& e) {
    return angleAxis(e.y, Vec3(0, 1, 0)) * angleAxis(e.x, Vec3(1, 0, 0)) * angleAxis(e.z, Vec3(0, 0, 1));
}

Vec3 eulerFromQuat(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    // Rotation matrix R = Ry(h) * Rx(p) * Rz(r); read the angles back from its entries.
    glm::mat3 m = glm::mat3_cast(q);
    // glm is column-major: m[col][row].
    float sinPitch = -m[2][1];
    // Rounding can push the entry just past 1, where asin returns NaN.
    sinPitch = std::clamp(sinPitch, -1.0f, 1.0f);
    float pitch = std::asin(sinPitch);
    float heading, roll;
    // Close to straight up or down, the entries read here all shrink towards zero and no longer
    // give usable angles.
    if (std::fabs(sinPitch) < 0.99999f) {
        heading = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the heading.
        heading = std::atan2(-m[0][2], m[0][0]);
        roll = 0.0f;
    }
    return Vec3(wrapDegrees(pitch * kRad2Deg), wrapDegrees(heading * kRad2Deg), wrapDegrees(roll * kRad2Deg));
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    // A forward without length falls back to +z.
    Vec3 f = glm::length(forward) > 1e-8f ? glm::normalize(forward) : Vec3(0, 0, 1);
    Vec3 r = glm::cross(up, f);
    // Forward is parallel to up, or up is zero, so another axis has to give the right vector: x,
    // or z when forward is itself close to x.
    if (glm::length(r) < 1e-6f)
        r = glm::cross(Vec3(1, 0, 0) * (std::fabs(f.x) < 0.9f ? 1.0f : 0.0f) +
                           Vec3(0, 0, 1) * (std::fabs(f.x) < 0.9f ? 0.0f : 1.0f),
                       f);
    r = glm::normalize(r);
    // Recomputed from the other two, so the three axes are square to each other even when up was
    // slanted.
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

std::string formatFixed(float value, int decimals) {
    // The sign survives rounding: -0.001 with two decimals gives "-0.00".
    std::string s = fmt::format("{:.{}f}", value, decimals);
    return s;
}

} // namespace tg
