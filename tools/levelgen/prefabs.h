#pragma once
// The prefab files the levels place, by name.
#include "tools/levelgen/json_writer.h"

#include <string>
#include <utility>
#include <vector>

namespace tg::levelgen {

std::vector<std::pair<std::string, J>> allPrefabs();

} // namespace tg::levelgen
