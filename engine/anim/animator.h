#pragma once
// Animator: poses a jointed figure (a hierarchy of bone objects below its own object) from data.
//
// Once per frame, after the frame hooks (lateUpdate), while enabled:
//   1. every bone of `skeleton` goes back to its bind pose (the local pose it had at wake-up), then takes
//      the rotations of `basePose`;
//   2. each entry of `blends`, in order, lays its pose over what is there by a weight read from a
//      parameter (weight 0 at `from`, 1 at `to`, clamped; a bool reads 0 or 1), the weight easing there
//      within `fadeTime`;
//   3. the IK handler runs (the component that owns the figure sets its goals there);
//   4. each IK chain with a weight above 0 is solved by analytic two-bone IK.
// A pose names only the bones it moves, by path below the animator's object ("Pelvis/Spine").
//
// Bones should carry no scale of their own: put the visible shape (a scaled mesh) on a child.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tg {

// One bone's part of a pose: its rotation relative to its parent bone (Euler degrees in files).
struct BoneKey {
    std::string bone;
    Quat rotation{1, 0, 0, 0};
    static void describe(RecordBuilder<BoneKey>& b);
};

struct AnimatorPose {
    std::string name;
    std::vector<BoneKey> bones;
    static void describe(RecordBuilder<AnimatorPose>& b);
};

// A pose laid over the poses before it, by a parameter.
struct PoseBlend {
    std::string pose;      // an AnimatorPose name
    std::string parameter; // a float or bool parameter
    float from = 0;        // parameter value of weight 0
    float to = 1;          // parameter value of weight 1 (may be below from)
    float fadeTime = 0.2f; // s for the weight to go all the way; 0 follows at once
    static void describe(RecordBuilder<PoseBlend>& b);
};

// A parameter and its value at wake-up; bools read 0 or 1.
struct AnimatorParameter {
    std::string name;
    bool isBool = false;
    float value = 0;
    static void describe(RecordBuilder<AnimatorParameter>& b);
};

enum class IKGoal { LeftHand = 0, RightHand = 1, LeftFoot = 2, RightFoot = 3 };

// Bones of one limb, and where its middle joint points: `pole` is a point in the animator object's own
// space (in front of the knee, behind the elbow).
struct IKChain {
    IKGoal goal = IKGoal::LeftHand;
    std::string upper, lower, end;
    Vec3 pole{0, 0, 1};
    static void describe(RecordBuilder<IKChain>& b);
};

class Animator : public Component {
public:
    std::vector<std::string> skeleton; // bone paths below this object
    std::string basePose;              // laid first every frame; "" keeps the bind pose
    std::vector<AnimatorPose> poses;
    std::vector<PoseBlend> blends;
    std::vector<AnimatorParameter> parameters;
    std::vector<IKChain> ikChains;

    // Parameters. Unknown names change nothing and warn once each; reads of them give 0 / false.
    void setFloat(std::string_view name, float value);
    void setBool(std::string_view name, bool value);
    float getFloat(std::string_view name) const;
    bool getBool(std::string_view name) const;

    // IK goals in world space, kept until changed. Weights 0..1, 0 at wake-up.
    void setIKPosition(IKGoal goal, const Vec3& worldPosition);
    void setIKRotation(IKGoal goal, const Quat& worldRotation);
    void setIKPositionWeight(IKGoal goal, float weight);
    void setIKRotationWeight(IKGoal goal, float weight);
    float ikPositionWeight(IKGoal goal) const { return goals_[index(goal)].positionWeight; }
    float ikRotationWeight(IKGoal goal) const { return goals_[index(goal)].rotationWeight; }
    Vec3 ikPosition(IKGoal goal) const { return goals_[index(goal)].position; }

    // Called once per evaluation between the pose and the IK solve; the figure's owner sets goals there.
    void setIKHandler(std::function<void()> handler) { ikHandler_ = std::move(handler); }

    // One evaluation with dt seconds for the blend fades (lateUpdate runs it with the frame time).
    void evaluate(float dt);
    // Current weight of blends[i].
    float blendWeight(size_t i) const { return i < blendWeights_.size() ? blendWeights_[i] : 0.0f; }
    // The bone object of a skeleton path; nullptr when unknown.
    GameObject* bone(std::string_view path) const;

    void awake() override;
    void lateUpdate() override;

    static const ClassDesc& describe();

private:
    struct Goal {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        float positionWeight = 0, rotationWeight = 0;
    };
    struct BoneState {
        ObjectRef object;
        Vec3 bindPosition{0};
        Quat bindRotation{1, 0, 0, 0};
    };
    // A pose resolved to skeleton indices.
    struct ResolvedPose {
        std::vector<std::pair<int, Quat>> keys;
    };
    struct ResolvedChain {
        IKGoal goal;
        ObjectRef upper, lower, end;
        Vec3 pole;
    };
    static size_t index(IKGoal g) { return static_cast<size_t>(g); }
    int boneIndex(std::string_view path) const;
    int poseIndex(std::string_view name) const;
    AnimatorParameter* parameter(std::string_view name);
    const AnimatorParameter* parameter(std::string_view name) const;
    void warnOnce(std::string_view what, std::string_view name) const;

    std::vector<BoneState> bones_;
    std::vector<ResolvedPose> resolved_;
    std::vector<int> blendPose_; // per blend: index into resolved_, -1 when unknown
    int basePoseIndex_ = -1;
    std::vector<float> blendWeights_;
    std::vector<ResolvedChain> chains_;
    std::vector<Quat> scratch_;
    std::array<Goal, 4> goals_{};
    std::function<void()> ikHandler_;
    mutable std::vector<std::string> warned_;
};

} // namespace tg

template <> struct tg::EnumNames<tg::IKGoal> {
    static constexpr const char* names[] = {"LeftHand", "RightHand", "LeftFoot", "RightFoot"};
};
