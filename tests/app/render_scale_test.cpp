// The render scale setting as the command line and the save store give it.
#include "app/render_scale.h"
#include "engine/core/log.h"
#include "engine/render/render_scale_control.h"
#include "game/progress/progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tg;

TEST(RenderScaleSetting, CommandLineTakesAutoOrAQuarterToOne) {
    // An empty optional is a refusal, so the text "0" is turned down even though "auto" yields
    // 0.0: a number cannot stand in for the word. "0.5 " with its trailing space must fail too,
    // which a parser that stops at the first odd character would let through.
    const struct {
        const char* text;
        std::optional<float> scale;
    } cases[] = {{"auto", 0.0f}, {"1", 1.0f},  {"0.25", 0.25f}, {"0.5", 0.5f}, {"0", {}},
                 {"0.2", {}},    {"1.01", {}}, {"-0.5", {}},    {"", {}},      {"0.5 ", {}},
                 {"inf", {}},    {"nan", {}},  {"Auto", {}},    {"1e-30", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(app::parseRenderScale(c.text), c.scale) << '"' << c.text << '"';
}

TEST(RenderScaleSetting, StoredValueOutsideTheRangeWarnsOnceAndDrawsAtTheAutomaticScale) {
    const std::string_view key = game::keys::kRenderScale;
    struct Case {
        const char* what;
        std::function<void(PrefsStore&)> write;
        float scale;
        int warnings;
    };
    const Case cases[] = {
        {"absent", [](PrefsStore&) {}, 0, 0},
        {"auto", [&](PrefsStore& s) { s.setFloat(key, 0); }, 0, 0},
        {"a half", [&](PrefsStore& s) { s.setFloat(key, 0.5f); }, 0.5f, 0},
        {"too big", [&](PrefsStore& s) { s.setFloat(key, 4); }, 0, 1},
        {"negative", [&](PrefsStore& s) { s.setFloat(key, -1); }, 0, 1},
        {"not a number", [&](PrefsStore& s) { s.setFloat(key, std::numeric_limits<float>::quiet_NaN()); }, 0,
         1},
        {"an int", [&](PrefsStore& s) { s.setInt(key, 1); }, 0, 1},
        {"a string", [&](PrefsStore& s) { s.setString(key, "half"); }, 0, 1},
    };
    // The store is written before the capture starts, so the lines counted below come from reading
    // the setting.
    for (const Case& c : cases) {
        PrefsStore store = PrefsStore::inMemory();
        c.write(store);
        log::Capture capture;
        log::setStderr(false);
        EXPECT_EQ(app::storedRenderScale(store), c.scale) << c.what;
        log::setStderr(true);
        EXPECT_EQ(capture.countContaining("\"RenderScale\""), c.warnings) << c.what;
        // The total has to match as well as the lines naming the key, so a second message in other
        // words fails the case.
        EXPECT_EQ(static_cast<int>(capture.lines().size()), c.warnings) << c.what;
    }
}

TEST(RenderScaleSetting, AutomaticScaleKeepsAboutTheDesktopsPixelsAndAtLeastHalfTheSize) {
    const struct {
        int width, height;
        float scale;
    } cases[] = {{320, 240, 1},         {1280, 720, 1},     {1024, 768, 1}, {1920, 1080, 2.0f / 3},
                 {2400, 1080, 0.5963f}, {7680, 4320, 0.5f}, {0, 0, 1}};
    // The scale is the square root of 1280x720's pixels over the screen's: 1920x1080 gives
    // sqrt(921600 / 2073600) = 2/3. 7680x4320 would come to 1/6 and is held at 0.5, and 0x0 must
    // give 1 instead of dividing by zero.
    for (const auto& c : cases)
        EXPECT_NEAR(autoRenderScale(c.width, c.height), c.scale, 1e-3) << c.width << "x" << c.height;
}
