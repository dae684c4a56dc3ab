#pragma once
// The state dump: what a headless run leaves behind for tests and testers to read.
#include "engine/core/runtime.h"

#include <nlohmann/json.hpp>

namespace tg {

// {"scene", "buildIndex", "frames", "timeScale", "levelTime", "objects": [{"path", "tag", "active",
// "showing", "position", "rotation", "components": [{"type", "enabled", "fields"}]}], "classWide": {...}}
nlohmann::json dumpState(const Runtime& runtime);

} // namespace tg
