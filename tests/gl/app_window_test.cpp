// The game itself in a window, as a player starts it: the sample scene on both OpenGL paths, checked in
// the screenshot it leaves, and a replayed click on its button. Runs under xvfb-run with Mesa.
#include "engine/render/render_types.h"

// The image reader's implementation is compiled once for this executable, in render_gl_test.cpp.
#include <stb_image.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using tg::Image;

namespace {

struct Rgb {
    int r, g, b;
};

Rgb at(const Image& image, int x, int y) {
    const uint8_t* p = image.pixel(x, y);
    return {p[0], p[1], p[2]};
}

std::string describe(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Pixels inside [x0, x1) × [y0, y1) that pass the test.
template <typename Test> int count(const Image& image, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += test(at(image, x, y)) ? 1 : 0;
    return n;
}

bool titleYellow(Rgb c) {
    return c.r > 190 && c.g > 150 && c.b < 110;
}
bool buttonBlue(Rgb c) {
    return c.b > 160 && c.r < 90 && c.g > 80 && c.g < 150;
}

class AppWindow : public ::testing::TestWithParam<std::string> {
protected:
    fs::path dir;

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; these tests run under xvfb-run";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->name());
        std::replace(name.begin(), name.end(), '/', '-');
        dir = fs::temp_directory_path() / ("tg-app-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Runs the game windowed on the sample scene with this test's GL path; the exit code, stderr in err.
    int run(const std::string& args, std::string& err) {
        std::string errFile = (dir / "stderr.txt").string();
        // Under the sanitizers the game's own leak check would report what the GL driver and D-Bus keep
        // after SDL unloads the driver, with no module names left to suppress them by; our GL code is leak
        // checked in render_gl_test, and the rest of the game in the headless command-line tests.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string env = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
        std::string cmd = env + std::string(TWISTGRIP_BINARY) + " --scene sample --no-vsync " + GetParam() +
                          " --data-dir " + (dir / "data").string() + " " + args + " 2>" + errFile;
        int status = std::system(cmd.c_str());
        std::ifstream e(errFile);
        err.assign(std::istreambuf_iterator<char>(e), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Image load(const fs::path& file) {
        Image image;
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(file.string().c_str(), &w, &h, &n, 4);
        if (!pixels) return image;
        image = Image(w, h);
        std::copy_n(pixels, image.rgba.size(), image.rgba.data());
        stbi_image_free(pixels);
        return image;
    }
};

TEST_P(AppWindow, SampleSceneShowsTheLitBoxTheTitleAndTheButton) {
    fs::path shot = dir / "sample.png";
    std::string err;
    ASSERT_EQ(run("--window 640x360 --frames 5 --screenshot " + shot.string(), err), 0) << err;
    Image image = load(shot);
    ASSERT_EQ(image.width, 640) << err;
    ASSERT_EQ(image.height, 360);

    // The red box stands just below the middle of the view; the face towards the camera takes the sun.
    Rgb box = at(image, 310, 188);
    EXPECT_GT(box.r, 170) << describe(box);
    EXPECT_LT(box.g, 100) << describe(box);
    EXPECT_LT(box.b, 100) << describe(box);
    Rgb sky = at(image, 320, 100), ground = at(image, 100, 300);
    EXPECT_GT(sky.b, sky.r) << "sky " << describe(sky);
    EXPECT_GT(ground.g, ground.b) << "ground " << describe(ground);

    // The title: yellow glyphs at the top centre (canvas 900 × 80 at half scale: x 95..545, y 12..52), and
    // no yellow in the sky under it.
    EXPECT_GT(count(image, 95, 12, 545, 52, titleYellow), 400);
    EXPECT_EQ(count(image, 0, 60, 640, 120, titleYellow), 0);
    // The button: blue, 180 × 45 pixels centred at the bottom (x 230..410, y 295..340), its label in white.
    EXPECT_GT(count(image, 232, 297, 262, 338, buttonBlue), 30 * 41 * 9 / 10);
    EXPECT_GT(count(image, 280, 300, 360, 336, [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; }),
              40);
    EXPECT_EQ(count(image, 200, 200, 440, 260, buttonBlue), 0);
}

TEST_P(AppWindow, FullscreenTakesTheWholeDesktop) {
    fs::path shot = dir / "full.png";
    std::string err;
    ASSERT_EQ(run("--fullscreen --frames 3 --screenshot " + shot.string(), err), 0) << err;
    Image image = load(shot);
    // xvfb-run's screen is 1280 × 720.
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.height, 720);
    Rgb box = at(image, 620, 376);
    EXPECT_GT(box.r, 170) << describe(box);
    EXPECT_LT(box.g, 100) << describe(box);
}

TEST_P(AppWindow, AReplayedClickOnTheButtonChangesTheText) {
    fs::path replay = dir / "click.replay";
    std::ofstream(replay) << "0 click Canvas/Reverse\n";
    fs::path dump = dir / "state.json", shot = dir / "after.png", before = dir / "before.png";
    std::string err;
    ASSERT_EQ(run("--window 640x360 --frames 4 --screenshot " + before.string(), err), 0) << err;
    ASSERT_EQ(run("--window 640x360 --frames 4 --replay " + replay.string() + " --dump-state " +
                      dump.string() + " --screenshot " + shot.string(),
                  err),
              0)
        << err;
    std::ifstream in(dump);
    auto state = nlohmann::json::parse(in);
    std::string text;
    double speed = 0;
    for (auto& o : state["objects"]) {
        for (auto& c : o["components"]) {
            if (o["path"] == "Canvas/Status" && c["type"] == "Text") text = c["fields"]["text"];
            if (o["path"] == "Markers/Marker Left" && c["type"] == "Spinner") speed = c["fields"]["speed"];
        }
    }
    EXPECT_EQ(text, "Reversals: 1");
    EXPECT_EQ(speed, -90) << "the left marker turns the other way";

    // And on the screen: the status line (x 120..520, y 252..277) reads differently.
    Image a = load(before), b = load(shot);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    auto white = [](Rgb c) { return c.r > 230 && c.g > 230 && c.b > 230; };
    int differing = 0;
    for (int y = 252; y < 277; ++y)
        for (int x = 120; x < 520; ++x)
            differing += white(at(a, x, y)) != white(at(b, x, y)) ? 1 : 0;
    EXPECT_GT(differing, 100);
}

INSTANTIATE_TEST_SUITE_P(GlPaths, AppWindow, ::testing::Values(std::string(), std::string("--gles")),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                             return p.param.empty() ? std::string("Core33") : std::string("Es30");
                         });

} // namespace
