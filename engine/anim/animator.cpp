/*
 * Poses a skeleton of game objects from named poses, parameters and IK goals. awake resolves the
 * authored names to indices and object references; each late update then builds the rotations in a
 * scratch list, writes them to the bones, calls the IK handler and bends the chains. Parameters
 * and goals keep their values between frames until set again. The resolved lists run parallel to
 * skeleton, poses and blends, so after a change to those awake must run again before the next
 * evaluate.
 */
#include "engine/anim/animator.h"

#include "engine/anim/two_bone_ik.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace tg {

void BoneKey::describe(RecordBuilder<BoneKey>& b) {
    b.field("bone", &BoneKey::bone).field("rotation", &BoneKey::rotation);
}

void AnimatorPose::describe(RecordBuilder<AnimatorPose>& b) {
    b.field("name", &AnimatorPose::name).field("bones", &AnimatorPose::bones);
}

void PoseBlend::describe(RecordBuilder<PoseBlend>& b) {
    b.field("pose", &PoseBlend::pose)
        .field("parameter", &PoseBlend::parameter)
        .field("from", &PoseBlend::from)
        .field("to", &PoseBlend::to)
        .field("fadeTime", &PoseBlend::fadeTime);
}

void AnimatorParameter::describe(RecordBuilder<AnimatorParameter>& b) {
    b.field("name", &AnimatorParameter::name)
        .field("isBool", &AnimatorParameter::isBool)
        .field("value", &AnimatorParameter::value);
}

void IKChain::describe(RecordBuilder<IKChain>& b) {
    b.field("goal", &IKChain::goal)
        .field("upper", &IKChain::upper)
        .field("lower", &IKChain::lower)
        .field("end", &IKChain::end)
        .field("pole", &IKChain::pole);
}

void Animator::warnOnce(std::string_view what, std::string_view name) const {
    // The kind is part of the key, so a pose and a parameter that share a missing name each get
    // their own warning.
    std::string key = std::string(what) + ":" + std::string(name);
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    log::warningf("{}: Animator has no {} \"{}\"; add it to the animator's {}", gameObject().path(), what,
                  name,
                  what == "bone"   ? "skeleton"
                  : what == "pose" ? "poses"
                                   : "parameters");
}

int Animator::boneIndex(std::string_view path) const {
    for (size_t i = 0; i < skeleton.size(); ++i)
        if (skeleton[i] == path) return static_cast<int>(i);
    return -1;
}

int Animator::poseIndex(std::string_view name) const {
    for (size_t i = 0; i < poses.size(); ++i)
        if (poses[i].name == name) return static_cast<int>(i);
    return -1;
}

GameObject* Animator::bone(std::string_view path) const {
    const int i = boneIndex(path);
    // The size check makes this return null, rather than read past the end, before awake has
    // filled bones_.
    return i < 0 || i >= static_cast<int>(bones_.size()) ? nullptr : bones_[i].object.get();
}

void Animator::awake() {
    bones_.clear();
    for (const std::string& path : skeleton) {
        BoneState s;
        if (GameObject* o = gameObject().findChild(path)) {
            s.object = o;
            // The bind pose is whatever the object holds at this moment, so bones must be at rest
            // when awake runs.
            s.bindPosition = o->localPosition();
            s.bindRotation = o->localRotation();
        } else {
            log::warningf("{}: Animator skeleton bone \"{}\" is not below it; it stays still",
                          gameObject().path(), path);
        }
        // A missing bone still gets an entry with no object, which keeps bones_ in step with the
        // indices boneIndex returns.
        bones_.push_back(s);
    }
    resolved_.clear();
    for (const AnimatorPose& pose : poses) {
        ResolvedPose r;
        for (const BoneKey& key : pose.bones) {
            const int i = boneIndex(key.bone);
            if (i < 0)
                log::warningf("{}: Animator pose \"{}\" names bone \"{}\", which is not in the skeleton",
                              gameObject().path(), pose.name, key.bone);
            else
                r.keys.emplace_back(i, key.rotation);
        }
        // Added even when no key resolved, so that a pose's index is the same in both lists.
        resolved_.push_back(std::move(r));
    }
    basePoseIndex_ = basePose.empty() ? -1 : poseIndex(basePose);
    if (!basePose.empty() && basePoseIndex_ < 0) warnOnce("pose", basePose);
    blendPose_.clear();
    for (const PoseBlend& blend : blends) {
        const int p = poseIndex(blend.pose);
        if (p < 0) warnOnce("pose", blend.pose);
        if (!parameter(blend.parameter)) warnOnce("parameter", blend.parameter);
        // An unknown pose is stored as -1 to keep the list parallel to blends; evaluate skips it.
        blendPose_.push_back(p);
    }
    blendWeights_.assign(blends.size(), -1.0f); // -1: not yet evaluated, the first frame takes it at once
    chains_.clear();
    for (const IKChain& chain : ikChains) {
        // bone() reads bones_, so chains can be resolved only after the loop that fills it.
        ResolvedChain c{chain.goal, bone(chain.upper), bone(chain.lower), bone(chain.end), chain.pole};
        if (!c.upper || !c.lower || !c.end) {
            log::warningf("{}: Animator IK chain {} names bones missing from the skeleton; it is skipped",
                          gameObject().path(), EnumNames<IKGoal>::names[index(chain.goal)]);
            continue;
        }
        chains_.push_back(c);
    }
    scratch_.resize(bones_.size());
}

