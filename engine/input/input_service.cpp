#include "engine/input/input_service.h"

namespace tg {

InputService::~InputService() {
    if (recorder_) writeRecording();
}

bool InputService::writeRecording() { return recorder_ && recorder_->write(recordPath_); }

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
        for (const TimedEvent& e : replay_->release(frameStart_)) state_.apply(e.event);
    state_.endEvents();
}

} // namespace tg
