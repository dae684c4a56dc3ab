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
    frameStart_ = nextStart_;
    nextStart_ += realDt;
    if (recorder_) recorder_->beginFrame(frameStart_);
    state_.beginFrame(realDt);
    for (auto& e : queued_) {
        if (recorder_) recorder_->record(e);
        state_.apply(e);
    }
    queued_.clear();
    if (replay_)
        for (const TimedEvent& e : replay_->release(frameStart_))
            state_.apply(e.event);
    state_.endEvents();
}

} // namespace tg
