// In every level the ground stays under the road: no patch of grass, sand or snow shows through it.
#include "game/track/road_spline.h"
#include "game/track/terrain.h"
#include "tests/e2e/game_run.h"
#include "tests/game/track/ground_check.h"

namespace tg::e2e {
namespace {

// The int parameter is the level number, from which the test builds the scene name: 7 opens
// "level7".
class LevelGround : public GameRun, public ::testing::WithParamInterface<int> {};

TEST_P(LevelGround, NoGroundShowsThroughTheRoad) {
    app::Options options;
    options.scene = "level" + std::to_string(GetParam());
    ASSERT_TRUE(open(options)) << logLinesWith("error");
    const game::Terrain* terrain = rt().findObjectOfType<game::Terrain>();
    ASSERT_NE(terrain, nullptr);
    int roads = 0;
    for (const auto& road : terrain->roads) {
        const game::RoadSpline* r = road.get();
        // Null entries in the list are skipped and not counted as roads.
        if (!r) continue;
        ++roads;
        // A result of exactly 0 fails too; a failure here doesn't end the loop, so the remaining
        // roads are still measured.
        EXPECT_LT(game::testing::groundAboveRoad(*terrain, *r), 0)
            << options.scene << ", " << r->gameObject().path() << ": m of ground above the road";
    }
    // Without this, a list that is empty or holds only null entries would pass with nothing
    // measured.
    EXPECT_GT(roads, 0);
}

// Range leaves out its end, so this runs levels 1 to 20.
INSTANTIATE_TEST_SUITE_P(Levels, LevelGround, ::testing::Range(1, 21),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "level" + std::to_string(p.param);
                         });

} // namespace
} // namespace tg::e2e
