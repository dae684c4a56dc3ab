// The track's small pieces: speed-up and slow-down volumes, the accident notice, the swap on impact, the
// countdowns, the lens flares, the leapfrogging patches, the spinning props and the self-removing panel.
#include "engine/physics/collider.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_components.h"
#include "game/hooks.h"
#include "game/track/hazards.h"
#include "tests/game/track/mover_test_support.h"

#include <memory>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

struct Hazards : Movers {
    std::unique_ptr<World> w = std::make_unique<World>();
    void TearDown() override {
        gameHooks() = {};
        Movers::TearDown();
    }
    Runtime& rt() { return w->rt; }
    GameObject& taggedBody(const std::string& name, const std::string& tag) {
        GameObject& o = rt().createObject(name);
        o.setTag(tag);
        o.addComponent<BoxCollider>().setTrigger(true);
        return o;
    }
    Collider& colliderOf(GameObject& o) { return *o.getComponent<Collider>(); }
    Collision hitBy(GameObject& o) {
        Collision c;
        c.gameObject = &o;
        c.collider = o.getComponent<Collider>();
        return c;
    }
    GameObject& hidden(const std::string& name) {
        GameObject& o = rt().createObject(name);
        o.setActive(false);
        return o;
    }
    void runFor(float seconds, float dt = kDt) {
        for (float t = 0; t < seconds - 1e-4f; t += dt)
            rt().frame(dt);
    }
};

} // namespace

// The player through the volume twice: the rider named in the scene gains 14, not the mover that started
// last; anything else riding through changes nothing.
TEST_F(Hazards, SpeedUpVolumeRaisesTheNamedRider) {
    PathManager& road = w->makePath({{0, 0, 0}, {0, 0, 500}});
    hoMove& rider = w->makeMover(&road, "Opponent");
    hoMove& train = w->makeMover(&road, "Train");
    rt().frame(kDt);
    ASSERT_EQ(hoMove::instance.get(), &train);
    auto& volume = rt().createObject("Slipstream").addComponent<collider1>();
    volume.enemy = &rider.gameObject();
    GameObject& bike = taggedBody("Bike", "Mypalyer");
    GameObject& car = taggedBody("Car", "Traffic");

    volume.onTriggerEnter(colliderOf(bike));
    volume.onTriggerEnter(colliderOf(car));
    volume.onTriggerEnter(colliderOf(bike));
    EXPECT_FLOAT_EQ(rider.speed, 10 + 14);
    EXPECT_FLOAT_EQ(train.speed, 10);
}

// Meeting "6th_Lvl_Lap1" slows the rider to a crawl that still goes forwards (a plain ChangeSpeed(5) would
// play its path backwards); other volumes leave it alone.
TEST_F(Hazards, SlowDownVolumeLeavesTheRiderCrawlingForwards) {
    hoMove& rider = w->makeMover(&w->makePath({{0, 0, 0}, {0, 0, 1000}}), "Opponent");
    rider.speed = 20;
    auto& slow = rider.gameObject().addComponent<speedslow>();
    slow.enemy = &rider.gameObject();
    GameObject& lap = taggedBody("Lap 1", "6th_Lvl_Lap1");
    GameObject& other = taggedBody("Lap 2", "6th_Lvl_Lap2");
    runFor(1);
    const float pace = rider.gameObject().position().z;
    EXPECT_NEAR(pace, 20, 0.6f);

    slow.onTriggerEnter(colliderOf(other));
    runFor(1);
    EXPECT_NEAR(rider.gameObject().position().z - pace, 20, 0.6f);

    slow.onTriggerEnter(colliderOf(lap));
    const float at = rider.gameObject().position().z;
    runFor(2);
    const float crawled = rider.gameObject().position().z - at;
    EXPECT_NEAR(crawled, 2 * 5, 0.3f) << "5 m/s forwards";

    // A timed mover crawls forwards too: four times its path's time.
    EXPECT_GT(speedslow::crawlSpeed(8, false), 15);
    EXPECT_FLOAT_EQ(speedslow::crawlSpeed(8, false) - 15, 4 * 8);
    EXPECT_FLOAT_EQ(speedslow::crawlSpeed(3, true) - 15, 3) << "never faster than its own pace";
}

