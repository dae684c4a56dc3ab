/*
 * Checks that a recorded play session, written to disk and read back, drives the input state
 * through the same frames again. The live run turns SDL events into input events and hands them to
 * both the recorder and the state; the replay run takes them from a player instead. Both runs dump
 * the state after each frame and the dumps are compared. They must add up frame start times in the
 * same way, because those times decide which frame gets an event. Smaller tests fix the player's
 * release rule and how the recorder merges and saves.
 */
#include "engine/input/input_sdl.h"
#include "engine/input/replay.h"
#include "tests/engine/input/sdl_events.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <fstream>

#include <set>

using namespace tg;
using namespace tg::testing;

namespace {

// A key press at the given time; the player test uses one-letter names so that they can be joined
// into a short string.
TimedEvent at(double time, const char* key) {
    return {time, KeyEvent{key, true}};
}

struct Frame {
    float dt;
    std::vector<SDL_Event> events;
};

// A person playing: uneven frame times, several events in a frame, taps within one frame.
std::vector<Frame> session() {
    std::vector<Frame> frames;
    auto add = [&](float dt, std::vector<SDL_Event> events = {}) {
        frames.push_back({dt, std::move(events)});
    };
    add(1 / 60.0f,
        {mouseMotion(100, 100, 3, 1), mouseMotion(104, 101, 4, 1), keyEvent(SDL_KEYDOWN, SDLK_RIGHT)});
    // Alternates 0.0173 and 1/30 seconds, so that frame starts do not fall on a regular grid.
    for (int i = 0; i < 5; ++i)
        add(i % 2 ? 1 / 30.0f : 0.0173f);
    add(1 / 60.0f, {keyEvent(SDL_KEYDOWN, SDLK_a), keyEvent(SDL_KEYUP, SDLK_RIGHT)}); // snaps the other way
    add(1 / 60.0f, {keyEvent(SDL_KEYDOWN, SDLK_SPACE), keyEvent(SDL_KEYDOWN, SDLK_LSHIFT),
                    keyEvent(SDL_KEYDOWN, SDLK_w)});
    add(1 / 60.0f, {keyEvent(SDL_KEYUP, SDLK_a), keyEvent(SDL_KEYUP, SDLK_SPACE)});
    add(1 / 60.0f, {mouseButton(SDL_MOUSEBUTTONDOWN, 640, 360)});
    add(1 / 60.0f, {mouseMotion(650, 360, 10, 0), mouseMotion(663, 355, 13, -5)});
    add(1 / 60.0f);
    // The finger goes down in the frame where the mouse button comes up, and stays down during the
    // click that follows, so two touch sources overlap.
    add(1 / 60.0f, {mouseButton(SDL_MOUSEBUTTONUP, 700, 350), finger(SDL_FINGERDOWN, 42, 0.2f, 0.8f)});
    add(1 / 60.0f,
        {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), mouseButton(SDL_MOUSEBUTTONUP, 12, 10)}); // a click
    add(1 / 60.0f, {finger(SDL_FINGERMOTION, 42, 0.25f, 0.8f), finger(SDL_FINGERMOTION, 42, 0.3f, 0.7f)});
    add(1 / 60.0f,
        {controllerAxis(SDL_CONTROLLER_AXIS_LEFTX, -20000), controllerAxis(SDL_CONTROLLER_AXIS_LEFTX, -31000),
         controllerAxis(SDL_CONTROLLER_AXIS_LEFTY, -12000), controllerAxis(SDL_CONTROLLER_AXIS_RIGHTX, 9000),
         controllerAxis(SDL_CONTROLLER_AXIS_RIGHTX, 15000)});
    add(1 / 60.0f,
        {controllerButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A), keyEvent(SDL_KEYDOWN, SDLK_l)});
    for (int i = 0; i < 4; ++i)
        add(1 / 60.0f);
    add(1 / 60.0f, {finger(SDL_FINGERUP, 42, 0.3f, 0.7f), controllerAxis(SDL_CONTROLLER_AXIS_LEFTX, 0),
                    keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), keyEvent(SDL_KEYUP, SDLK_ESCAPE)});
    add(1 / 60.0f, {focusLost()}); // lets go of w, shift, l, the pad's A and its sticks
    // A full ramp needs a third of a second to fall back, 20 frames at this rate, so 25 empty
    // frames see it reach 0.
    for (int i = 0; i < 25; ++i)
        add(1 / 60.0f);
    return frames;
}

