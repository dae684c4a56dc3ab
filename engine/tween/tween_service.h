#pragma once
// The runtime's tween service: one TweenSystem advanced once per frame with the frame's scaled time (time
// scale 0 holds every tween), and tweens attached to scene objects, which it places after every advance.
//
// Routines wait for a tween with `co_await tweenFinished(service, handle)`; a killed tween counts as
// finished, so check `isAlive` after the wait when someone else may kill it.
//
// Also here: how the tween's enums and axis choices read from scene files.
#include "engine/core/codec.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/service.h"
#include "engine/tween/tween.h"

#include <vector>

namespace tg {

// Which transform an attached tween drives.
enum class TweenSpace {
    world, // the object's world position and rotation
    local, // its parent-relative position and rotation (the tween's points are then parent-relative too)
};

class TweenService : public Service {
public:
    // The runtime's service; adds one when there is none yet, so components work in any runtime.
    static TweenService& of(Runtime& runtime);

    TweenSystem& tweens() { return tweens_; }
    const TweenSystem& tweens() const { return tweens_; }

    // From now on the tween places the object after every advance in which its output changed (so a
    // paused tween leaves the object free); not at once. Ends when the tween dies or the object goes. One
    // object per tween.
    void attach(TweenHandle handle, GameObject& object, TweenSpace space);
    // Places the attached object at once (after a jump by playBetween or gotoDistance in mid-frame).
    void applyNow(TweenHandle handle);
    // Kills the tween; its object stays where it is.
    void kill(TweenHandle handle);

    // Advances by realDt × the runtime's time scale, then places the attached objects.
    void beginFrame(Runtime& runtime, float realDt) override;
    // Advances by a scaled time of your own (tests, tools), then places the attached objects.
    void advance(float scaledDt);

private:
    struct Binding {
        TweenHandle handle;
        ObjectRef object;
        TweenSpace space = TweenSpace::world;
        uint32_t appliedRevision = 0;
    };
    void apply(Binding& binding);

    TweenSystem tweens_;
    // Indexed by the tween's slot index; a binding whose handle died is dropped when next seen.
    std::vector<Binding> bindings_;
};

// Waits (in a routine) until the tween completes its playback window or dies. Trap: the service must
// outlive the routine; the runtime's own service always does.
WaitUntil tweenFinished(const TweenService& service, TweenHandle handle);

// Scene files: "linear" / "curved".
template <> struct EnumNames<PathType> { static constexpr const char* names[] = {"linear", "curved"}; };
// Scene files: the curve's name, "linear", "easeInOutSine" ...
template <> struct Codec<Ease> {
    static std::string typeName() { return "enum"; }
    static Json toJson(Ease e) { return std::string(easeName(e)); }
    static bool fromJson(const Json& j, Ease& e, const LoadContext&, std::string& error);
};
// Scene files: a list of axis names, [] or ["x", "z"].
template <> struct Codec<Axes> {
    static std::string typeName() { return "axes"; }
    static Json toJson(const Axes& a);
    static bool fromJson(const Json& j, Axes& a, const LoadContext&, std::string& error);
};

} // namespace tg
