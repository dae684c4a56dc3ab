/*
 * Exercises TweenSystem, which carries a position and a rotation along a path as time is fed to
 * it. A test creates a tween from settings and steers it through the returned handle: play between
 * two points, jump to a distance, change the rate, kill. Time moves only through advance, and the
 * effect is read back from output, distance and the completion state. Together the tests cover
 * pacing by speed and by duration, completion and its callback, orientation, non-finite input and
 * handles whose slot has been reused.
 */
#include "engine/tween/tween.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tg;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kInf = std::numeric_limits<float>::infinity();

const std::vector<Vec3> kWinding = {{0, 0, 0}, {2, 0, 8}, {3, 1, 9}, {12, 2, 12}, {14, 0, 30}, {4, 0, 34}};
// Straight along +x, points 0, 10, 20, 30, 40.
const std::vector<Vec3> kStraight = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};

// Looks at the rotation as well as the position, since a NaN in the quaternion would not show in
// the position.
bool isFinite(const TweenOutput& o) {
    return std::isfinite(o.position.x) && std::isfinite(o.position.y) && std::isfinite(o.position.z) &&
           std::isfinite(o.rotation.x) && std::isfinite(o.rotation.y) && std::isfinite(o.rotation.z) &&
           std::isfinite(o.rotation.w);
}

// Orientation here means turning +z onto the direction of travel, so an unrotated object faces +z.
Vec3 forwardOf(const Quat& q) {
    return q * Vec3(0, 0, 1);
}

// Every test has its own TweenSystem, so alive counts and slot indexes do not carry over from one
// test to the next.
struct TweenFixture : ::testing::Test {
    TweenSystem tweens;

    // The tween is not paused, so it moves from the first advance on without a call to play.
    TweenHandle make(std::vector<Vec3> points, float speed = 10.0f, PathType type = PathType::curved) {
        PathTweenSettings s;
        s.points = std::move(points);
        s.type = type;
        s.speed = speed;
        return tweens.createPath(std::move(s));
    }
    // Only for live handles: output is empty for a dead one, and this dereferences it unchecked.
    Vec3 at(TweenHandle h) const { return tweens.output(h)->position; }
    void run(int frames) {
        for (int i = 0; i < frames; ++i)
            tweens.advance(kFrame);
    }
};

} // namespace

TEST_F(TweenFixture, SpeedBasedPlaybackCoversEqualArcPerFrameOnACurve) {
    TweenHandle h = make(kWinding, 12.0f);
    const float total = tweens.length(h);
    Vec3 previous = at(h);
    int frames = 0;
    // The frame limit ends the loop if the tween never completes, so a failure cannot hang the
    // test.
    while (!tweens.isComplete(h) && frames < 10000) {
        tweens.advance(kFrame);
        ++frames;
        const Vec3 here = at(h);
        // The last step is cut short by the end of the path, so it is left out. The others cover
        // 12 / 60 = 0.2 units, with 0.5 percent allowed because the straight distance measured
        // here is slightly less than the arc.
        if (!tweens.isComplete(h)) {
            EXPECT_NEAR(glm::distance(previous, here), 12.0f * kFrame, 0.005f * 12.0f * kFrame) << frames;
        }
        previous = here;
    }
    EXPECT_NEAR(frames, total / (12.0f * kFrame), 1.0f);
    EXPECT_NEAR(glm::distance(at(h), kWinding.back()), 0.0f, 1e-4f);
}

