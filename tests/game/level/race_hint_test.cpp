// The HUD's boost hint: it shows until the player takes a boost pad, or for its first five seconds of the
// ride, whichever comes first; a pause does not use up its seconds.
#include "tests/game/level/level_fixture.h"

#include "engine/physics/collider.h"
#include "game/level/race_hint.h"

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

struct HintCase {
    const char* name;
    float padAt;     // s into the ride the bike takes a boost pad; below 0: never
    float pauseAt;   // s into the ride the player pauses for 10 s; below 0: never
    float lastShown; // s of riding the hint is still up at
    float goneBy;    // s of riding it has gone by
};

const HintCase kHintCases[] = {
    {"untouched, it stays its five seconds and goes", -1, -1, 4.9f, 5.1f},
    {"a pad taken at two seconds takes it at once", 2, -1, 1.9f, 2.05f},
    {"ten seconds paused at one second count for nothing", -1, 1, 4.9f, 5.1f},
};

void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.name;
}

struct BoostHint : LevelFixture, ::testing::WithParamInterface<HintCase> {
    GameObject* hint = nullptr;
    void SetUp() override {
        LevelFixture::SetUp();
        extra = [this](Runtime& r) {
            hint = &r.createObject("Boost hint", r.findPath("Canvas/game_pnl"));
            hint->addComponent<Text>().text = "Ride over the blue pads to boost";
            hint->addComponent<HudHint>().showFor = 5;
            gm->Boost = hint;
        };
    }
    void takePad() {
        GameObject& pad = rt->createObject("Pad");
        pad.setTag("booster");
        auto& volume = pad.addComponent<BoxCollider>();
        volume.setTrigger(true);
        for (auto& comp : bike->components())
            comp->onTriggerEnter(volume);
    }
};

} // namespace

TEST_P(BoostHint, ShowsUntilThePadOrItsFiveSeconds) {
    const HintCase& c = GetParam();
    start();
    constexpr float dt = 1.0f / 100;
    float ridden = 0;
    bool paused = false;
    while (ridden < c.goneBy) {
        if (c.padAt >= 0 && ridden < c.padAt && ridden + dt >= c.padAt) takePad();
        if (c.pauseAt >= 0 && !paused && ridden >= c.pauseAt) {
            paused = true;
            gm->pause();
            for (int i = 0; i < 1000; ++i)
                rt->frame(dt); // unscaled frames: the time scale is 0, the HUD hidden
            ASSERT_TRUE(hint->activeSelf()) << "a pause uses up nothing";
            gm->resume();
        }
        rt->frame(dt);
        ridden += dt;
        if (ridden <= c.lastShown) {
            ASSERT_TRUE(hint->showing()) << "gone early, at " << ridden << " s";
        }
    }
    EXPECT_FALSE(hint->activeSelf()) << "still up at " << ridden << " s";
}

INSTANTIATE_TEST_SUITE_P(Hint, BoostHint, ::testing::ValuesIn(kHintCases));
