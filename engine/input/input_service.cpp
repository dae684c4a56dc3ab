/*
 * Drives input frame by frame: queued device events are recorded as they came, then routed and
 * applied to the state, and the replay's due events follow through the same route without being
 * recorded.
 */
#include "engine/input/input_service.h"

namespace tg {

InputService::~InputService() {
    finishRecording();
}

bool InputService::finishRecording() {
    if (!recorder_) return true;
    const bool ok = recorder_->close();
    recorder_.reset();
    return ok;
}

void InputService::beginFrame(Runtime&, float realDt) {
    // A frame starts where the previous one ended: durations 0.5 and 0.25 give starts 0, 0.5 and
    // 0.75.
    frameStart_ = nextStart_;
    nextStart_ += realDt;
    if (recorder_) recorder_->beginFrame(frameStart_);
    state_.beginFrame(realDt);
    auto apply = [&](const InputEvent& e) {
        if (!route_) return state_.apply(e);
        routed_.clear();
        route_(e, routed_);
        for (const InputEvent& r : routed_)
            state_.apply(r);
    };
    // Taken out first: what is queued meanwhile waits for the next frame.
    std::vector<InputEvent> device;
    device.swap(queued_);
    for (auto& e : device) {
        if (recorder_) recorder_->record(e);
        apply(e);
    }
    if (replay_)
        for (const TimedEvent& e : replay_->release(frameStart_))
            apply(e.event);
    state_.endEvents();
}

} // namespace tg