TEST_F(TweenFixture, NegativeRatePlaysBackwardsAndHoldsAtTheStartWithoutCompleting) {
    TweenHandle h = make(kStraight, 6.0f, PathType::linear);
    // Passing true has the tween playing from the new distance, as the advance below needs.
    tweens.gotoDistance(h, 25.0f, true);
    tweens.setRate(h, -2.0f);
    // Speed 6 at rate -2 for half a second goes back 6 units, from 25 to 19.
    tweens.advance(0.5f);
    EXPECT_NEAR(tweens.distance(h), 19.0f, 1e-4f);
    EXPECT_NEAR(at(h).x, 19.0f, 1e-4f);
    // Ten seconds would go back 120 units, but the tween stops at 0. It stays playing and
    // incomplete there, so a positive rate later sets it off again without a call to play.
    tweens.advance(10.0f);
    EXPECT_EQ(tweens.distance(h), 0.0f);
    EXPECT_FALSE(tweens.isComplete(h));
    EXPECT_TRUE(tweens.isPlaying(h));
    // The revision tells an owner whether there is anything new to apply, so it must stand still
    // while the tween does.
    const uint32_t revision = tweens.output(h)->revision;
    tweens.advance(1.0f); // holding at the start changes nothing for the owner to apply
    EXPECT_EQ(tweens.output(h)->revision, revision);
    tweens.setRate(h, 1.0f);
    tweens.advance(1.0f);
    EXPECT_NEAR(tweens.distance(h), 6.0f, 1e-4f);
}

TEST_F(TweenFixture, SegmentPlaybackStopsAtTheNextPointAndCompletesOnce) {
    struct Case {
        const char* name;
        TweenTiming timing;
        Ease ease;
    } cases[] = {{"speed", TweenTiming::speed, Ease::linear},
                 {"timed sine", TweenTiming::duration, Ease::easeInOutSine},
                 {"timed back", TweenTiming::duration, Ease::easeOutBack}};
    for (const Case& c : cases) {
        int calls = 0;
        PathTweenSettings s;
        s.points = kWinding;
        s.timing = c.timing;
        s.speed = 8.0f;
        s.duration = 6.0f;
        s.ease = c.ease;
        s.paused = true;
        // The callback refers to a counter local to this pass of the loop; the tween is killed at
        // the end of the pass, before the counter goes away.
        s.onComplete = [&](TweenHandle) { ++calls; };
        TweenHandle h = tweens.createPath(std::move(s));
        // Jumps to point 1 at once and starts playing, even though the tween was created paused.
        tweens.playBetween(h, 1, 2);
        EXPECT_NEAR(glm::distance(at(h), kWinding[1]), 0.0f, 1e-3f) << c.name;
        // Ten seconds: longer than the 6 second duration, and 80 units at speed 8, where the two
        // segments played here are roughly 2 and 10 units long.
        run(600);
        EXPECT_TRUE(tweens.isComplete(h)) << c.name;
        EXPECT_FALSE(tweens.isPlaying(h)) << c.name;
        EXPECT_EQ(tweens.completions(h), 1) << c.name;
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_NEAR(glm::distance(at(h), kWinding[2]), 0.0f, 1e-4f) << c.name;
        tweens.play(h); // a routine resuming a finished segment must not move it on
        run(10);
        EXPECT_EQ(calls, 1) << c.name;
        tweens.playBetween(h, 2, 3);
        EXPECT_FALSE(tweens.isComplete(h)) << c.name;
        run(600);
        // The count runs on over the tween's life, while isComplete was cleared by the new
        // playBetween.
        EXPECT_EQ(tweens.completions(h), 2) << c.name;
        EXPECT_NEAR(glm::distance(at(h), kWinding[3]), 0.0f, 1e-4f) << c.name;
        tweens.kill(h);
    }
}

TEST_F(TweenFixture, ClosedPathPlaysItsClosingSegmentBackToTheStart) {
    PathTweenSettings s;
    s.points = kWinding;
    s.closed = true;
    s.speed = 20.0f;
    TweenHandle h = tweens.createPath(std::move(s));
    // The points are numbered 0 to 5, and 6 stands for point 0 reached again over the closing
    // segment. Point 7 does not exist, so the later call is refused with a message.
    tweens.playBetween(h, 5, 6);
    run(600);
    EXPECT_EQ(tweens.completions(h), 1);
    EXPECT_NEAR(glm::distance(at(h), kWinding[0]), 0.0f, 1e-4f);
    log::Capture capture;
    tweens.playBetween(h, 5, 7);
    EXPECT_EQ(capture.countContaining("cannot play from point 5 to point 7"), 1);
}

