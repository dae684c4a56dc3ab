// The benchmark run as the command line gives it: one JSON line of figures on standard output.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The code stays -1 when the program did not exit by itself, for example when a signal ended it.
struct RunResult {
    int code = -1;
    std::string out;
};

// env: assignments and unsets for `env` ("-u DISPLAY"), or "".
RunResult twistgrip(const std::string& args, const std::string& env = "") {
    RunResult r;
    // The shell runs this string, so args may use its quoting. Standard error is dropped, which
    // leaves only the benchmark's own output to check.
    const std::string cmd =
        (env.empty() ? "" : "env " + env + " ") + std::string(TWISTGRIP_BINARY) + " " + args + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    // Read to the end before pclose: a child blocked on a full pipe would not exit.
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct AutopilotBenchmark : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id and test name keep tests that run side by side out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("tg-bench-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Gives back the parsed line, or an empty object when the output is unusable, so later value()
    // calls read their defaults instead of throwing. The checks are EXPECTs because ASSERT cannot
    // be used in a function that returns a value.
    nlohmann::json line(const std::string& args) {
        const RunResult r = twistgrip(args + " --data-dir " + (dir / "data").string());
        EXPECT_EQ(r.code, 0);
        EXPECT_FALSE(r.out.empty());
        // The first newline must also be the last character: 80 characters in all put it at index
        // 79. Empty output would pass here, since npos equals size() - 1 when the size is 0, so
        // the check above has to catch it.
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line expected:\n" << r.out;
        // With exceptions off, bad JSON gives a discarded value, which is not an object.
        auto j = nlohmann::json::parse(r.out, nullptr, false);
        EXPECT_TRUE(j.is_object()) << r.out;
        return j.is_object() ? j : nlohmann::json::object();
    }
};

} // namespace

TEST_F(AutopilotBenchmark, RidesLevel1ToTheCompletionPanel) {
    const auto j = line("--headless --scene level1 --benchmark");
    // The keys are checked by name first, because the defaults below could hide a lost one: a
    // median read as 0.0 would still pass as no larger than the p99.
    for (const char* key : {"scene", "frames", "game_seconds", "wall_seconds", "realtime_ratio",
                            "frame_ms_median", "frame_ms_p99", "write_frames", "write_frame_ms_p99",
                            "write_frame_ms_max", "store_wait_ms_max", "peak_rss_mb", "outcome"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j.value("scene", ""), "level1");
    EXPECT_EQ(j.value("outcome", ""), "completed");
    EXPECT_GT(j.value("frames", 0), 60);
    EXPECT_GT(j.value("game_seconds", 0.0), 1.0);
    EXPECT_GT(j.value("peak_rss_mb", 0.0), 1.0);
    EXPECT_LE(j.value("frame_ms_median", 0.0), j.value("frame_ms_p99", 0.0));
    EXPECT_GE(j.value("write_frames", 0), 1) << "the finish's reward is a write";
    EXPECT_LE(j.value("write_frame_ms_p99", 0.0), j.value("write_frame_ms_max", 0.0));
    EXPECT_GT(j.value("write_frame_ms_max", 0.0), 0.0);
    EXPECT_GT(j.value("store_wait_ms_max", 0.0), 0.0);
    // One wait cannot outlast the run. The factor turns seconds into milliseconds, so a run of 2 s
    // allows at most 2000.
    EXPECT_LE(j.value("store_wait_ms_max", 0.0), j.value("wall_seconds", 0.0) * 1000);
}

// A frame cap ends the run early: no panel yet, so the outcome is a timeout, and still one line.
TEST_F(AutopilotBenchmark, AFrameCapEndsInATimeout) {
    const auto j = line("--headless --scene level1 --benchmark --frames 30");
    EXPECT_EQ(j.value("frames", 0), 30);
    EXPECT_EQ(j.value("outcome", ""), "timeout");
}

// The benchmark stays headless unless the window is asked for; then it needs a display like any windowed run.
TEST_F(AutopilotBenchmark, RunsInTheWindowOnlyWhenAskedFor) {
    // All three are unset so that a desktop session running the tests cannot lend the program a
    // display.
    const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    const std::string data = " --data-dir " + (dir / "data").string();
    const RunResult headless = twistgrip("--scene level1 --benchmark --frames 3" + data, noDisplay);
    EXPECT_EQ(headless.code, 0);
    EXPECT_NE(headless.out.find("\"frames\":3"), std::string::npos) << headless.out;
    const RunResult windowed =
        twistgrip("--window --no-vsync --scene level1 --benchmark --frames 3" + data, noDisplay);
    EXPECT_EQ(windowed.code, 1) << "no window without a display";
    EXPECT_EQ(windowed.out, "");
}
