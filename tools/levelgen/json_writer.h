#pragma once
// Scene files as designers like to read them: short things on one line ("position": [0, 1, 20], a waypoint,
// a binding), longer ones spread out one entry a line, numbers with at most two decimals.
#include <nlohmann/json.hpp>

#include <string>

namespace tg::levelgen {

using J = nlohmann::ordered_json;

std::string writeReadable(const J& value);

} // namespace tg::levelgen
