/*
 * Checks that a requested screenshot reaches the disk as a PNG once a frame has been drawn, and
 * that failures warn and leave no file. A request only notes the path; render gives the renderer a
 * picture, and afterRender then writes what is pending and returns how many files it wrote. The
 * order request, render, afterRender therefore matters.
 */
#include "engine/core/log.h"
#include "engine/platform/screenshot.h"
#include "engine/render/null_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tg;

namespace {

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the directory name, so tests of one run do not see each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("twistgrip_shots_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static bool isPng(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        char magic[8] = {};
        in.read(magic, 8);
        // The PNG signature has a non-text byte before its letters, hence the offset of 1. A file
        // shorter than 8 bytes fails the read and counts as no PNG.
        return in && std::string(magic + 1, 3) == "PNG";
    }

    std::filesystem::path dir;
    NullRenderer renderer;
    log::Capture logged;
};

TEST_F(ScreenshotTest, CaptureAskedDuringAFrameIsWrittenOnceThatFrameIsDrawn) {
    ScreenCapture capture;
    capture.request((dir / "screenshot1.png").string());
    EXPECT_FALSE(std::filesystem::exists(dir / "screenshot1.png")) << "not before the frame is drawn";
    RenderFrame frame;
    frame.width = 32;
    frame.height = 16;
    renderer.render(frame);
    EXPECT_EQ(capture.afterRender(renderer), 1);
    EXPECT_TRUE(isPng(dir / "screenshot1.png"));
    EXPECT_FALSE(capture.pending());
    EXPECT_EQ(capture.afterRender(renderer), 0) << "each request is written once";
}

TEST_F(ScreenshotTest, NothingDrawnOrUnwritablePathWarnsAndWritesNothing) {
    ScreenCapture capture;
    capture.request((dir / "early.png").string());
    EXPECT_EQ(capture.afterRender(renderer), 0);
    EXPECT_EQ(logged.countContaining("nothing has been drawn yet"), 1);

    RenderFrame frame;
    frame.width = 8;
    frame.height = 8;
    renderer.render(frame);
    // The subdirectory was never created, so the file cannot be opened even though a picture is
    // ready.
    EXPECT_FALSE(saveScreenshot(renderer, (dir / "missing" / "shot.png").string()));
    EXPECT_EQ(logged.countContaining("could not be written"), 1);
    EXPECT_FALSE(writePng((dir / "empty.png").string(), Image()));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));
}

} // namespace
