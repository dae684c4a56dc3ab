// The level scenes and prefabs in content/ are the generator's output, byte for byte: a change to the level
// table or the generator comes with the files it writes, and a hand edit to a file shows up here.
#include "tools/levelgen/json_writer.h"
#include "tools/levelgen/level_scene.h"
#include "tools/levelgen/level_table.h"
#include "tools/levelgen/prefabs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace tg::levelgen {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line that differs, for a message a person can act on.
std::string firstDifference(const std::string& committed, const std::string& generated) {
    std::istringstream a(committed), b(generated);
    std::string la, lb;
    for (int line = 1;; ++line) {
        bool moreA = static_cast<bool>(std::getline(a, la)), moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) return "same lines, different bytes";
        if (la != lb || moreA != moreB)
            return "line " + std::to_string(line) + ": committed \"" + (moreA ? la : "(end)") +
                   "\", generated \"" + (moreB ? lb : "(end)") + "\"";
    }
}

void expectCommitted(const fs::path& file, const J& json) {
    ASSERT_TRUE(fs::exists(file)) << file << " is not in content/";
    const std::string committed = readFile(file), generated = writeReadable(json);
    EXPECT_TRUE(committed == generated)
        << file.string() << " differs from twistgrip-levelgen's output, "
        << firstDifference(committed, generated) << "; run the generator and commit what it writes";
}

TEST(LevelgenFiles, EveryLevelSceneIsWhatTheGeneratorWrites) {
    const fs::path scenes = fs::path(TWISTGRIP_CONTENT_DIR) / "scenes";
    ASSERT_EQ(levelTable().size(), 20u);
    for (const LevelSpec& level : levelTable())
        expectCommitted(scenes / (level.sceneName() + ".json"), makeLevelScene(level));
}

const J* canvasOf(const J& node) {
    if (node.is_object() && node.value("name", "") == "Canvas") return &node;
    if (node.is_object() || node.is_array())
        for (const J& child : node)
            if (const J* found = canvasOf(child)) return found;
    return nullptr;
}

// Drawn in order, the later on top: a notice of the ride (a lap's speed, an accident ahead, a knock-out)
// that still shows when the race ends or pauses must not cover the panel's title and buttons.
TEST(LevelgenFiles, RideNoticesLieUnderThePauseAndEndPanels) {
    const std::set<std::string> overThePanels = {"pause_pnl",     "fail_pnl", "complete_pnl", "Lap1speed",
                                                 "RevivalPannal", "Ad_pnl",   "Waringgpannal"};
    for (const LevelSpec& level : levelTable()) {
        SCOPED_TRACE(level.sceneName());
        const J scene = makeLevelScene(level);
        const J* canvas = canvasOf(scene);
        ASSERT_NE(canvas, nullptr);
        bool panels = false;
        for (const J& child : canvas->at("children")) {
            const std::string name = child.value("name", "");
            if (name == "pause_pnl") panels = true;
            if (panels) {
                EXPECT_TRUE(overThePanels.count(name)) << name << " is drawn over the panels";
            }
        }
        EXPECT_TRUE(panels) << "no pause panel";
    }
}

TEST(LevelgenFiles, EveryGeneratedPrefabIsWhatTheGeneratorWrites) {
    const fs::path prefabs = fs::path(TWISTGRIP_CONTENT_DIR) / "prefabs";
    const auto all = allPrefabs();
    ASSERT_FALSE(all.empty());
    for (const auto& [name, json] : all)
        expectCommitted(prefabs / (name + ".json"), json);
}

} // namespace
} // namespace tg::levelgen
