#pragma once
// A copy of the content with what this build lacks taken out: components of missing pending classes,
// button bindings that name one, and instances of missing pending prefabs (which become plain objects with
// the instance's own fields). What was removed is written down, so the level rules can still see that a
// Racemanager carried a Positioning in its file.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tg::tools {

struct PendingCopy {
    std::filesystem::path root;                                 // the copy: scenes/ and prefabs/
    std::map<std::string, std::set<std::string>> removedByPath; // scene object path → classes taken off it
    std::vector<std::string> notes;                             // one per removal, naming the file
};

// The names of `pending` this build lacks: classes not in the registry, prefabs with no file under root.
std::set<std::string> missingNames(const std::filesystem::path& root, const std::set<std::string>& pending);

// Copies root's prefabs and the one scene file into dir (emptied first). False with an error line when a
// file cannot be read or written; JSON it cannot parse is copied as it is, for the loader to report.
bool makePendingCopy(const std::filesystem::path& root, const std::filesystem::path& scene,
                     const std::set<std::string>& missing, const std::filesystem::path& dir,
                     PendingCopy& out);

} // namespace tg::tools
