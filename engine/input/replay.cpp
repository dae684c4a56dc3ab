// Releasing a replay frame by frame, and recording one.
#include "engine/input/replay.h"

#include "engine/core/log.h"

#include <cerrno>
#include <cstring>

namespace tg {

// Moves next_ past the due events and returns the stretch it crossed, empty when nothing is due.
// The span points into events_, so it holds only as long as this player keeps its events.
std::span<const TimedEvent> ReplayPlayer::release(double frameStart) {
    const size_t first = next_;
    while (next_ < events_.size() && events_[next_].time <= frameStart)
        ++next_;
    return std::span<const TimedEvent>(events_).subspan(first, next_ - first);
}

// Merges into an event of the current frame where it can, which then keeps its earlier place in
// the order. Motions of 3 and -1 become one of 2. The search starts at frameFirst_, so lines
// already written never change.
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
            // Each axis keeps its own last value, so Horizontal never overwrites Vertical.
            if (auto* last = std::get_if<AxisEvent>(&earlier); last && last->axis == axis->axis) {
                *last = *axis;
                return;
            }
        }
    }
    events_.push_back({frameStart_, event});
}

bool Recorder::open(const std::string& path) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        log::errorf("{}: cannot write replay ({})", path, std::strerror(errno));
        return false;
    }
    const std::string header = formatReplay({});
    // Formatting no events gives just the header comment. A failure here is kept for close() to
    // report.
    if (std::fputs(header.c_str(), file_) < 0 || std::fflush(file_) != 0) failure_ = errno;
    return true;
}

void Recorder::writeFinishedFrames() {
    if (!file_ || written_ == events_.size()) return;
    for (; written_ < events_.size(); ++written_) {
        const TimedEvent& e = events_[written_];
        const std::string line = formatTime(e.time) + " " + formatEvent(e.event) + "\n";
        // Only the first errno is kept, since later failures may just follow from it.
        if (std::fputs(line.c_str(), file_) < 0 && !failure_) failure_ = errno;
    }
    if (std::fflush(file_) != 0 && !failure_) failure_ = errno;
}

bool Recorder::close() {
    if (!file_) return false;
    writeFinishedFrames();
    // fclose can still fail on buffered data, so its result counts as a write too.
    if (std::fclose(file_) != 0 && !failure_) failure_ = errno;
    file_ = nullptr;
    if (failure_) {
        log::errorf("{}: cannot write replay ({})", path_, std::strerror(failure_));
        return false;
    }
    return true;
}

} // namespace tg
