// How a path mover walks its waypoints: the order of visits for each loop type, stops, and pausing.
#include "tests/game/track/mover_test_support.h"

#include <algorithm>
#include <set>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

// A, B, C: two segments of 10 units, 1 s each at 10 units per second; C back to A is 14.1 units.
const std::vector<Vec3> kCorner = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};

using Loop = hoMove::LoopType;

// The longest step the object made in one frame while `frames` ran.
float longestStep(World& w, hoMove& m, int frames) {
    float longest = 0;
    Vec3 last = m.gameObject().position();
    for (int i = 0; i < frames; ++i) {
        w.rt.frame(kDt);
        const Vec3 here = m.gameObject().position();
        longest = std::max(longest, glm::distance(here, last));
        last = here;
    }
    return longest;
}

} // namespace

// The messages tell the visits: each arrives while the mover stands on its waypoint, in the loop type's
// order.
TEST_F(Movers, VisitsWaypointsInTheOrderOfItsLoopType) {
    struct Case {
        const char* what;
        Loop loop;
        bool closed;
        bool leadIn; // starts 10 units before A and travels onto the path
        float seconds;
        std::vector<int> visits;
        bool jumps;    // the open loop jumps from C back to A
        float wrapGap; // seconds from C's message to the next A's; < 0: not checked
    };
    const Case cases[] = {
        {"none stops at the end", Loop::none, false, false, 6.5f, {0, 1, 2}, false, -1},
        {"none after a lead-in", Loop::none, false, true, 6.5f, {0, 1, 2}, false, -1},
        {"open loop jumps back", Loop::loop, false, false, 7.5f, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1}, true, 0},
        {"closed loop drives back", Loop::loop, true, false, 7.5f, {0, 1, 2, 0, 1, 2, 0}, false, 1.414f},
        {"ping-pong: A B C, C B A, forwards again",
         Loop::pingPong,
         false,
         false,
         7.5f,
         {0, 1, 2, 1, 0, 1, 2, 1},
         false,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        hoMove& m = w.makeMover(&w.makePath(kCorner));
        m.looptype = c.loop;
        m.closePath = c.closed;
        m.moveToPath = c.leadIn;
        if (c.leadIn) m.gameObject().setPosition({0, 0, -10});

        const float step = longestStep(w, m, static_cast<int>(std::lround(c.seconds / kDt)));
        const auto& hits = World::recorder(m).hits;
        EXPECT_EQ(World::recorder(m).points(), c.visits);
        for (const auto& h : hits)
            EXPECT_NEAR(glm::distance(h.position, kCorner[h.point]), 0, 1e-3f) << h.point;
        if (c.jumps)
            EXPECT_GT(step, 14.0f);
        else
            EXPECT_LT(step, 10 * kDt * 1.01f);
        if (c.wrapGap >= 0) {
            ASSERT_GE(hits.size(), 4u);
            EXPECT_NEAR(hits[3].time - hits[2].time, c.wrapGap, 2 * kDt);
        }
        if (c.loop == Loop::none) {
            EXPECT_TRUE(m.tween.isNull());
            EXPECT_NEAR(glm::distance(m.gameObject().position(), kCorner[2]), 0, 1e-3f);
        }
        if (c.leadIn) {
            EXPECT_FALSE(m.moveToPath);
        }
    }
}

// Random order: every round visits each waypoint once, rounds differ, and a round starts where the last
// one ended, so the mover never jumps.
TEST_F(Movers, RandomOrderVisitsEveryWaypointOncePerRound) {
    const std::vector<Vec3> points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {5, 0, 20}};
    const int n = static_cast<int>(points.size());
    World w;
    hoMove& m = w.makeMover(&w.makePath(points));
    m.looptype = Loop::random;
    const float step = longestStep(w, m, static_cast<int>(60 / kDt));
    EXPECT_LT(step, 10 * kDt * 1.01f);

    const auto& hits = World::recorder(m).hits;
    const std::vector<int> visits = World::recorder(m).points();
    for (const auto& h : hits)
        EXPECT_NEAR(glm::distance(h.position, points[h.point]), 0, 1e-3f);
    // A round's last waypoint announces itself as the first of the next round, so round k is the n
    // visits from k × (n − 1).
    std::set<std::vector<int>> orders;
    int rounds = 0;
    for (size_t start = 0; start + n <= visits.size(); start += n - 1, ++rounds) {
        std::vector<int> round(visits.begin() + start, visits.begin() + start + n);
        orders.insert(round);
        std::sort(round.begin(), round.end());
        EXPECT_EQ(round, (std::vector<int>{0, 1, 2, 3, 4})) << "round " << rounds;
    }
    EXPECT_GE(rounds, 5);
    EXPECT_GT(orders.size(), 1u);
}

// StopAtPoint shorter than the path keeps its values and waits 0 s at the added waypoints; the idle
// clip plays while standing and the walk clip while moving.
TEST_F(Movers, StopsAtWaypointsWithTheirOwnTimes) {
    World w;
    hoMove& m = w.makeMover(&w.makePath({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}));
    m.looptype = Loop::none;
    m.StopAtPoint = {0, 1.5f};
    auto& player = m.gameObject().addComponent<AnimationPlayer>();
    player.clips = {"walk", "idle"};
    m.walkAnim = "walk";
    m.idleAnim = "idle";
    m.crossfade = true;

    ASSERT_TRUE(w.runUntilHits(m, 2));
    EXPECT_EQ(m.StopAtPoint, (std::vector<float>{0, 1.5f, 0, 0}));
    EXPECT_EQ(player.current(), "idle");
    EXPECT_FLOAT_EQ(player.lastFade(), 0.2f);
    w.run(1.0f);
    EXPECT_EQ(player.current(), "idle");
    EXPECT_NEAR(m.gameObject().position().x, 10, 1e-3f);
    w.run(1.0f);
    EXPECT_EQ(player.current(), "walk");
    w.run(3.0f);

    const auto& hits = World::recorder(m).hits;
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_NEAR(hits[1].time - hits[0].time, 1.0, 2 * kDt);
    EXPECT_NEAR(hits[2].time - hits[1].time, 2.5, 2 * kDt);
    EXPECT_NEAR(hits[3].time - hits[2].time, 1.0, 2 * kDt);
    EXPECT_EQ(player.current(), "idle");
}

// Pausing during a stop ends the stop at once, and the walk waits for Resume, however long that takes;
// a pause in mid-segment holds the object where it is.
TEST_F(Movers, PauseEndsAStopAndHoldsUntilResume) {
    World w;
    hoMove& m = w.makeMover(&w.makePath({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}));
    m.looptype = Loop::none;
    m.StopAtPoint = {0, 2};
    ASSERT_TRUE(w.runUntilHits(m, 2));
    w.run(0.5f);
    m.Pause();
    w.run(3.0f); // well past the end of the 2 s stop
    EXPECT_NEAR(m.gameObject().position().x, 10, 1e-3f);
    EXPECT_TRUE(m.waiting);

    m.Resume();
    w.run(0.5f); // leaves at once: the rest of the stop was given up
    EXPECT_NEAR(m.gameObject().position().x, 15, 10 * 2 * kDt);
    m.Pause();
    const float held = m.gameObject().position().x;
    w.run(1.0f);
    EXPECT_FLOAT_EQ(m.gameObject().position().x, held);
    m.Resume();
    ASSERT_TRUE(w.runUntilHits(m, 3, 1.0f));
    EXPECT_NEAR(m.gameObject().position().x, 20, 1e-3f);
}