TEST_F(TweenFixture, TimedTweenFollowsItsEaseAndEndsOnTime) {
    struct Case {
        Ease ease;
        float atHalfTime; // distance after 1 s of 2 on a 40-unit line
    } cases[] = {{Ease::linear, 20.0f},
                 {Ease::easeInQuad, 10.0f},
                 {Ease::easeOutQuad, 30.0f},
                 {Ease::easeInOutSine, 20.0f},
                 {Ease::easeInBack, 0.0f}};
    // Half time is t = 0.5, so easeInQuad gives 0.25 of 40 units, which is 10. easeInBack is about
    // -0.088 there, or 3.5 units before the start, and the distance is held at 0.
    for (const Case& c : cases) {
        PathTweenSettings s;
        s.points = kStraight;
        s.type = PathType::linear;
        s.timing = TweenTiming::duration;
        s.duration = 2.0f;
        s.ease = c.ease;
        TweenHandle h = tweens.createPath(std::move(s));
        EXPECT_EQ(at(h), kStraight[0]);
        tweens.advance(1.0f);
        EXPECT_NEAR(tweens.distance(h), c.atHalfTime, 1e-3f) << easeName(c.ease);
        EXPECT_FALSE(tweens.isComplete(h));
        // Stops at 1.999 s and then goes to 2.001 s. The margin on both sides keeps rounding in
        // the summed time from deciding the result.
        tweens.advance(0.999f);
        EXPECT_FALSE(tweens.isComplete(h)) << easeName(c.ease);
        tweens.advance(0.002f);
        EXPECT_TRUE(tweens.isComplete(h)) << easeName(c.ease);
        // Exact on purpose: a finished tween sits on the last point itself, not merely close to
        // it.
        EXPECT_EQ(at(h), kStraight.back()) << easeName(c.ease);
        tweens.kill(h);
    }
}

