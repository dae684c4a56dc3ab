// The one way parts of the game reach each other: the hook table, filled when the game registers.
#include "game/hooks.h"
#include "game/register.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

using namespace tg::game;

namespace {

TEST(GameHooks, RegisteringTheGameFillsEveryHook) {
    gameHooks() = {};
    EXPECT_FALSE(unsetGameHooks().empty()) << "an empty table reports its hooks";
    registerGameClasses();
    EXPECT_EQ(unsetGameHooks(), std::vector<const char*>{});
}

// Each folder of game/ includes its own headers, the shared store keys and the hook table; the autopilot
// is a stand-in for the player and, like a test, looks at the bike and the road directly.
TEST(GameHooks, NoGameFolderIncludesAnotherFolder) {
    namespace fs = std::filesystem;
    const fs::path game = fs::path(TWISTGRIP_FIXTURES) / ".." / ".." / "game";
    const std::regex include(R"re(#include "game/([a-z_]+)/)re");
    std::vector<std::string> crossings;
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), game);
        if (relative.begin() == relative.end() || std::next(relative.begin()) == relative.end()) continue;
        const std::string folder = relative.begin()->string();
        if (folder == "autopilot") continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (std::regex_search(line, m, include) && m[1] != folder && m[1] != "progress")
                crossings.push_back(relative.string() + ":" + std::to_string(number) + " " + line);
        }
    }
    EXPECT_EQ(crossings, std::vector<std::string>{}) << "reach the other folder through game/hooks.h";
}

} // namespace
