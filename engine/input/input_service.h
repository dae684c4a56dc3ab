#pragma once
// Input as a runtime service: components read runtime().service<InputService>()->state(). Each frame it
// applies what the device produced (queued by the window), then the replay's events due at the frame's
// start, and records what a person did when asked to.
#include "engine/core/service.h"
#include "engine/input/input.h"
#include "engine/input/replay.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tg {

class InputService : public Service {
public:
    explicit InputService(InputSettings settings = {}) : state_(settings) {}
    ~InputService() override;

    InputState& state() { return state_; }
    const InputState& state() const { return state_; }

    // Plays a recorded stream, frame for frame.
    void setReplay(std::vector<TimedEvent> events) { replay_ = ReplayPlayer(std::move(events)); }
    bool replayFinished() const { return !replay_ || replay_->finished(); }
    // Records device events into path as they come; false and an error line when it cannot be written.
    bool startRecording(const std::string& path) {
        recorder_.emplace();
        return recorder_->open(path);
    }
    // Ends the recording (also when the service goes); false and an error line when a write failed.
    bool finishRecording();
    // An event from the device for the coming frame (the window's event pump calls this).
    void queue(InputEvent event) { queued_.push_back(std::move(event)); }
    // Stands between every event, from the device or the replay, and the state: it puts the events the game
    // should see into `out` (none, the event itself, or others in its place, such as the touches of a
    // replayed click). Without one every event goes through as it is. Recordings keep what came in.
    using Route = std::function<void(const InputEvent& event, std::vector<InputEvent>& out)>;
    void setRoute(Route route) { route_ = std::move(route); }
    // Seconds of unscaled run time at the start of the current frame.
    double runTime() const { return frameStart_; }

    void beginFrame(Runtime& runtime, float realDt) override;

private:
    InputState state_;
    std::optional<ReplayPlayer> replay_;
    std::optional<Recorder> recorder_;
    std::vector<InputEvent> queued_;
    Route route_;
    std::vector<InputEvent> routed_;
    double frameStart_ = 0;
    double nextStart_ = 0;
};

} // namespace tg