void Animator::lateUpdate() {
    evaluate(deltaTime());
}

void Animator::evaluate(float dt) {
    // Each frame starts over from the bind pose. Blending onto last frame's result would pile up
    // and drive the bones ever closer to the blended pose.
    for (size_t i = 0; i < bones_.size(); ++i)
        scratch_[i] = bones_[i].bindRotation;
    if (basePoseIndex_ >= 0)
        for (const auto& [bone, rotation] : resolved_[basePoseIndex_].keys)
            scratch_[bone] = rotation;
    for (size_t b = 0; b < blends.size(); ++b) {
        const PoseBlend& blend = blends[b];
        const AnimatorParameter* p = parameter(blend.parameter);
        const float value = p ? (p->isBool ? (p->value != 0 ? 1.0f : 0.0f) : p->value) : 0.0f;
        const float span = blend.to - blend.from;
        // From 0.2 to 0.6, a value of 0.3 gives 0.25. A range may run downwards: from 0 to -1, a
        // value of -0.5 gives 0.5. When both ends are equal, the division is avoided and the blend
        // switches fully on at that value.
        const float target =
            std::abs(span) < 1e-6f ? (value >= blend.to ? 1.0f : 0.0f) : clamp01((value - blend.from) / span);
        float& w = blendWeights_[b];
        if (w < 0 || blend.fadeTime <= 0)
            w = target;
        else
            w = moveTowards(w, target, dt / blend.fadeTime);
        if (w <= 0 || blendPose_[b] < 0) continue;
        for (const auto& [bone, rotation] : resolved_[blendPose_[b]].keys)
            scratch_[bone] = glm::slerp(scratch_[bone], rotation, w);
    }
    for (size_t i = 0; i < bones_.size(); ++i) {
        GameObject* o = bones_[i].object.get();
        if (!o) continue;
        // Positions are reset as well, so nothing that moved a bone since the last frame carries
        // over.
        o->setLocalPosition(bones_[i].bindPosition);
        o->setLocalRotation(scratch_[i]);
    }
    // Called once the blended pose is on the bones and before the chains are solved, so the
    // handler can read that pose and set goals that take effect this frame.
    if (ikHandler_) ikHandler_();
    for (const ResolvedChain& c : chains_) {
        const Goal& g = goals_[index(c.goal)];
        // With both weights at 0 the chain keeps its blended pose.
        if (g.positionWeight <= 0 && g.rotationWeight <= 0) continue;
        GameObject *upper = c.upper.get(), *lower = c.lower.get(), *end = c.end.get();
        // Fetched and checked every frame, since a bone may have been destroyed after awake.
        if (!upper || !lower || !end) continue;
        // The pole is given in the animator's own space and converted here each frame, so the bend
        // direction turns with the character.
        solveTwoBone(*upper, *lower, *end, g.position, g.rotation, gameObject().transformPoint(c.pole),
                     g.positionWeight, g.rotationWeight);
    }
}

AnimatorParameter* Animator::parameter(std::string_view name) {
    for (AnimatorParameter& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

const AnimatorParameter* Animator::parameter(std::string_view name) const {
    // The cast is harmless because the other overload only searches and changes nothing.
    return const_cast<Animator*>(this)->parameter(name);
}

void Animator::setFloat(std::string_view name, float value) {
    if (AnimatorParameter* p = parameter(name))
        p->value = std::isfinite(value) ? value : 0.0f;
    else
        warnOnce("parameter", name);
}

void Animator::setBool(std::string_view name, bool value) {
    if (AnimatorParameter* p = parameter(name))
        p->value = value ? 1.0f : 0.0f;
    else
        warnOnce("parameter", name);
}

float Animator::getFloat(std::string_view name) const {
    const AnimatorParameter* p = parameter(name);
    return p ? p->value : 0.0f;
}

bool Animator::getBool(std::string_view name) const {
    const AnimatorParameter* p = parameter(name);
    // Any value other than 0 counts as true, the same test evaluate uses for bool parameters.
    return p && p->value != 0;
}

void Animator::setIKPosition(IKGoal goal, const Vec3& worldPosition) {
    // Goals are in world space and have no effect on the chain while both their weights are 0.
    goals_[index(goal)].position = worldPosition;
}

void Animator::setIKRotation(IKGoal goal, const Quat& worldRotation) {
    goals_[index(goal)].rotation = worldRotation;
}

void Animator::setIKPositionWeight(IKGoal goal, float weight) {
    // Weights are held to 0..1, so 1.5 is stored as 1.
    goals_[index(goal)].positionWeight = clamp01(weight);
}

void Animator::setIKRotationWeight(IKGoal goal, float weight) {
    goals_[index(goal)].rotationWeight = clamp01(weight);
}

const ClassDesc& Animator::describe() {
    // Built on the first call and shared by later ones.
    static const ClassDesc d = ClassBuilder<Animator>("Animator")
                                   .field("skeleton", &Animator::skeleton)
                                   .field("basePose", &Animator::basePose)
                                   .field("poses", &Animator::poses)
                                   .field("blends", &Animator::blends)
                                   .field("parameters", &Animator::parameters)
                                   .field("ikChains", &Animator::ikChains)
                                   .build();
    return d;
}

} // namespace tg
