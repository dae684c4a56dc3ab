#pragma once
// What a loaded level scene must hold for its race to run: checked on the runtime the scene was loaded into.
#include "engine/core/runtime.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tg::tools {

struct LevelContext {
    std::string file;  // named in every line
    std::string scene; // "level1" … "level20"
    int level = 0;
    // Classes a pending copy took off objects (by path): they count as present for the rules.
    const std::map<std::string, std::set<std::string>>* removed = nullptr;
};

void checkLevelRules(const Runtime& runtime, const LevelContext& context, std::vector<std::string>& problems);

} // namespace tg::tools
