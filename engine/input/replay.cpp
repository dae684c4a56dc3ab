// Releasing a replay frame by frame, and recording one.
#include "engine/input/replay.h"

namespace tg {

std::span<const TimedEvent> ReplayPlayer::release(double frameStart) {
    const size_t first = next_;
    while (next_ < events_.size() && events_[next_].time <= frameStart)
        ++next_;
    return std::span<const TimedEvent>(events_).subspan(first, next_ - first);
}

void Recorder::record(const InputEvent& event) {
    for (size_t i = frameFirst_; i < events_.size(); ++i) {
        InputEvent& earlier = events_[i].event;
        if (auto* mouse = std::get_if<MouseMoveEvent>(&event)) {
            if (auto* sum = std::get_if<MouseMoveEvent>(&earlier)) {
                sum->dx += mouse->dx;
                sum->dy += mouse->dy;
                return;
            }
        } else if (std::holds_alternative<TiltEvent>(event) && std::holds_alternative<TiltEvent>(earlier)) {
            earlier = event;
            return;
        } else if (auto* axis = std::get_if<AxisEvent>(&event)) {
            if (auto* last = std::get_if<AxisEvent>(&earlier); last && last->axis == axis->axis) {
                *last = *axis;
                return;
            }
        }
    }
    events_.push_back({frameStart_, event});
}

} // namespace tg
