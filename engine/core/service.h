#pragma once
// An engine service (physics, rendering, input, audio, the save store) that the runtime calls at fixed
// points of the frame. Services are plugged in by app/ or a test; the core knows none of them by type.
namespace tg {

class Runtime;

class Service {
public:
    virtual ~Service() = default;
    // Before anything else in a frame; realDt is the unscaled frame duration.
    virtual void beginFrame(Runtime&, float realDt) { (void)realDt; }
    // One physics step, after every component's physics-step hook: simulate, then deliver events.
    virtual void physicsStep(Runtime&, float stepSeconds) { (void)stepSeconds; }
    // After the after-frame hooks.
    virtual void render(Runtime&) {}
    // After destroyed objects are gone and a requested scene load took effect.
    virtual void endFrame(Runtime&) {}
};

} // namespace tg
