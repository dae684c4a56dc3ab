#include "engine/input/input_sdl.h"
#include "engine/input/replay.h"

#include <gtest/gtest.h>

#include <set>

using namespace tg;

namespace {

TimedEvent at(double time, const char* key) {
    return {time, KeyEvent{key, true}};
}

SDL_Event key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}
SDL_Event button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event motion(int x, int y, int xrel, int yrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event stick(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}
SDL_Event pad(Uint32 type, SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}
SDL_Event focusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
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
    add(1 / 60.0f, {motion(100, 100, 3, 1), motion(104, 101, 4, 1), key(SDL_KEYDOWN, SDLK_RIGHT)});
    for (int i = 0; i < 5; ++i)
        add(i % 2 ? 1 / 30.0f : 0.0173f);
    add(1 / 60.0f, {key(SDL_KEYDOWN, SDLK_a), key(SDL_KEYUP, SDLK_RIGHT)}); // snaps the other way
    add(1 / 60.0f, {key(SDL_KEYDOWN, SDLK_SPACE), key(SDL_KEYDOWN, SDLK_LSHIFT), key(SDL_KEYDOWN, SDLK_w)});
    add(1 / 60.0f, {key(SDL_KEYUP, SDLK_a), key(SDL_KEYUP, SDLK_SPACE)});
    add(1 / 60.0f, {button(SDL_MOUSEBUTTONDOWN, 640, 360)});
    add(1 / 60.0f, {motion(650, 360, 10, 0), motion(663, 355, 13, -5)});
    add(1 / 60.0f);
    add(1 / 60.0f, {button(SDL_MOUSEBUTTONUP, 700, 350), finger(SDL_FINGERDOWN, 42, 0.2f, 0.8f)});
    add(1 / 60.0f, {button(SDL_MOUSEBUTTONDOWN, 10, 10), button(SDL_MOUSEBUTTONUP, 12, 10)}); // a click
    add(1 / 60.0f, {finger(SDL_FINGERMOTION, 42, 0.25f, 0.8f), finger(SDL_FINGERMOTION, 42, 0.3f, 0.7f)});
    add(1 / 60.0f, {stick(SDL_CONTROLLER_AXIS_LEFTX, -20000), stick(SDL_CONTROLLER_AXIS_LEFTX, -31000),
                    stick(SDL_CONTROLLER_AXIS_LEFTY, -12000), stick(SDL_CONTROLLER_AXIS_RIGHTX, 9000),
                    stick(SDL_CONTROLLER_AXIS_RIGHTX, 15000)});
    add(1 / 60.0f, {pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A), key(SDL_KEYDOWN, SDLK_l)});
    for (int i = 0; i < 4; ++i)
        add(1 / 60.0f);
    add(1 / 60.0f, {finger(SDL_FINGERUP, 42, 0.3f, 0.7f), stick(SDL_CONTROLLER_AXIS_LEFTX, 0),
                    key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYUP, SDLK_ESCAPE)});
    add(1 / 60.0f, {focusLost()}); // lets go of w, shift, l, the pad's A and its sticks
    for (int i = 0; i < 25; ++i)
        add(1 / 60.0f);
    return frames;
}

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
        recorder.beginFrame(start);
        input.beginFrame(f.dt);
        for (const SDL_Event& e : f.events) {
            std::vector<InputEvent> out;
            sdl.translate(e, out);
            for (const InputEvent& ev : out) {
                recorder.record(ev);
                input.apply(ev);
            }
        }
        input.endEvents();
        run.dumps.push_back(input.dump());
        start += f.dt;
    }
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
        for (const TimedEvent& e : player.release(start))
            input.apply(e.event);
        input.endEvents();
        dumps.push_back(input.dump());
        start += f.dt;
    }
    EXPECT_TRUE(player.finished());
    return dumps;
}

} // namespace

TEST(ReplayPlayer, ReleasesAnEventInTheFirstFrameStartingAtOrAfterIt) {
    const double frame = 1 / 60.0;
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
    r.record(AxisEvent{AxisName::Horizontal, -1});
    r.record(TiltEvent{Vec3(0.2f, 0, -1)});
    r.beginFrame(0.6);
    r.record(MouseMoveEvent{5, 5});
    const std::vector<TimedEvent> expected{{0.5, MouseMoveEvent{4, 1}},
                                           {0.5, AxisEvent{AxisName::Horizontal, -1}},
                                           {0.5, KeyEvent{"g", true}},
                                           {0.5, TiltEvent{Vec3(0.2f, 0, -1)}},
                                           {0.5, AxisEvent{AxisName::Vertical, 0.25f}},
                                           {0.6, MouseMoveEvent{5, 5}}};
    EXPECT_EQ(r.events(), expected);
}

TEST(ReplayRoundTrip, RecordingReplaysToTheSameStateEveryFrame) {
    const std::vector<Frame> frames = session();
    const LiveRun live = playLive(frames);
    ASSERT_GT(std::set<std::string>(live.dumps.begin(), live.dumps.end()).size(), 30u)
        << "the session must keep changing the state";

    const std::string path = ::testing::TempDir() + "roundtrip_test.replay";
    ASSERT_TRUE(writeReplay(path, live.recorded));
    auto read = readReplay(path);
    std::remove(path.c_str());
    ASSERT_TRUE(read);

    const std::vector<std::string> replayed = playReplay(frames, *read);
    ASSERT_EQ(replayed.size(), live.dumps.size());
    for (size_t i = 0; i < replayed.size(); ++i)
        ASSERT_EQ(replayed[i], live.dumps[i]) << "frame " << i;
}
