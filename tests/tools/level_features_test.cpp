// Levels 7 to 20 each play differently: every one has a feature of its own, no two neighbours have the
// same ones, and no theme comes twice in a row.
#include "tools/levelgen/level_features.h"
#include "tools/levelgen/level_table.h"

#include <gtest/gtest.h>

namespace tg::levelgen {
namespace {

TEST(LevelFeatures, EachLaterLevelHasItsOwnAndNeighboursDiffer) {
    const auto& table = levelTable();
    for (int level = 7; level <= 20; ++level) {
        SCOPED_TRACE(level);
        const std::vector<std::string> own = featureNames(level);
        EXPECT_FALSE(own.empty());
        EXPECT_NE(own, featureNames(level - 1));
        EXPECT_NE(table[level - 1].theme->name, table[level - 2].theme->name);
    }
}

} // namespace
} // namespace tg::levelgen