TEST_F(TweenFixture, OrientationLooksAlongThePathWithLockedAxesAndLookAhead) {
    // A ramp climbing along +x: 10 up over 10 across, so the tangent pitches 45 degrees nose up.
    PathTweenSettings s;
    s.points = {{0, 0, 0}, {10, 10, 0}};
    s.type = PathType::linear;
    s.orient = true;
    s.paused = true;
    s.lockRotation = {.x = true, .z = true};
    s.lockPosition = {.y = true};
    TweenHandle h = tweens.createPath(s);
    tweens.gotoDistance(h, 5.0f);
    const TweenOutput out = *tweens.output(h);
    // The output's own rotation ignores the locks and follows the full slope. They take effect
    // only in rotationFor and positionFor, which are given the owner's current values to keep.
    const Vec3 along = forwardOf(out.rotation);
    EXPECT_NEAR(along.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(along.y, std::sqrt(0.5f), 1e-4f);
    // Kept level: the heading follows the path, pitch and roll stay the owner's.
    const Quat level = out.rotationFor(Quat(1, 0, 0, 0));
    EXPECT_NEAR(glm::distance(forwardOf(level), Vec3(1, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(level * Vec3(0, 1, 0), Vec3(0, 1, 0)), 0.0f, 1e-4f);
    // Five units along a 45 degree ramp is x = 5 * sqrt(0.5), about 3.54. The locked y stays at
    // the owner's 2.5, while x and z are replaced by the path's.
    const Vec3 placed = out.positionFor({-7, 2.5f, 9});
    EXPECT_NEAR(glm::distance(placed, Vec3(5 * std::sqrt(0.5f), 2.5f, 0)), 0.0f, 1e-4f);
    // An output that carries no orientation hands the owner's rotation back unchanged.
    EXPECT_EQ(TweenOutput{}.rotationFor(quatFromEuler({0, 30, 0})), quatFromEuler({0, 30, 0}));

    // Round a corner: 2 units before it, looking 4 ahead aims past the corner; the tangent does not.
    PathTweenSettings corner;
    corner.points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    corner.type = PathType::linear;
    corner.orient = true;
    corner.paused = true;
    TweenHandle plain = tweens.createPath(corner);
    // The same settings are used again, so look-ahead is the one difference between the two
    // tweens.
    corner.lookAhead = 4.0f;
    TweenHandle ahead = tweens.createPath(corner);
    tweens.gotoDistance(plain, 8.0f);
    tweens.gotoDistance(ahead, 8.0f);
    EXPECT_NEAR(glm::distance(forwardOf(tweens.output(plain)->rotation), Vec3(1, 0, 0)), 0.0f, 1e-4f);
    // Distance 8 is (8, 0, 0) and 4 further on is (10, 0, 2), so the aim is along (2, 0, 2).
    EXPECT_NEAR(glm::distance(forwardOf(tweens.output(ahead)->rotation), glm::normalize(Vec3(2, 0, 2))), 0.0f,
                1e-4f);
}

TEST_F(TweenFixture, NonFiniteRatesSpeedsAndDurationsNeverGiveNonFiniteOutput) {
    // hold keeps the distance and does not complete, segmentEnd completes at point 3, and
    // segmentStart goes back to point 1 without completing.
    enum Outcome { hold, segmentEnd, segmentStart };
    struct Case {
        const char* name;
        TweenTiming timing;
        float speedOrDuration, rate;
        Outcome outcome;
    } cases[] = {
        {"rate 0", TweenTiming::speed, 10, 0.0f, hold},
        {"rate -0", TweenTiming::speed, 10, -0.0f, hold},
        {"rate NaN", TweenTiming::speed, 10, NAN, hold},
        {"rate +inf", TweenTiming::speed, 10, kInf, segmentEnd},
        {"rate -inf", TweenTiming::speed, 10, -kInf, segmentStart},
        {"rate huge", TweenTiming::speed, 10, 3e38f, segmentEnd},
        {"rate -huge", TweenTiming::speed, 10, -3e38f, segmentStart},
        {"speed inf, rate 0", TweenTiming::speed, kInf, 0.0f, hold},
        {"speed -inf, rate -1", TweenTiming::speed, -kInf, -1.0f, segmentEnd},
        {"speed NaN", TweenTiming::speed, NAN, 1.0f, hold},
        {"duration 0", TweenTiming::duration, 0, 1.0f, segmentEnd},
        {"duration 0, rate 0", TweenTiming::duration, 0, 0.0f, hold},
        {"duration 0, rate -1", TweenTiming::duration, 0, -1.0f, segmentStart},
        {"duration inf", TweenTiming::duration, kInf, 1.0f, hold},
        {"duration -inf, rate inf", TweenTiming::duration, -kInf, kInf, hold},
    };
    // The same open, curved path the tweens follow, built apart from them to tell where point 1
    // lies. It has to match the default type in the settings, which the tweens below leave alone.
    const PathCurve curve(kWinding, PathType::curved, false);
    for (const Case& c : cases) {
        PathTweenSettings s;
        s.points = kWinding;
        s.orient = true;
        // Applies to all cases, so the orientation code meets a NaN look-ahead each time.
        s.lookAhead = NAN;
        s.timing = c.timing;
        // The tested value goes into the field that the timing uses; the other one gets a plain
        // 10.
        s.speed = c.timing == TweenTiming::speed ? c.speedOrDuration : 10.0f;
        s.duration = c.timing == TweenTiming::duration ? c.speedOrDuration : 10.0f;
        TweenHandle h = tweens.createPath(std::move(s));
        tweens.playBetween(h, 1, 3);
        // A sane pace first carries it into the middle of the window.
        if (std::isfinite(c.speedOrDuration) && c.speedOrDuration > 0) tweens.advance(0.3f);
        // Read after the warm-up, so hold means not moving from here. At speed 10 that is 3 units
        // into a window of more than 11; cases without a warm-up are still at point 1.
        const float before = tweens.distance(h);
        tweens.setRate(h, c.rate);
        tweens.advance(kFrame);
        const TweenOutput out = *tweens.output(h);
        EXPECT_TRUE(isFinite(out)) << c.name;
        switch (c.outcome) {
        case hold:
            EXPECT_EQ(tweens.distance(h), before) << c.name;
            EXPECT_FALSE(tweens.isComplete(h)) << c.name;
            break;
        case segmentEnd:
            EXPECT_TRUE(tweens.isComplete(h)) << c.name;
            EXPECT_EQ(tweens.completions(h), 1) << c.name;
            EXPECT_NEAR(glm::distance(out.position, kWinding[3]), 0.0f, 1e-4f) << c.name;
            break;
        case segmentStart:
            EXPECT_NEAR(tweens.distance(h), curve.pointDistance(1), 1e-4f) << c.name;
            EXPECT_FALSE(tweens.isComplete(h)) << c.name;
            break;
        }
        // The time step itself may be infinite or NaN too, and must not spoil the output whatever
        // state the case ended in.
        tweens.advance(kInf);
        tweens.advance(NAN);
        EXPECT_TRUE(isFinite(*tweens.output(h))) << c.name;
        tweens.kill(h);
    }
}

TEST_F(TweenFixture, BadPointsAreDroppedAndNoPointsGiveADeadHandle) {
    log::Capture capture;
    // The only point is dropped, which leaves no path, so the caller gets a null handle and a
    // message.
    TweenHandle none = make({{NAN, 0, 0}});
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(tweens.isAlive(none));
    EXPECT_EQ(capture.countContaining("path tween needs at least one finite point"), 1);

    TweenHandle h = make({{0, 0, 0}, {kInf, 0, 0}, {0, 0, 10}}, 5.0f, PathType::linear);
    EXPECT_EQ(capture.countContaining("dropped 1 non-finite points of 3"), 1);
    // Without the infinite point the path runs straight from the first point to the third, 10
    // units.
    EXPECT_NEAR(tweens.length(h), 10.0f, 1e-5f);

    // One point: nothing to travel, so playing completes at the first frame.
    TweenHandle single = make({{1, 2, 3}});
    tweens.advance(kFrame);
    EXPECT_TRUE(tweens.isComplete(single));
    EXPECT_EQ(at(single), Vec3(1, 2, 3));
}

TEST_F(TweenFixture, KilledHandlesReadDeadEvenAfterTheirSlotIsReused) {
    TweenHandle first = make(kStraight);
    tweens.kill(first);
    TweenHandle second = make(kStraight);
    // The slot is handed out again, so the index matches and only the rest of the handle tells old
    // from new.
    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(second, first);
    EXPECT_FALSE(tweens.isAlive(first));
    EXPECT_TRUE(tweens.isAlive(second));
    // Every call on the dead handle is a no-op that leaves the new tween alone.
    tweens.pause(first);
    tweens.kill(first);
    tweens.setRate(first, 5.0f);
    EXPECT_TRUE(tweens.isPlaying(second));
    EXPECT_EQ(tweens.rate(second), 1.0f);
    // A dead handle reads as complete, so code that loops until completion ends, but it has no
    // completions to its name.
    EXPECT_TRUE(tweens.isComplete(first));
    EXPECT_EQ(tweens.completions(first), 0);
    EXPECT_FALSE(tweens.output(first).has_value());
    EXPECT_EQ(tweens.aliveCount(), 1);
    EXPECT_FALSE(tweens.isAlive(TweenHandle{}));
}

TEST_F(TweenFixture, CompletionCallbackMayKillItsTweenAndStartOthers) {
    std::vector<TweenHandle> started;
    PathTweenSettings s;
    s.points = kStraight;
    s.type = PathType::linear;
    s.speed = 100.0f;
    // Runs inside advance. The tween that called it is killed and the slots may move as new ones
    // are added, so advance must not rely on a reference to a tween it held before the call.
    s.onComplete = [&](TweenHandle done) {
        tweens.kill(done);
        for (int i = 0; i < 50; ++i)
            started.push_back(make(kStraight)); // grows the slot storage
    };
    TweenHandle h = tweens.createPath(s);
    TweenHandle other = tweens.createPath(s);
    // 40 units at speed 100 take 0.4 s, so both tweens finish within this one advance and each
    // starts 50 more.
    tweens.advance(1.0f);
    EXPECT_FALSE(tweens.isAlive(h));
    EXPECT_FALSE(tweens.isAlive(other));
    EXPECT_EQ(started.size(), 100u);
    // The two originals are gone and the 100 new ones remain, so no slot was lost or counted
    // twice.
    EXPECT_EQ(tweens.aliveCount(), 100);
    tweens.killAll();
    EXPECT_EQ(tweens.aliveCount(), 0);
}
