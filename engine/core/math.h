#pragma once
// Math helpers every part of the game leans on. World: x right, y up, z forward (left-handed); Euler angles
// in degrees, x pitch, y heading, z roll, applied roll first, then pitch, then heading.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace tg {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// a + (b - a) * t with t clamped to 0..1.
float lerp(float a, float b, float t);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
// t clamped to 0..1.
float clamp01(float t);
// Moves current towards target by at most maxDelta, never past it.
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
// Shortest signed difference target - current in degrees, in (-180, 180].
float deltaAngle(float current, float target);
// Interpolates degrees along the shorter arc.
float lerpAngle(float a, float b, float t);
// Critically damped spring towards target; velocity is carried between calls. smoothTime in seconds (usual
// 0.1..1), maxSpeed unlimited by default. Never overshoots the target.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = 1e30f);
// smoothDamp on degrees along the shorter arc.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = 1e30f);
// Wraps degrees into [0, 360).
float wrapDegrees(float degrees);

// Euler (degrees: x pitch, y heading, z roll) to a rotation: heading * pitch * roll.
Quat quatFromEuler(const Vec3& eulerDegrees);
// Back to Euler degrees, each in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
// Rotation about an axis by degrees (clockwise seen from the axis's positive end).
Quat angleAxis(float degrees, const Vec3& axis);
// The shortest rotation taking direction from onto direction to (any non-zero lengths; identity when either
// is zero).
Quat fromToRotation(const Vec3& from, const Vec3& to);
// Rotation whose forward (+z) looks along forward with up as near to up as it can.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

// "f2"-style: fixed with the given decimals ("59.50", "-0.01").
std::string formatFixed(float value, int decimals);

} // namespace tg
