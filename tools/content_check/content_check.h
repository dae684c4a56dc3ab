#pragma once
// The content check: every scene of the build list and every levelN.json must load with the game's classes,
// and a level scene must hold what its race needs (one level controller and one checkpoint controller on
// the bike tagged "Mypalyer", the race position on Racemanager, an opponent on a path mover, and every
// reference the level's rules reach). One line per problem, naming the file, object, component and field.
//
// While other parts of the game are still being built, names listed as pending (classes or prefabs this
// build does not have yet) are taken out of a copy of the content before it is loaded; each such removal is
// a note, not a problem. A pending name that this build has is checked like any other.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tg::tools {

struct CheckOptions {
    std::filesystem::path root;    // holds scenes/ (with build.json) and prefabs/
    std::set<std::string> pending; // class and prefab names that may be missing from this build
};

struct CheckResult {
    std::vector<std::string> problems;
    std::vector<std::string> notes;
    int scenesChecked = 0;
    bool ok() const { return problems.empty(); }
};

// Registers the engine's and the game's classes (once).
void registerCheckedClasses();

// The build list's scenes, then the levelN.json files it does not name.
CheckResult checkContent(const CheckOptions& options);
// One scene file under options.root/scenes (or anywhere, with its prefabs under options.root/prefabs).
void checkSceneFile(const CheckOptions& options, const std::filesystem::path& file, CheckResult& result);

// 1 … 20 for "level1" … "level20", else 0.
int levelNumber(const std::string& sceneName);

} // namespace tg::tools
