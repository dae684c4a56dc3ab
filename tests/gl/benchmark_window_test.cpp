// The windowed benchmark, short: the level drawn in a real window with the autopilot riding, frames
// unpaced, and the same one JSON line as the headless run. Runs under xvfb-run with Mesa.
#include "engine/render/render_types.h"

#include <stb_image.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(WindowedBenchmark, DrawsTheLevelAndEndsWithOneJsonLine) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; these tests run under xvfb-run";
    // The process id keeps runs at the same time apart, and anything left under that name is
    // cleared first.
    const fs::path dir = fs::temp_directory_path() / ("tg-bench-window-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path shot = dir / "last.png";
    // The GL driver's own allocations outlive SDL's unloading of it; see app_window_test.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The leak setting is added after whatever the caller has set, so the other options stay in
    // force. The two output streams go to separate files, which keeps log lines out of the JSON.
    const std::string cmd = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' " +
                            TWISTGRIP_BINARY + " --window 320x180 --no-vsync --scene level1 --benchmark" +
                            " --frames 30 --screenshot " + shot.string() + " --data-dir " +
                            (dir / "data").string() + " >" + (dir / "stdout.txt").string() + " 2>" +
                            (dir / "stderr.txt").string();
    const int status = std::system(cmd.c_str());
    std::ifstream in(dir / "stdout.txt");
    const std::string out((std::istreambuf_iterator<char>(in)), {});
    // std::system returns a wait status, so a normal exit has to be established before the exit
    // code is read.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;

    // The first line break must be the last character. Empty output passes too, since npos equals
    // size() - 1 when the size is 0, but the parse below then fails.
    ASSERT_EQ(out.find('\n'), out.size() - 1) << "one line expected:\n" << out;
    // With exceptions off, bad JSON gives a discarded value, which is not an object.
    const auto j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << out;
    // The defaults here are values that the checks reject, so a missing field fails like a wrong
    // one.
    EXPECT_EQ(j.value("scene", ""), "level1");
    EXPECT_EQ(j.value("frames", 0), 30);
    EXPECT_EQ(j.value("outcome", ""), "timeout") << "thirty frames end long before the finish";
    // 30 frames at 1/60 s make 0.5 s of game time, however long the drawing took.
    EXPECT_NEAR(j.value("game_seconds", 0.0), 0.5, 0.02) << "the fixed frame time, not the wall clock";
    EXPECT_GT(j.value("frame_ms_median", 0.0), 0.0);
    EXPECT_LE(j.value("frame_ms_median", 0.0), j.value("frame_ms_p99", 0.0));
    // A screenshot holds the scale still, so the picture does not depend on the machine's speed.
    EXPECT_EQ(j.value("render_scale_auto", true), false);
    EXPECT_EQ(j.value("render_scale", 0.0), 1.0) << "320 × 180 is drawn whole";
    EXPECT_EQ(j.value("render_scale_min", 0.0), 1.0);
    EXPECT_EQ(j.value("render_scale_max", 0.0), 1.0);

    // The window really drew the level: its last frame has the window's size and more than one colour.
    int w = 0, h = 0, n = 0;
    // Asks for three channels whatever the file holds, so a pixel is three bytes in the loop
    // below.
    unsigned char* pixels = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << "no screenshot";
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    int differing = 0;
    // Compares each pixel with the first one, starting at the second. Of the 57600 pixels more
    // than 14400 must differ, so a window cleared to one colour fails.
    for (int i = 3; i < w * h * 3; i += 3)
        differing += pixels[i] != pixels[0] || pixels[i + 1] != pixels[1] || pixels[i + 2] != pixels[2];
    stbi_image_free(pixels);
    EXPECT_GT(differing, w * h / 4);
    fs::remove_all(dir);
}

// Runs once with the automatic scale, which may end anywhere from 0.5 to 1, and once with the
// scale fixed at 0.5. No screenshot is taken, because that would hold the scale still.
TEST(WindowedBenchmark, ReportsTheRenderScaleItEndedAtAndItsRange) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; these tests run under xvfb-run";
    const fs::path dir = fs::temp_directory_path() / ("tg-bench-scale-" + std::to_string(::getpid()));
    const char* asan = std::getenv("ASAN_OPTIONS");
    const struct {
        const char* args;
        bool automatic;
        double lowest, highest; // where the scale may end
    } cases[] = {{"", true, 0.5, 1}, {"--render-scale 0.5", false, 0.5, 0.5}};
    for (const auto& c : cases) {
        // Both cases use the same folder, so it is emptied each time and the second cannot read
        // the output of the first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string cmd = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' " +
                                TWISTGRIP_BINARY + " --window 320x180 --no-vsync --scene level1 --benchmark" +
                                " --frames 40 " + c.args + " --data-dir " + (dir / "data").string() + " >" +
                                (dir / "stdout.txt").string() + " 2>" + (dir / "stderr.txt").string();
        const int status = std::system(cmd.c_str());
        std::ifstream in(dir / "stdout.txt");
        const std::string out((std::istreambuf_iterator<char>(in)), {});
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.args << "\n" << out;
        const auto j = nlohmann::json::parse(out, nullptr, false);
        ASSERT_TRUE(j.is_object()) << out;
        // The default is the opposite of what is expected, so leaving the field out fails.
        EXPECT_EQ(j.value("render_scale_auto", !c.automatic), c.automatic) << c.args;
        const double scale = j.value("render_scale", 0.0);
        EXPECT_GE(scale, c.lowest) << c.args;
        EXPECT_LE(scale, c.highest) << c.args;
        // Together with the next three checks this sets the order: lowest, reported minimum, final
        // scale, reported maximum, highest. The default of 2 lies above any allowed scale and 0
        // below it, so a missing field breaks the chain.
        EXPECT_LE(j.value("render_scale_min", 2.0), scale) << c.args;
        EXPECT_GE(j.value("render_scale_max", 0.0), scale) << c.args;
        EXPECT_GE(j.value("render_scale_min", 0.0), c.lowest) << c.args;
        EXPECT_LE(j.value("render_scale_max", 2.0), c.highest) << c.args;
    }
    fs::remove_all(dir);
}
