#pragma once
// The whole game in-process, as the headless program runs it: a Session over the shipped content and build
// list, a save store in a folder of its own, optionally the autopilot and a replay, and frames driven one at
// a time so a test can look at the scene between them.
#include "app/session.h"
#include "engine/core/class_desc.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tg::e2e {

// How a level ride ended, with where the bike got to, for the failure message.
struct LevelEnd {
    enum Outcome { Completed, Failed, Timeout } outcome = Timeout;
    float timeLeft = 0;       // the level clock when it ended, s
    float along = 0;          // m of the road ridden
    float roadLength = 0;     // m
    bool fellThrough = false; // the bike dropped far below the road: no panel would ever come
    std::string describe() const;
};

// A screen a run is laid out for; test names read "1280x720".
struct Screen {
    int width, height;
};
void PrintTo(const Screen& s, std::ostream* os);
std::string screenName(const ::testing::TestParamInfo<Screen>& info);

class GameRun : public ::testing::Test {
protected:
    std::filesystem::path dir; // this test's own folder; the save store lives in dir/data
    std::unique_ptr<app::Session> session;
    std::unique_ptr<log::Capture> capture; // the run's log, kept quiet unless TG_VERBOSE is set
    std::optional<AudioSettings> audio;    // the sound backend of the runs opened after; silent when empty

    void SetUp() override;
    void TearDown() override;

    // Opens the game headless with the save store in dir/data; false when it cannot load.
    bool open(app::Options options);
    Runtime& rt() { return session->runtime(); }
    // Seconds of run time at the headless frame time so far.
    double runSeconds() const { return frames_ * dt_; }
    // Runs frames until done() holds, for at most maxSeconds of run time; whether it came true.
    template <typename Done> bool runUntil(Done done, double maxSeconds) {
        for (double end = runSeconds() + maxSeconds; runSeconds() < end; step())
            if (done()) return true;
        return done();
    }
    void runFor(double seconds) {
        runUntil([] { return false; }, seconds);
    }
    // Rides on until the level shows its completion or failure panel, its clock has long run out, or the
    // bike has fallen far below the road (a failure, ended early: the fall would only get slower).
    LevelEnd rideToTheEnd();
    // The log lines so far that contain the fragment, one a line.
    std::string logLinesWith(std::string_view fragment) const;

    // Presses as a player does, through the way every press takes: a finger down and up on the button's
    // centre, so whatever shows on top of it takes the press. Runs the two frames the press and the release
    // land in; a test failure names what took it instead.
    void press(const std::string& path);
    // Waits until the full-screen ad that shows can be closed or skipped, and presses its control.
    void closeAd();
    bool adShowing();
    // A finger's own press, in pixels from the top-left, for the frame to come.
    void touch(TouchAction action, int finger, Vec2 pixel);
    // Where a finger presses this widget: its centre on the screen.
    Vec2 centreOf(const std::string& path);

    // One frame at the headless frame time.
    void step();

private:
    double dt_ = 1.0 / 60;
    long frames_ = 0;
};

} // namespace tg::e2e