// One dump per frame, in frame order, next to the events the recorder kept.
struct LiveRun {
    std::vector<std::string> dumps;
    std::vector<TimedEvent> recorded;
};

LiveRun playLive(const std::vector<Frame>& frames) {
    SdlInput sdl;
    sdl.setWindowSize(1280, 720);
    InputState input;
    Recorder recorder;
    LiveRun run;
    double start = 0;
    for (const Frame& f : frames) {
        // Events recorded from here on carry the start time of this frame, not the moment they
        // happened.
        recorder.beginFrame(start);
        input.beginFrame(f.dt);
        for (const SDL_Event& e : f.events) {
            std::vector<InputEvent> out;
            sdl.translate(e, out);
            for (const InputEvent& ev : out) {
                // The state gets each event as it comes while the recorder may merge it with
                // earlier ones. The test thus also proves that the merged events lead to the same
                // state.
                recorder.record(ev);
                input.apply(ev);
            }
        }
        input.endEvents();
        run.dumps.push_back(input.dump());
        // A double sum of float steps. playReplay has to add in the same way, or its frame starts
        // could fall just short of the recorded times.
        start += f.dt;
    }
    // This includes the last frame, although no later beginFrame has closed it.
    run.recorded = recorder.events();
    return run;
}

std::vector<std::string> playReplay(const std::vector<Frame>& frames, std::vector<TimedEvent> events) {
    ReplayPlayer player(std::move(events));
    InputState input;
    std::vector<std::string> dumps;
    double start = 0;
    for (const Frame& f : frames) {
        input.beginFrame(f.dt);
        // The released events are applied between beginFrame and endEvents, exactly where the live
        // run applies its own.
        for (const TimedEvent& e : player.release(start))
            input.apply(e.event);
        input.endEvents();
        dumps.push_back(input.dump());
        start += f.dt;
    }
    // An event left over would have a time after the start of the last frame, so it would never
    // have reached the state.
    EXPECT_TRUE(player.finished());
    return dumps;
}

} // namespace

TEST(ReplayPlayer, ReleasesAnEventInTheFirstFrameStartingAtOrAfterIt) {
    const double frame = 1 / 60.0;
    // b at 0.01 waits for the frame at 1/60, and c, exactly at that start, goes out with it. d,
    // halfway through the next frame, waits for 2/60.
    ReplayPlayer player({at(0, "a"), at(0.01, "b"), at(frame, "c"), at(frame * 1.5, "d"), at(5, "e")});
    auto names = [](std::span<const TimedEvent> events) {
        std::string out;
        for (const TimedEvent& e : events)
            out += std::get<KeyEvent>(e.event).name;
        return out;
    };
    EXPECT_EQ(names(player.release(0)), "a");
    EXPECT_EQ(names(player.release(frame)), "bc");
    EXPECT_EQ(names(player.release(2 * frame)), "d");
    EXPECT_EQ(names(player.release(2 * frame)), "") << "each event once";
    EXPECT_FALSE(player.finished());
    // The end time is that of the last event, and the player reports it before that event has been
    // released.
    EXPECT_EQ(player.endTime(), 5);
    EXPECT_EQ(names(player.release(100)), "e");
    EXPECT_TRUE(player.finished());
}

