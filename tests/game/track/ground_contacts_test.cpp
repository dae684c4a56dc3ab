// The ground-contact counter: the third contact fails the level at once, and only once.
#include "tests/game/level/level_fixture.h"

#include "engine/physics/collider.h"
#include "game/track/hazards.h"

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

struct GroundContacts : LevelFixture {
    collide* counter = nullptr;
    GameObject* ground = nullptr;
    GameObject* kerb = nullptr;
    void SetUp() override {
        LevelFixture::SetUp();
        extra = [this](Runtime& r) {
            counter = &r.createObject("Crate").addComponent<collide>();
            ground = &r.createObject("Ground");
            ground->setTag("ground");
            kerb = &r.createObject("Kerb");
        };
        collide::counter = 7; // a start sets it back
        start();
        frames(1);
    }
    void meets(GameObject& o, int times = 1) {
        for (int i = 0; i < times; ++i) {
            Collision c;
            c.gameObject = &o;
            counter->onCollisionEnter(c);
        }
    }
    bool failedShown() { return gameplay_manger::isFailed && showing("fail_pnl") && !showing("game_pnl"); }
};

} // namespace

// Two contacts with the ground and any number with other things do nothing; the third shows the failure
// panel, hides the HUD and stops time with no ad. Set going again, time stays going: it fails once.
TEST_F(GroundContacts, TheThirdContactFailsTheLevelOnce) {
    EXPECT_EQ(collide::counter, 0);
    meets(*ground, 2);
    meets(*kerb, 3);
    frames(1);
    EXPECT_FALSE(failedShown());
    EXPECT_EQ(rt->timeScale(), 1);

    log::Capture cap;
    meets(*ground);
    frames(1);
    EXPECT_TRUE(failedShown());
    EXPECT_EQ(rt->timeScale(), 0);
    EXPECT_EQ(adMoments(), 0);
    EXPECT_EQ(cap.count("Counter3"), 1);

    rt->setTimeScale(1);
    rt->findPath("Canvas/fail_pnl")->setActive(false);
    frames(3);
    EXPECT_EQ(rt->timeScale(), 1);
    EXPECT_FALSE(showing("fail_pnl"));
}

// A fourth contact in the same frame as the third skips the failure: the count must be exactly 3.
TEST_F(GroundContacts, AFourthContactInTheSameFrameSkipsTheFailure) {
    meets(*ground, 4);
    frames(2);
    EXPECT_FALSE(failedShown());
    EXPECT_EQ(rt->timeScale(), 1);
}
