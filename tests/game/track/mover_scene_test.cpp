// Movers as a level designer writes them in a scene file.
#include "engine/content/scene_loader.h"
#include "engine/content/state_dump.h"
#include "tests/game/track/mover_test_support.h"

#include <filesystem>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

// The file sets every kind of field the mover has; a mover whose path was left out logs its line and
// stays put while the other runs.
TEST_F(Movers, AScenesMoversReadTheirFieldsAndRun) {
    World w;
    ContentLoader loader(std::filesystem::path(TWISTGRIP_FIXTURES) / "track");
    log::Capture cap;
    ASSERT_TRUE(loader.loadScene(w.rt, loader.root() / "scenes" / "movers.json"));
    auto* train = w.rt.find("Train")->getComponent<hoMove>();
    ASSERT_NE(train, nullptr);
    EXPECT_EQ(train->looptype, hoMove::LoopType::pingPong);
    EXPECT_EQ(train->easetype, Ease::easeInOutSine);
    EXPECT_EQ(train->lockAxis, (Axes{.x = true, .z = true}));

    w.run(1.2f);
    EXPECT_EQ(cap.count("error: Lost Car has no path! Please set Path Container. (hoMove.pathContainer)"), 1);
    EXPECT_EQ(w.rt.find("Lost Car")->position(), Vec3(5, 0, 5));
    EXPECT_EQ(hoMove::instance->gameObject().name(), "Lost Car");
    EXPECT_EQ(train->StopAtPoint, (std::vector<float>{0, 0.5f, 0}));
    EXPECT_EQ(train->anim->current(), "idle"); // stopping at W1
    EXPECT_NEAR(glm::distance(train->gameObject().position(), Vec3(10, 1, 0)), 0, 1e-3f);

    w.run(1.5f); // W2, where the broadcast reaches the bar below the gate
    const auto& gate = w.rt.find("Gate")->getComponent<Recorder>()->hits;
    const auto& bar = w.rt.find("Gate/Bar")->getComponent<Recorder>()->hits;
    ASSERT_EQ(gate.size(), 2u);
    EXPECT_EQ(gate[0].value, Value(0));
    EXPECT_EQ(gate[1].value, Value(std::string("far end")));
    EXPECT_EQ(bar.size(), 1u);
    EXPECT_EQ(train->anim->current(), "walk");

    const Json dump = dumpState(w.rt);
    EXPECT_EQ(dump["classWide"]["hoMove"]["instance"], Json("Lost Car"));
}