TEST(Recorder, SumsMouseMotionAndKeepsTheLastTiltAndAxisOfAFrame) {
    Recorder r;
    r.beginFrame(0.5);
    r.record(MouseMoveEvent{1, 2});
    r.record(AxisEvent{AxisName::Horizontal, 0.5f});
    r.record(KeyEvent{"g", true});
    r.record(TiltEvent{Vec3(0.1f, 0, -1)});
    r.record(MouseMoveEvent{3, -1});
    r.record(AxisEvent{AxisName::Vertical, 0.25f});
    // Replaces the earlier Horizontal value but leaves Vertical alone, as each axis keeps its own
    // last value.
    r.record(AxisEvent{AxisName::Horizontal, -1});
    r.record(TiltEvent{Vec3(0.2f, 0, -1)});
    // A new frame ends the merging, so the next mouse move starts an entry of its own.
    r.beginFrame(0.6);
    r.record(MouseMoveEvent{5, 5});
    // A merged event stays where the first of its kind stood: Horizontal comes before the key
    // although its final -1 arrived after it. The mouse sums are 1 + 3 = 4 and 2 - 1 = 1.
    const std::vector<TimedEvent> expected{{0.5, MouseMoveEvent{4, 1}},
                                           {0.5, AxisEvent{AxisName::Horizontal, -1}},
                                           {0.5, KeyEvent{"g", true}},
                                           {0.5, TiltEvent{Vec3(0.2f, 0, -1)}},
                                           {0.5, AxisEvent{AxisName::Vertical, 0.25f}},
                                           {0.6, MouseMoveEvent{5, 5}}};
    EXPECT_EQ(r.events(), expected);
}

TEST(Recorder, WritesEachFrameOnceItIsOverSoAKillKeepsTheRecording) {
    const std::string path = ::testing::TempDir() + "as_it_goes.replay";
    // Opens the file afresh while the recorder still has it open, so it sees what has really been
    // written out and not what waits in a buffer.
    auto onDisk = [&] {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Recorder r;
    ASSERT_TRUE(r.open(path));
    r.beginFrame(0.5);
    r.record(MouseMoveEvent{1, 2});
    r.record(MouseMoveEvent{3, 1});
    EXPECT_EQ(onDisk(), formatReplay({})) << "a frame still adding up is not written yet";
    // Starting the next frame is what writes the one before. The key recorded next is therefore
    // not on disk until close.
    r.beginFrame(0.6);
    r.record(KeyEvent{"g", true});
    EXPECT_EQ(onDisk(), formatReplay(std::vector<TimedEvent>{{0.5, MouseMoveEvent{4, 3}}}));
    ASSERT_TRUE(r.close());
    auto read = readReplay(path);
    std::remove(path.c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (std::vector<TimedEvent>{{0.5, MouseMoveEvent{4, 3}}, {0.6, KeyEvent{"g", true}}}));
    Recorder nowhere;
    log::Capture cap;
    EXPECT_FALSE(nowhere.open("/nonexistent-dir/x.replay"));
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_NE(cap.lines()[0].find("cannot write replay (No such file or directory)"), std::string::npos);
}

TEST(ReplayRoundTrip, RecordingReplaysToTheSameStateEveryFrame) {
    const std::vector<Frame> frames = session();
    const LiveRun live = playLive(frames);
    // 48 frames must give more than 30 different dumps. If the state hardly moved, the comparison
    // below would pass without proving much.
    ASSERT_GT(std::set<std::string>(live.dumps.begin(), live.dumps.end()).size(), 30u)
        << "the session must keep changing the state";

    const std::string path = ::testing::TempDir() + "roundtrip_test.replay";
    // Goes through a real file on purpose: the times are cut to microseconds there, and the events
    // must still land in their own frames.
    ASSERT_TRUE(writeReplay(path, live.recorded));
    auto read = readReplay(path);
    std::remove(path.c_str());
    ASSERT_TRUE(read);

    const std::vector<std::string> replayed = playReplay(frames, *read);
    ASSERT_EQ(replayed.size(), live.dumps.size());
    // Stops at the first frame that differs, since later ones would mostly repeat the same
    // difference.
    for (size_t i = 0; i < replayed.size(); ++i)
        ASSERT_EQ(replayed[i], live.dumps[i]) << "frame " << i;
}
