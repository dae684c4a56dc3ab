// The game as `cmake --install` lays it out: it runs from its prefix, wherever it is started from, and finds
// its content, sounds and font beside its executable.
#include "engine/core/data_paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Installed : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tg-install-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a shell command; returns its exit code, with stderr and stdout in `output`.
    int shell(const std::string& command, std::string& output) {
        FILE* p = ::popen((command + " 2>&1").c_str(), "r");
        std::array<char, 4096> buf;
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
            output.append(buf.data(), n);
        int status = ::pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static void touch(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "{}";
    }
};

TEST_F(Installed, DataIsFoundBesideTheExecutableOrWhereTheCommandLineSays) {
    const tg::DataPaths build = tg::buildTreeDataPaths();
    // No installed layout beside it: the build tree's.
    EXPECT_EQ(tg::findDataPaths(dir / "bin" / "twistgrip").content, build.content);

    const fs::path share = dir / "share" / "twistgrip";
    touch(share / "scenes" / "build.json");
    fs::create_directories(share / "sounds");
    tg::DataPaths installed = tg::findDataPaths(dir / "bin" / "twistgrip");
    EXPECT_EQ(installed.content, share);
    EXPECT_EQ(installed.sounds, share / "sounds");
    EXPECT_EQ(installed.font, build.font); // no font of its own there: the system's

    touch(share / "fonts" / "DejaVuSans.ttf");
    EXPECT_EQ(tg::findDataPaths(dir / "bin" / "twistgrip").font, share / "fonts" / "DejaVuSans.ttf");

    // --content-dir wins; what it lacks comes from the build tree.
    tg::DataPaths given = tg::findDataPaths(dir / "bin" / "twistgrip", dir / "mine");
    EXPECT_EQ(given.content, dir / "mine");
    EXPECT_EQ(given.sounds, build.sounds);
}

TEST_F(Installed, TheInstalledGameRunsFromAnotherFolder) {
    const fs::path prefix = dir / "prefix";
    std::string out;
    ASSERT_EQ(shell("'" + std::string(TWISTGRIP_CMAKE) + "' --install '" + TWISTGRIP_BUILD_DIR +
                        "' --prefix '" + prefix.string() + "'",
                    out),
              0)
        << out;
    const fs::path share = prefix / "share" / "twistgrip";
    ASSERT_TRUE(fs::exists(prefix / "bin" / "twistgrip"));
    EXPECT_TRUE(fs::exists(share / "scenes" / "build.json"));
    EXPECT_TRUE(fs::exists(share / "settings" / "ads.json"));
    EXPECT_TRUE(fs::exists(share / "sounds" / "coin.wav"));
    EXPECT_TRUE(fs::exists(share / "fonts" / "DejaVuSans.ttf"));

    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path dump = elsewhere / "state.json";
    const std::string game =
        "cd '" + elsewhere.string() + "' && '" + (prefix / "bin" / "twistgrip").string() + "'";
    const std::string args =
        " --headless --scene level1 --frames 30 --data-dir '" + (dir / "data").string() + "'";
    out.clear();
    ASSERT_EQ(shell(game + args + " --dump-state '" + dump.string() + "'", out), 0) << out;
    std::ifstream in(dump);
    EXPECT_EQ(nlohmann::json::parse(in)["scene"], "level1");
    EXPECT_EQ(out.find("not found"), std::string::npos) << out; // every clip and the font were there

    // It reads the installed copy: with that copy's scene gone, the level cannot load.
    fs::remove(share / "scenes" / "level1.json");
    out.clear();
    EXPECT_NE(shell(game + args, out), 0);
    EXPECT_NE(out.find((share / "scenes").string()), std::string::npos) << out;
}

TEST_F(Installed, AContentDirWithoutScenesIsABadOption) {
    std::string out;
    EXPECT_EQ(shell("'" + std::string(TWISTGRIP_BINARY) + "' --headless --frames 1 --content-dir '" +
                        dir.string() + "'",
                    out),
              2);
    EXPECT_NE(out.find("--content-dir " + dir.string() + ": no scenes/build.json there"), std::string::npos)
        << out;
}

} // namespace
