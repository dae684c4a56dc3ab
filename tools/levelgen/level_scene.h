#pragma once
// One level's scene file from its table row.
#include "tools/levelgen/json_writer.h"
#include "tools/levelgen/level_table.h"

namespace tg::levelgen {

J makeLevelScene(const LevelSpec& level);

} // namespace tg::levelgen
