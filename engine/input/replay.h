#pragma once
// Replays: input events stamped with the time of the frame they belong to, one a line in a text file
// (docs/replay-format.md), read back and released frame by frame.
//
// Times are seconds of unscaled run time: the start time of a frame is the sum of the real durations of
// the frames before it (0 for the first frame). Game time would stand still while the game is paused, and
// events from many frames would then fall into one.
//
// Frame rule: an event at time t is applied in the first frame whose start time is >= t. The recorder stamps
// each event with the start time of the frame that applies it, so the event lands in that same frame again.
#include "engine/input/input.h"

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tg {

struct TimedEvent {
    double time = 0; // seconds of unscaled run time, >= 0
    InputEvent event;
    bool operator==(const TimedEvent&) const = default;
};

// What a replay file may hold; a longer line or a bigger file is refused with one error line.
inline constexpr size_t kMaxReplayLine = 4096;       // characters of one line, its comment aside
inline constexpr size_t kMaxReplayBytes = 64u << 20; // 64 MB: hours of play
inline constexpr double kMaxReplayTime = 1e9;        // seconds (31 years), written to the microsecond

// Parses replay text. On the first bad line logs "error: FILE:LINE: <what is wrong>" and returns nothing:
// a replay is used whole or not at all. fileName only names the file in that line.
std::optional<std::vector<TimedEvent>> parseReplay(std::string_view text, std::string_view fileName);
// Reads and parses a replay file; an unreadable file logs "error: FILE: cannot read replay".
std::optional<std::vector<TimedEvent>> readReplay(const std::string& path);

// One event as the text after the time: "key down left shift", "touch up 0 0.5 0.25".
std::string formatEvent(const InputEvent& event);
// Time as written: rounded down to the microsecond, trailing zeros dropped ("1.016666", "2").
std::string formatTime(double seconds);
// The whole file, one "<time> <event>" line each, with a header comment.
std::string formatReplay(std::span<const TimedEvent> events);
// Writes formatReplay to path; false and an error line when it cannot be written.
bool writeReplay(const std::string& path, std::span<const TimedEvent> events);

// Hands a replay's events to the frames they belong to.
class ReplayPlayer {
public:
    ReplayPlayer() = default;
    // events in non-decreasing time, as parseReplay gives them.
    explicit ReplayPlayer(std::vector<TimedEvent> events) : events_(std::move(events)) {}

    // The events due by a frame that starts at frameStart (seconds of unscaled run time): every event not
    // yet released whose time is <= frameStart. Call once per frame with growing times.
    std::span<const TimedEvent> release(double frameStart);
    // Every event has been released.
    bool finished() const { return next_ >= events_.size(); }
    // Time of the last event (0 when empty).
    double endTime() const { return events_.empty() ? 0 : events_.back().time; }

private:
    std::vector<TimedEvent> events_;
    size_t next_ = 0;
};

// Keeps what a person does (the events of the SDL translation) with the start time of the frame that
// applies them, so a replay of the recording gives the same InputState frame by frame.
class Recorder {
public:
    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder() {
        if (file_) std::fclose(file_);
    }
    // Call before recording a frame's events; frameStart in seconds of unscaled run time, growing.
    void beginFrame(double frameStart) {
        writeFinishedFrames();
        frameStart_ = frameStart;
        frameFirst_ = events_.size();
    }
    // Records one event of the current frame. Within a frame, mouse motion adds up and a later tilt or axis
    // value replaces an earlier one, since only the frame's sum or last value reaches the state.
    void record(const InputEvent& event);
    const std::vector<TimedEvent>& events() const { return events_; }

    // Writes to path as it goes: each frame's lines once the frame is over, flushed, so a crash or a kill
    // keeps the recording up to that moment. False and an error line when the file cannot be made.
    bool open(const std::string& path);
    // Writes what is left and closes; false and an error line when any write failed.
    bool close();

private:
    void writeFinishedFrames();

    double frameStart_ = 0;
    size_t frameFirst_ = 0; // index of the current frame's first event
    std::vector<TimedEvent> events_;
    std::string path_;
    std::FILE* file_ = nullptr;
    size_t written_ = 0; // events already in the file
    int failure_ = 0;    // errno of the first failed write
};

} // namespace tg
