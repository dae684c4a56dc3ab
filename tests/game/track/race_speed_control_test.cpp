// Opponent speed easing: the path mover is re-timed with the eased speed while it is below the mark.
#include "tests/game/track/mover_test_support.h"

#include "game/track/enemy_speed_control.h"
#include "game/track/race_classes.h"

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

struct SpeedControl : Movers {
    std::unique_ptr<World> w;
    hoMove* mover = nullptr;
    Enemy_speed_control* control = nullptr;
    void SetUp() override {
        Movers::SetUp();
        registerRaceClasses();
    }
    // An opponent moving at `speed` along a long straight, and its speed control.
    void build(float speed, float maximum, float t) {
        w = std::make_unique<World>();
        mover = &w->makeMover(&w->makePath({{0, 0, 0}, {0, 0, 5000}}), "Opponent");
        mover->speed = speed;
        control = &w->rt.createObject("Race").addComponent<Enemy_speed_control>();
        control->enemy = &mover->gameObject();
        control->maximum_speed = maximum;
        control->t = t;
        w->rt.frame(kDt); // the mover starts; its originSpeed is `speed`
    }
    float rate() { return w->rt.service<TweenService>()->tweens().rate(mover->tween); }
};

} // namespace

TEST_F(SpeedControl, OneFrameReTimesTheMoverOnlyBelowTheMark) {
    const struct {
        const char* what;
        float speed, maximum, t;
        float moverSpeed; // after the frame
        float rate;       // the tween's, after the frame
    } cases[] = {
        {"below the mark: last frame's t, by ChangeSpeed's rule", 5, 10, 4, 4, (4 - 15) / 5.0f},
        {"the mark is maximum_speed - 0.25, exactly there it is left alone", 9.75f, 10, 4, 9.75f, 1},
        {"above the mark it is left alone", 30, 10, 4, 30, 1},
        {"a higher maximum moves the mark", 9.75f, 10.1f, 4, 4, (4 - 15) / 9.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.speed, c.maximum, c.t);
        EXPECT_FLOAT_EQ(mover->speed, c.moverSpeed);
        EXPECT_FLOAT_EQ(rate(), c.rate);
        // t eases by frame time × 0.15 of the way, whether or not the mover was touched.
        EXPECT_FLOAT_EQ(control->t, c.t + (c.maximum - c.t) * kDt * 0.15f);
    }
}

// Over a long run the mover keeps getting t until t first reaches the mark; from then on it keeps that
// speed while t goes on towards the maximum, and anything that slows it below the mark is undone the
// next frame.
TEST_F(SpeedControl, EasesUpToTheMarkAndHoldsItThere) {
    build(5, 10, 0);
    EXPECT_FLOAT_EQ(mover->speed, 0);
    float last = mover->speed;
    for (int i = 0; i < 40 * 50; ++i) {
        w->rt.frame(kDt);
        ASSERT_GE(mover->speed, last);
        last = mover->speed;
    }
    EXPECT_GE(mover->speed, 9.75f);
    EXPECT_LT(mover->speed, 9.76f);
    EXPECT_GT(control->t, 9.9f);
    EXPECT_LT(control->t, 10);

    mover->speedZero();
    const float t = control->t;
    w->rt.frame(kDt);
    EXPECT_FLOAT_EQ(mover->speed, t);
    EXPECT_FLOAT_EQ(rate(), (t - 15) / 5);
}
