// What other components do to a path mover: re-time it, pause it, give it a new path, reach the last
// one started; and what it does with messages, missing paths and the space it moves in.
#include "tests/game/track/mover_test_support.h"

#include <limits>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
const std::vector<Vec3> kLine = {{0, 0, 0}, {10, 0, 0}, {20, 0, 5}};

TweenSystem& tweensOf(World& w) {
    return w.rt.service<TweenService>()->tweens();
}

} // namespace

// The rate is (v − 15) / originSpeed for speed-based movers and originSpeed / (v − 15) for timed ones;
// whatever it comes to, the object's place and rotation stay finite.
TEST_F(Movers, ChangeSpeedSetsTheRateByItsRule) {
    using Time = hoMove::TimeValue;
    struct Case {
        const char* what;
        Time timing;
        float origin;
        float v;
        float rate;    // expected; NaN for "not a number"
        int direction; // +1 on, -1 back, 0 holds
    };
    const Case cases[] = {
        {"origin + 15 plays as built", Time::speed, 5, 20, 1, +1},
        {"below 15 plays backwards", Time::speed, 5, 5, -2, -1},
        {"15 holds a speed-based mover", Time::speed, 5, 15, 0, 0},
        {"timed at origin + 15 plays as built", Time::time, 4, 19, 1, +1},
        {"timed below 15 plays backwards", Time::time, 4, 11, -1, -1},
        {"timed at 15: infinite, a waypoint a frame", Time::time, 4, 15, kInf, +1},
        {"speed 0 at the start, then 15: 0 / 0 holds", Time::speed, 0, 15, kNaN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        hoMove& m = w.makeMover(&w.makePath(kLine));
        m.pathtype = PathType::curved;
        m.orientToPath = true;
        m.looptype = hoMove::LoopType::none;
        m.timeValue = c.timing;
        m.speed = c.origin;
        w.run(0.5f);
        m.ChangeSpeed(c.v);
        const float rate = tweensOf(w).rate(m.tween);
        if (std::isnan(c.rate))
            EXPECT_TRUE(std::isnan(rate));
        else
            EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(m.speed, c.v);

        const float before = m.gameObject().position().x;
        for (int i = 0; i < 10; ++i) {
            w.rt.frame(kDt);
            ASSERT_TRUE(finite(m.gameObject().position()));
            ASSERT_TRUE(finite(m.gameObject().rotation()));
        }
        const float moved = m.gameObject().position().x - before;
        if (c.direction > 0) {
            EXPECT_GT(moved, 0.1f);
        } else if (c.direction < 0) {
            EXPECT_LT(moved, -0.1f);
        } else {
            EXPECT_EQ(moved, 0.0f);
        }
        if (c.rate == kInf) {
            EXPECT_EQ(World::recorder(m).points(), (std::vector<int>{0, 1, 2}));
            EXPECT_NEAR(glm::distance(m.gameObject().position(), kLine[2]), 0, 1e-3f);
        }
    }
}

// A speed raised without ChangeSpeed (a speed-up volume) keeps the running tween's rate; the next tween
// the mover builds applies the rule to it.
TEST_F(Movers, ARaisedSpeedTakesEffectWithTheNextTween) {
    World w;
    hoMove& m = w.makeMover(&w.makePath({{0, 0, 0}, {10, 0, 0}}));
    m.looptype = hoMove::LoopType::pingPong;
    m.speed = 5;
    w.run(1.0f);
    m.speed += 7;
    EXPECT_EQ(tweensOf(w).rate(m.tween), 1.0f);
    w.run(1.5f); // past the turn at 2 s
    EXPECT_TRUE(m.repeat);
    EXPECT_FLOAT_EQ(tweensOf(w).rate(m.tween), (12.0f - 15.0f) / 5.0f);
    EXPECT_NEAR(m.gameObject().position().x, 10, 1e-3f); // backwards at the start of its window: held
}

// `instance` is the mover whose scene start ran last, path or no path.
TEST_F(Movers, InstanceIsTheMoverThatStartedLast) {
    World w;
    PathManager& path = w.makePath(kLine);
    hoMove& first = w.makeMover(&path, "Train");
    hoMove& second = w.makeMover(&path, "Car");
    EXPECT_FALSE(hoMove::instance);
    w.rt.frame(kDt);
    EXPECT_EQ(hoMove::instance.get(), &second);
    hoMove& third = w.makeMover(nullptr, "Rider");
    w.rt.frame(kDt);
    EXPECT_EQ(hoMove::instance.get(), &third);
    first.StartMove(); // moving again is not a scene start
    EXPECT_EQ(hoMove::instance.get(), &third);
    ClassRegistry::global().resetClassWide();
    EXPECT_FALSE(hoMove::instance);
}

// A mover without a path (or with a path without waypoints) says so in one line each time it is asked
// to move, and stays where it is; the other operations do nothing harmful.
TEST_F(Movers, AMissingPathLogsOneLineAndTheMoverStaysPut) {
    World w;
    hoMove& m = w.makeMover(nullptr, "Train");
    m.gameObject().setPosition({3, 0, 0});
    GameObject& empty = w.rt.createObject("Empty Path");
    hoMove& n = w.makeMover(&empty.addComponent<PathManager>(), "Car");
    log::Capture cap;
    w.run(1.0f);
    EXPECT_EQ(cap.count("error: Train has no path! Please set Path Container. (hoMove.pathContainer)"), 1);
    EXPECT_EQ(cap.countContaining("Car: the path Empty Path has no waypoints"), 1);
    EXPECT_EQ(cap.lines().size(), 2u);
    for (hoMove* mover : {&m, &n}) {
        mover->Pause();
        mover->Resume();
        mover->ChangeSpeed(15);
        mover->Reset();
        mover->Stop();
    }
    m.StartMove();
    w.run(1.0f);
    EXPECT_EQ(cap.countContaining("Train has no path!"), 2);
    EXPECT_EQ(m.gameObject().position(), Vec3(3, 0, 0));
    EXPECT_TRUE(m.tween.isNull());
}

// Waypoint messages reach their receivers with their values; one that stops the mover from inside its
// walk ends the walk there.
TEST_F(Movers, WaypointMessagesArriveWithTheirValues) {
    World w;
    GameObject& gate = w.rt.createObject("Gate");
    Recorder& below = w.rt.createObject("Bar", &gate).addComponent<Recorder>();
    hoMove& m = w.makeMover(&w.makePath(kLine));
    m.pathtype = PathType::curved;
    m._messages[0].messages.push_back({ObjectRef(&gate), "Arrive", MessageValue{std::string("open")}, true});
    m._messages[1].messages.push_back({ObjectRef{}, "Stop", MessageValue{}, false});
    w.run(4.0f);

    ASSERT_EQ(below.hits.size(), 1u);
    EXPECT_EQ(below.hits[0].value, Value(std::string("open")));
    EXPECT_EQ(World::recorder(m).points(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(m.tween.isNull());
    EXPECT_NEAR(glm::distance(m.gameObject().position(), kLine[1]), 0, 1e-3f);
}

// SetPath drops the old path and walks the new one from its first waypoint; Reset stops and puts the
// mover back on waypoint 0.
TEST_F(Movers, SetPathAndResetStartOverFromTheFirstWaypoint) {
    World w;
    hoMove& m = w.makeMover(&w.makePath(kLine));
    PathManager& other = w.makePath({{0, 0, 50}, {0, 0, 60}, {0, 0, 70}}, nullptr, "Other");
    w.run(1.5f);
    m.SetPath(&other);
    EXPECT_EQ(m.gameObject().position(), Vec3(0, 0, 50));
    EXPECT_EQ(m.currentPoint, 0);
    w.run(1.5f);
    EXPECT_NEAR(m.gameObject().position().z, 65, 10 * 2 * kDt);
    m.Reset();
    EXPECT_EQ(m.gameObject().position(), Vec3(0, 0, 50));
    EXPECT_TRUE(m.tween.isNull());
    w.run(1.0f);
    EXPECT_EQ(m.gameObject().position(), Vec3(0, 0, 50));
}

// Parent-relative movement follows a path read in the parent's space and rides along when the parent
// moves; sizeToAdd raises every waypoint; locked rotation axes keep the object level on a slope, and a
// locked position axis keeps the object's own coordinate.
TEST_F(Movers, MovesInItsSpaceWithLockedAxes) {
    World w;
    GameObject& carrier = w.rt.createObject("Carrier");
    carrier.setPosition({100, 0, 0});
    carrier.setEulerAngles({0, 90, 0});
    const std::vector<Vec3> slope = {{0, 0, 0}, {0, 0, 10}, {0, 5, 20}};
    PathManager& path = w.makePath({}, &carrier, "Local Path");
    for (size_t i = 0; i < slope.size(); ++i)
        w.rt.createObject("P" + std::to_string(i), &path.gameObject()).setLocalPosition(slope[i]);
    hoMove& m = w.makeMover(&path, "Rider", &carrier);
    m.local = true;
    m.sizeToAdd = 2;
    m.orientToPath = true;
    m.lockAxis = {.x = true, .z = true};
    m.looptype = hoMove::LoopType::none;

    hoMove& flat = w.makeMover(&w.makePath({{0, 0, 0}, {0, 5, 10}}, nullptr, "Hill"), "Flat");
    flat.gameObject().setPosition({0, 3, 0});
    flat.lockPosition = {.y = true};
    flat.looptype = hoMove::LoopType::none;

    ASSERT_TRUE(w.runUntilHits(m, 2));
    EXPECT_NEAR(glm::distance(m.gameObject().localPosition(), Vec3(0, 2, 10)), 0, 1e-3f);
    carrier.setPosition({150, 0, 0});
    w.run(0.5f); // half-way up the slope
    const Vec3 angles = m.gameObject().localEulerAngles();
    EXPECT_NEAR(angles.x, 0, 1e-3f); // no pitch up the slope
    EXPECT_NEAR(std::fmod(angles.y + 180, 360) - 180, 0, 1e-2f);
    EXPECT_NEAR(m.gameObject().localPosition().y, 2 + 5 * 5 / std::sqrt(125.0f),
                0.01f); // 5 units up the slope
    EXPECT_NEAR(m.gameObject().position().x, 150 + m.gameObject().localPosition().z, 1e-3f);

    EXPECT_FLOAT_EQ(flat.gameObject().position().y, 3);
    EXPECT_GT(flat.gameObject().position().z, 5);
}
