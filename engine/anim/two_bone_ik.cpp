#include "engine/anim/two_bone_ik.h"

#include "engine/core/object.h"

#include <algorithm>
#include <cmath>

namespace tg {

Vec3 twoBoneMiddle(const Vec3& root, const Vec3& target, const Vec3& pole, float upperLength,
                   float lowerLength) {
    Vec3 toTarget = target - root;
    float distance = glm::length(toTarget);
    const Vec3 dir = distance > 1e-6f ? toTarget / distance : Vec3(0, -1, 0);
    // Out of reach: the chain points straight at the target; too close: as folded as it goes.
    const float reach = upperLength + lowerLength;
    distance = std::clamp(distance, std::abs(upperLength - lowerLength) + 1e-4f, reach - 1e-4f);
    // Law of cosines: the angle at the root between the target line and the upper bone.
    float cosRoot = (upperLength * upperLength + distance * distance - lowerLength * lowerLength) /
                    (2.0f * upperLength * distance);
    cosRoot = std::clamp(cosRoot, -1.0f, 1.0f);
    const float sinRoot = std::sqrt(1.0f - cosRoot * cosRoot);
    // The bend side: the pole's part across the target line; any side when the pole lies on the line.
    Vec3 side = (pole - root) - dir * glm::dot(pole - root, dir);
    if (glm::length(side) < 1e-6f) {
        side = glm::cross(dir, Vec3(1, 0, 0));
        if (glm::length(side) < 1e-6f) side = glm::cross(dir, Vec3(0, 0, 1));
    }
    side = glm::normalize(side);
    return root + (dir * cosRoot + side * sinRoot) * upperLength;
}

void solveTwoBone(GameObject& upper, GameObject& lower, GameObject& end, const Vec3& goal,
                  const Quat& goalRotation, const Vec3& pole, float positionWeight, float rotationWeight) {
    positionWeight = clamp01(positionWeight);
    rotationWeight = clamp01(rotationWeight);
    if (positionWeight > 0) {
        const Vec3 root = upper.position();
        const Vec3 middle = lower.position();
        const Vec3 tip = end.position();
        const Vec3 target = glm::mix(tip, goal, positionWeight);
        const float upperLength = glm::length(middle - root), lowerLength = glm::length(tip - middle);
        if (upperLength > 1e-5f && lowerLength > 1e-5f) {
            const Vec3 newMiddle = twoBoneMiddle(root, target, pole, upperLength, lowerLength);
            upper.setRotation(fromToRotation(middle - root, newMiddle - root) * upper.rotation());
            const Vec3 tipNow = end.position();
            lower.setRotation(fromToRotation(tipNow - newMiddle, target - newMiddle) * lower.rotation());
        }
    }
    if (rotationWeight > 0) end.setRotation(glm::slerp(end.rotation(), goalRotation, rotationWeight));
}

} // namespace tg
