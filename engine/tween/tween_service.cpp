/*
 * Binds tweens to game objects and writes each tween's output to its object's transform, in local
 * or world space. bindings_ is indexed by the handle's slot index, and the full handle stored in
 * each entry tells a current binding from one left by an earlier tween. Each frame the tweens
 * advance first, then every binding whose revision has changed is applied.
 */
#include "engine/tween/tween_service.h"

#include "engine/core/runtime.h"

#include <cmath>

namespace tg {
namespace {

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace

TweenService& TweenService::of(Runtime& runtime) {
    if (auto* s = runtime.service<TweenService>()) return *s;
    return runtime.addService(std::make_unique<TweenService>());
}

// Replaces whatever binding the slot had. A dead handle is ignored.
void TweenService::attach(TweenHandle handle, GameObject& object, TweenSpace space) {
    const std::optional<TweenOutput> out = tweens_.output(handle);
    if (!out) return;
    if (bindings_.size() <= handle.index) bindings_.resize(handle.index + 1);
    // The object stays put until the tween moves (a paused tween built where the object stands).
    bindings_[handle.index] = {handle, ObjectRef(&object), space, out->revision};
}

// Places the object without waiting for the next advance, for example after a jump. A revision
// that was already applied is still skipped.
void TweenService::applyNow(TweenHandle handle) {
    if (handle.index < bindings_.size() && bindings_[handle.index].handle == handle)
        apply(bindings_[handle.index]);
}

void TweenService::kill(TweenHandle handle) {
    if (handle.index < bindings_.size() && bindings_[handle.index].handle == handle)
        bindings_[handle.index] = {};
    tweens_.kill(handle);
}

void TweenService::beginFrame(Runtime& runtime, float realDt) {
    advance(realDt * runtime.timeScale());
}

// Completion callbacks run inside the first call, so a tween they replay is placed in the same
// frame. The loop also runs when scaledDt is 0, so jumps show while time is stopped.
void TweenService::advance(float scaledDt) {
    tweens_.advance(scaledDt);
    for (Binding& b : bindings_)
        if (!b.handle.isNull()) apply(b);
}

void TweenService::apply(Binding& b) {
    std::optional<TweenOutput> out = tweens_.output(b.handle);
    GameObject* object = b.object.get();
    // Only the binding is dropped when the object is gone; the tween itself stays alive.
    if (!out || !object) {
        b = {};
        return;
    }
    if (out->revision == b.appliedRevision) return;
    b.appliedRevision = out->revision;
    const bool local = b.space == TweenSpace::local;
    // The tween hands out finite values; the check keeps a bad one from ever reaching a transform.
    const Vec3 own =
        out->lockPosition.any() ? (local ? object->localPosition() : object->position()) : Vec3(0);
    const Vec3 position = out->positionFor(own);
    if (finite(position)) {
        if (local)
            object->setLocalPosition(position);
        else
            object->setPosition(position);
    }
    if (!out->orient) return;
    const Quat ownRotation =
        out->lockRotation.any() ? (local ? object->localRotation() : object->rotation()) : Quat();
    const Quat rotation = out->rotationFor(ownRotation);
    if (finite(rotation)) {
        if (local)
            object->setLocalRotation(rotation);
        else
            object->setRotation(rotation);
    }
}

WaitUntil tweenFinished(const TweenService& service, TweenHandle handle) {
    // The wait keeps a pointer into the service, so the service must outlive it. A killed tween
    // counts as finished.
    const TweenSystem* tweens = &service.tweens();
    return until([tweens, handle] { return tweens->isComplete(handle); });
}

bool Codec<Ease>::fromJson(const Json& j, Ease& e, const LoadContext&, std::string& error) {
    if (j.is_string())
        if (auto found = easeFromName(j.get<std::string>())) return (e = *found), true;
    error = "expected the name of an easing curve, such as \"linear\" or \"easeInOutSine\"";
    return false;
}

Json Codec<Axes>::toJson(const Axes& a) {
    Json out = Json::array();
    if (a.x) out.push_back("x");
    if (a.y) out.push_back("y");
    if (a.z) out.push_back("z");
    return out;
}

bool Codec<Axes>::fromJson(const Json& j, Axes& a, const LoadContext&, std::string& error) {
    // Read into a local so that a bad entry leaves the caller's value unchanged. Order and repeats
    // do not matter: ["z", "x", "x"] sets x and z.
    Axes read;
    bool ok = j.is_array();
    for (size_t i = 0; ok && i < j.size(); ++i) {
        const std::string name = j[i].is_string() ? j[i].get<std::string>() : "";
        if (name == "x")
            read.x = true;
        else if (name == "y")
            read.y = true;
        else if (name == "z")
            read.z = true;
        else
            ok = false;
    }
    if (!ok) {
        error = "expected a list of axes, such as [] or [\"x\", \"z\"]";
        return false;
    }
    a = read;
    return true;
}

} // namespace tg
