#pragma once
// Analytic two-bone inverse kinematics: an upper bone, a lower bone and an end (shoulder, elbow, hand or
// hip, knee, foot) turned so the end reaches a goal, bending in the plane that holds the pole.
#include "engine/core/math.h"

namespace tg {

class GameObject;

// Where the middle joint goes so that a chain of bones upperLength and lowerLength long, rooted at root,
// reaches target (or points straight at it when it is out of reach), bending towards pole (a world point
// on the side the joint should stick out: in front of a knee, behind and below an elbow).
Vec3 twoBoneMiddle(const Vec3& root, const Vec3& target, const Vec3& pole, float upperLength,
                   float lowerLength);

// Turns upper and lower (world rotations) so that end lands on mix(end now, goal, positionWeight) and
// end's world rotation moves towards goalRotation by rotationWeight. Weights 0..1; both 0 change nothing.
// Bone lengths stay as they are.
void solveTwoBone(GameObject& upper, GameObject& lower, GameObject& end, const Vec3& goal,
                  const Quat& goalRotation, const Vec3& pole, float positionWeight, float rotationWeight);

} // namespace tg