// The accident notice shows for 3 s when the player rides in; other bodies show nothing.
TEST_F(Hazards, AccidentNoticeShowsThreeSecondsForThePlayer) {
    GameObject& notice = hidden("Accident ahead");
    auto& volume = rt().createObject("Before the bend").addComponent<box>();
    volume.AccidentTag = &notice;
    volume.onTriggerEnter(colliderOf(taggedBody("Car", "Traffic")));
    EXPECT_FALSE(notice.activeSelf());
    volume.onTriggerEnter(colliderOf(taggedBody("Bike", "Mypalyer")));
    EXPECT_TRUE(notice.activeSelf());
    runFor(2.96f);
    EXPECT_TRUE(notice.activeSelf());
    runFor(0.1f);
    EXPECT_FALSE(notice.activeSelf());
}

// Hit by the player, the object shows one thing and hides another; hit by anything else, nothing changes.
TEST_F(Hazards, ImpactSwapsObjectsOnlyForThePlayer) {
    GameObject& dented = hidden("Dented");
    GameObject& whole = rt().createObject("Whole");
    auto& wall = rt().createObject("Wall").addComponent<ColorChange>();
    wall.ConOnkrna = &dented;
    wall.conOffkrna = &whole;
    wall.onCollisionEnter(hitBy(taggedBody("Car", "Traffic")));
    EXPECT_FALSE(dented.activeSelf());
    EXPECT_TRUE(whole.activeSelf());
    wall.onCollisionEnter(hitBy(taggedBody("Bike", "Mypalyer")));
    EXPECT_TRUE(dented.activeSelf());
    EXPECT_FALSE(whole.activeSelf());
}

