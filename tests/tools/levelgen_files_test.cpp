// The level scenes and prefabs in content/ are the generator's output, byte for byte: a change to the level
// table or the generator comes with the files it writes, and a hand edit to a file shows up here.
#include "tools/levelgen/json_writer.h"
#include "tools/levelgen/level_scene.h"
#include "tools/levelgen/level_table.h"
#include "tools/levelgen/prefabs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

TEST(LevelgenFiles, EveryGeneratedPrefabIsWhatTheGeneratorWrites) {
    const fs::path prefabs = fs::path(TWISTGRIP_CONTENT_DIR) / "prefabs";
    const auto all = allPrefabs();
    ASSERT_FALSE(all.empty());
    for (const auto& [name, json] : all)
        expectCommitted(prefabs / (name + ".json"), json);
}

} // namespace
} // namespace tg::levelgen
