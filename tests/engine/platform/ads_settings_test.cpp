// The ad settings file: what it sets, and that a bad one falls back to test mode with one line.
#include "engine/core/log.h"
#include "engine/platform/ads_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tg;
namespace fs = std::filesystem;

namespace {
const fs::path kFixtures = fs::path(TWISTGRIP_FIXTURES) / "ads";

// Keeps expected warnings out of the test output and turns stderr back on afterwards, so that
// later tests in the same process still print theirs.
struct AdSettingsFile : ::testing::Test {
    void SetUp() override { log::setStderr(false); }
    void TearDown() override { log::setStderr(true); }
};
} // namespace

TEST_F(AdSettingsFile, FileSetsIdentifiersAndStandInKnobs) {
    // Must exist before the load, because it can only hold lines logged during its lifetime.
    log::Capture capture;
    AdSettings s = loadAdSettings(kFixtures / "custom.json");
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(s.applicationId, "app-a");
    EXPECT_EQ(s.bannerTopL, "unit-tl");
    EXPECT_EQ(s.bannerBottomR, "unit-br");
    EXPECT_EQ(s.SplashinterstitialID, "unit-splash");
    EXPECT_EQ(s.videoGameId, "game-7");
    EXPECT_FALSE(s.testMode);
    EXPECT_FLOAT_EQ(s.standIn.loadDelaySeconds, 0.5f);
    EXPECT_FALSE(s.standIn.fill("unit-br"));
    EXPECT_TRUE(s.standIn.fill("unit-tl")) << "unlisted units fill";
    EXPECT_FALSE(s.standIn.videoReady("rewardedVideo"));
    EXPECT_TRUE(s.standIn.videoReady("video"));
    EXPECT_EQ(s.standIn.videoOutcome, ShowResult::Skipped);
    EXPECT_FLOAT_EQ(s.standIn.interstitialCloseAfterSeconds, 0.25f);
}

TEST_F(AdSettingsFile, ShippedFileReadsCleanly) {
    log::Capture capture;
    AdSettings s = loadAdSettings(fs::path(TWISTGRIP_CONTENT_DIR) / "settings" / "ads.json");
    // The message is evaluated only when the check fails, so front() is reached only if there is a
    // line to show.
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
    // A fallback would leave the default identifier in place, so a different one shows that the
    // file's own value was taken.
    EXPECT_NE(s.applicationId, AdSettings{}.applicationId);
}

TEST_F(AdSettingsFile, BadFileLogsOneLineWithThePlaceAndFallsBackToTestMode) {
    const struct {
        const char* file;
        const char* place; // "file:line" the warning must name
        const char* what;
    } cases[] = {
        {"missing.json", "missing.json:1", "cannot read"},
        {"syntax.json", "syntax.json:4", ""},
        {"wrong_type.json", "wrong_type.json:6", "standIn.loadDelaySeconds: expected a number"},
        {"unknown_field.json", "unknown_field.json:4", "bannerTopLeft: unknown field"},
        {"bad_outcome.json", "bad_outcome.json:4", "standIn.videoOutcome: expected one of"},
    };
    for (const auto& c : cases) {
        log::Capture capture;
        AdSettings s = loadAdSettings(kFixtures / c.file);
        // Stops the test here if there is no line, since the next statement reads the first one.
        ASSERT_EQ(capture.lines().size(), 1u) << c.file;
        const std::string& line = capture.lines()[0];
        EXPECT_NE(line.find(c.place), std::string::npos) << line;
        EXPECT_NE(line.find(c.what), std::string::npos) << line;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(line.rfind("warning: ", 0), 0u) << line;
        EXPECT_TRUE(s.testMode) << c.file;
        EXPECT_EQ(s.applicationId, AdSettings{}.applicationId) << c.file << ": nothing of a bad file is kept";
        EXPECT_TRUE(s.standIn.fill("unit-br")) << c.file;
        EXPECT_EQ(s.standIn.videoOutcome, ShowResult::Finished) << c.file;
    }
}