// The countdown shows two decimals, negatives too, and the failure panel from the first frame at or below 0,
// except on an object tagged "finish".
TEST_F(Hazards, CountdownShowsTheFailurePanelOnceTimeIsUp) {
    struct Case {
        const char* what;
        float timer;
        const char* tag;
        const char* shows; // after one frame of 0.02 s
        bool panel;
    };
    const Case cases[] = {
        {"time left", 5, "Untagged", "4.98", false},
        {"already out on the first frame", 0, "Untagged", "-0.02", true},
        {"tagged finish counts without consequence", 0, "finish", "-0.02", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w = std::make_unique<World>();
        GameObject& panel = hidden("Race lost");
        GameObject& clock = rt().createObject("Fuel");
        clock.setTag(c.tag);
        Text& text = clock.addComponent<Text>();
        auto& countdown = clock.addComponent<count_down>();
        countdown.pnl_fail = &panel;
        countdown.timer = c.timer;
        rt().frame(kDt);
        EXPECT_EQ(text.text, c.shows) << "the text is taken from its own object";
        EXPECT_EQ(panel.activeSelf(), c.panel);
    }
}

// The opening count reads 3 for its first half second, hides its background once below 1 (about 2 s in),
// and starts again from 3.
TEST_F(Hazards, OpeningCountReadsWholeNumbersAndHidesBelowOne) {
    GameObject& background = rt().createObject("Count");
    Text& text = rt().createObject("Digits", &background).addComponent<Text>();
    auto& count = rt().createObject("Counter").addComponent<Fuel_count_down>();
    count.fuel_counter_bg = &background;
    count.count_down_text = &text;
    count.count_down_time = 9; // the start sets 3, whatever the scene said
    runFor(0.5f);
    EXPECT_EQ(text.text, "3");
    runFor(0.04f);
    EXPECT_EQ(text.text, "2");
    runFor(1.40f); // 1.94 s in
    EXPECT_EQ(text.text, "1");
    EXPECT_TRUE(background.activeSelf());
    runFor(0.1f);
    EXPECT_FALSE(background.activeSelf());
    EXPECT_GT(count.count_down_time, 2.9f);
}

// Every flares lowers the one shared clock, so two of them step the brightness twice as fast.
TEST_F(Hazards, TwoFlaresStepTheBrightnessTwiceAsFast) {
    auto secondsTo = [&](int components, float brightness) {
        w = std::make_unique<World>();
        LensFlareSource& right = rt().createObject("Flare R").addComponent<LensFlareSource>();
        LensFlareSource& left = rt().createObject("Flare L").addComponent<LensFlareSource>();
        for (int i = 0; i < components; ++i) {
            auto& f = rt().createObject("Flares " + std::to_string(i)).addComponent<flares>();
            f.flarer = &right.gameObject();
            f.flarel = &left.gameObject();
        }
        float t = 0;
        for (; t < 20 && right.brightness != brightness; t += kDt)
            rt().frame(kDt);
        EXPECT_EQ(left.brightness, right.brightness);
        return t;
    };
    EXPECT_NEAR(secondsTo(1, 0.5f), 0.02f, 0.001f);
    EXPECT_NEAR(secondsTo(1, 0.55f), 2.0f, 0.05f);
    EXPECT_NEAR(secondsTo(1, 0.89f), 5.0f, 0.05f);
    EXPECT_NEAR(secondsTo(2, 0.55f), 1.0f, 0.05f);
    EXPECT_NEAR(secondsTo(2, 0.89f), 2.5f, 0.05f);
}

// The patch behind is carried 345 m up z when the bike nears the other; the test for the second move reads
// where the first one just put it. After the finish the step is 370 m, taken 5 m out.
TEST_F(Hazards, RoadPatchesLeapfrogMeasuringAfterTheMove) {
    struct Case {
        const char* what;
        bool finished;
        Vec3 patch1, patch2; // the bike stands at the origin
        bool checker;
        Vec3 patch1After, patch2After;
        bool checkerAfter;
    };
    const Case cases[] = {
        {"the one behind goes ahead; the other stays though it was near the old place",
         false,
         {0, 0, -5},
         {0, 1, 10},
         false,
         {0, 0, 340},
         {0, 1, 10},
         true},
        {"then the other one's turn", false, {0, 0, 20}, {0, 0, -150}, true, {0, 0, 20}, {0, 0, 195}, false},
        {"nothing near, nothing moves",
         false,
         {0, 0, -50},
         {0, 0, 60},
         false,
         {0, 0, -50},
         {0, 0, 60},
         false},
        {"after the finish 35 m is not near",
         true,
         {0, 0, -5},
         {0, 0, 10},
         false,
         {0, 0, -5},
         {0, 0, 10},
         false},
        {"after the finish 370 m from 5 m",
         true,
         {3, 0, -40},
         {0, 0, 4},
         false,
         {3, 0, 330},
         {0, 0, 4},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w = std::make_unique<World>();
        gameHooks().finishCrossed = [&] { return c.finished; };
        GameObject& bike = rt().createObject("Bike");
        GameObject& first = rt().createObject("Patch 1");
        GameObject& second = rt().createObject("Patch 2");
        first.setPosition(c.patch1);
        second.setPosition(c.patch2);
        auto& patches = rt().createObject("Patches").addComponent<patch_generate>();
        patches.patch1 = &first;
        patches.patch2 = &second;
        patches.my_bike = &bike;
        patches.checker = c.checker;
        rt().frame(kDt);
        EXPECT_EQ(first.position(), c.patch1After);
        EXPECT_EQ(second.position(), c.patch2After);
        EXPECT_EQ(patches.checker, c.checkerAfter);
    }
}

// The props turn 240° a second about their own axis, at any frame rate.
TEST_F(Hazards, PropsSpinAtTheSameRateAtAnyFrameRate) {
    for (float dt : {1.0f / 30, 1.0f / 60, 1.0f / 144}) {
        SCOPED_TRACE(dt);
        w = std::make_unique<World>();
        GameObject& coin = rt().createObject("Coin");
        coin.addComponent<circle>();
        GameObject& ring = rt().createObject("Ring");
        ring.setEulerAngles({0, 90, 0}); // its own axis, not the world's
        ring.addComponent<RingCircle>();
        const Quat ringStart = ring.rotation();
        const int n = static_cast<int>(std::lround(0.5f / dt));
        for (int i = 0; i < n; ++i)
            rt().frame(dt);
        const float turned = 240 * dt * static_cast<float>(n);
        const Quat coinWant = glm::angleAxis(turned * kDeg2Rad, Vec3(0, 1, 0));
        const Quat ringWant = ringStart * glm::angleAxis(turned * kDeg2Rad, Vec3(0, 0, 1));
        EXPECT_NEAR(std::abs(glm::dot(coin.rotation(), coinWant)), 1, 1e-5f);
        EXPECT_NEAR(std::abs(glm::dot(ring.rotation(), ringWant)), 1, 1e-5f);
        EXPECT_NEAR(turned, 120, 0.5f);
    }
}

// A button's DestroyCurrentPanel takes the panel out of the scene at the end of the frame.
TEST_F(Hazards, PanelRemovesItself) {
    GameObject& tip = rt().createObject("Tip");
    rt().createObject("Label", &tip);
    auto& destruct = tip.addComponent<Destruct>();
    EXPECT_TRUE(rt().callOperation(destruct, "DestroyCurrentPanel"));
    rt().frame(kDt);
    EXPECT_EQ(rt().findPath("Tip"), nullptr);
    EXPECT_EQ(rt().findPath("Tip/Label"), nullptr);
}
