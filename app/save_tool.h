#pragma once
#include <string>
#include <vector>

namespace tg::app {
// `twistgrip save show|get KEY|set KEY int|float|string VALUE|reset`; returns the exit code.
int runSaveTool(const std::vector<std::string>& args, const std::string& dataDir);
} // namespace tg::app
