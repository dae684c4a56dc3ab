// The traffic signal of "level2": which vehicles it holds, for how long, the panels it shows meanwhile, and
// the lamp that follows the held group.
#include "engine/physics/collider.h"
#include "engine/render/render_components.h"
#include "game/track/traffic_signal.h"
#include "tests/game/track/mover_test_support.h"

#include <functional>
#include <memory>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

const char* const kGroups[] = {"Model_Cars_Passied", "Model_Cars_Lingo", "Model_Trucks_Doser"};

// A crossing in a scene of a chosen name: the three traffic groups and a stranger ("Bus") each on a path
// of their own, tagged "Traffic"; a signal with both panels and a lamp.
struct Signal : Movers {
    std::unique_ptr<World> w;
    TrafficSignalScript* signal = nullptr;
    GameObject* held = nullptr;
    GameObject* clear = nullptr;
    MeshRenderer* lamp = nullptr;

    void open(const std::string& scene, const char* tag = "Traffic") {
        ClassRegistry::global().add(TrafficSignalScript::describe());
        w = std::make_unique<World>();
        w->rt.buildList().add(scene, "");
        w->rt.setSceneLoader([this, tag](Runtime& r, const SceneEntry&) {
            r.beginBatch();
            float z = 0;
            for (const char* name : {kGroups[0], kGroups[1], kGroups[2], "Bus"}) {
                PathManager& path =
                    w->makePath({{0, 0, z}, {400, 0, z}}, nullptr, std::string(name) + " path");
                hoMove& mover = w->makeMover(&path, name);
                mover.gameObject().setTag(tag);
                mover.gameObject().addComponent<BoxCollider>().setTrigger(true);
                z += 20;
            }
            GameObject& canvas = r.createObject("Canvas");
            held = &r.createObject("Held", &canvas);
            clear = &r.createObject("Clear", &canvas);
            held->setActive(false);
            clear->setActive(false);
            GameObject& post = r.createObject("Signal");
            post.addComponent<BoxCollider>().setTrigger(true);
            signal = &post.addComponent<TrafficSignalScript>();
            signal->TrraficPanel = held;
            signal->T_GreenPanel = clear;
            lamp = &r.createObject("Lamp", &post).addComponent<MeshRenderer>();
            signal->lamp = lamp;
            r.endBatch();
            return true;
        });
        ASSERT_TRUE(w->rt.loadSceneNow(*w->rt.buildList().byIndex(0)));
        w->rt.frame(kDt); // the movers start
    }
    GameObject& vehicle(const char* name) { return *w->rt.findPath(name); }
    hoMove& mover(const char* name) { return *vehicle(name).getComponent<hoMove>(); }
    void enters(const char* name) { signal->onTriggerEnter(*vehicle(name).getComponent<Collider>()); }
    // "held", "clear" or "none": which panel shows.
    std::string panel() const {
        if (held->activeSelf() && clear->activeSelf()) return "both";
        return held->activeSelf() ? "held" : clear->activeSelf() ? "clear" : "none";
    }
    // Runs on to `seconds` of scaled time after the call that set `from`.
    double now() const { return w->rt.scaledClock(); }
    void runTo(double from, double seconds) {
        while (now() - from < seconds - 1e-6)
            w->rt.frame(kDt);
    }
    std::vector<std::string> waiting() {
        std::vector<std::string> out;
        for (const char* name : {kGroups[0], kGroups[1], kGroups[2], "Bus"})
            if (mover(name).waiting) out.emplace_back(name);
        return out;
    }
};

using Strings = std::vector<std::string>;

} // namespace

// Outside "level2", or for anything not tagged "Traffic", the signal shows nothing and holds nobody.
TEST_F(Signal, DoesNothingInAnotherSceneOrForAnotherTag) {
    struct Case {
        const char* scene;
        const char* tag;
    };
    for (const Case& c : {Case{"level3", "Traffic"}, Case{"level2", "Train"}, Case{"level2", "Untagged"}}) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.tag);
        open(c.scene, c.tag);
        log::Capture cap;
        const Vec3 before = vehicle(kGroups[0]).position();
        enters(kGroups[0]);
        EXPECT_EQ(panel(), "none");
        EXPECT_EQ(waiting(), Strings{});
        w->run(1);
        EXPECT_NE(vehicle(kGroups[0]).position(), before);
        EXPECT_EQ(cap.count("Paused"), 0);
    }
}

// A "Traffic" vehicle of no known group starts the panels and the release routines, and holds nothing.
TEST_F(Signal, AStrangerShowsThePanelsAndHoldsNobody) {
    open("level2");
    log::Capture cap;
    const double t0 = now();
    enters("Bus");
    EXPECT_EQ(panel(), "held");
    EXPECT_EQ(waiting(), Strings{});
    EXPECT_FALSE(signal->hm);
    runTo(t0, 7.01);
    EXPECT_EQ(cap.count("REsumed2"), 1); // the release routines ran all the same
    EXPECT_EQ(cap.count("REsumed3"), 1);
    runTo(t0, 10.01);
    EXPECT_EQ(panel(), "clear");
    EXPECT_EQ(cap.count("Paused"), 0);
}

// "Model_Cars_Passied" alone: it stands for 10 s under the signal panel, then moves on under the green one,
// which goes 3 s later. The lamp is red for exactly the hold.
TEST_F(Signal, HoldsTheFirstGroupTenSecondsUnderThePanels) {
    open("level2");
    log::Capture cap;
    EXPECT_GT(lamp->color.g, lamp->color.r) << "green before any traffic came";
    const double t0 = now();
    enters(kGroups[0]);
    const Vec3 stop = vehicle(kGroups[0]).position();
    EXPECT_EQ(cap.count("Paused"), 1);
    EXPECT_EQ(waiting(), Strings{kGroups[0]});
    EXPECT_EQ(signal->hm.get(), &mover(kGroups[0]));
    w->rt.frame(kDt);
    EXPECT_GT(lamp->color.r, lamp->color.g) << "red while held";

    runTo(t0, 9.98);
    EXPECT_EQ(vehicle(kGroups[0]).position(), stop);
    EXPECT_EQ(panel(), "held");
    EXPECT_EQ(waiting(), Strings{kGroups[0]});

    runTo(t0, 10.01);
    EXPECT_EQ(waiting(), Strings{});
    EXPECT_EQ(panel(), "clear");
    w->rt.frame(kDt);
    EXPECT_NE(vehicle(kGroups[0]).position(), stop);
    EXPECT_GT(lamp->color.g, lamp->color.r) << "green once released";

    runTo(t0, 12.98);
    EXPECT_EQ(panel(), "clear");
    runTo(t0, 13.05); // each wait ends on the first frame past it
    EXPECT_EQ(panel(), "none");
}

// "Model_Cars_Lingo" held 5 s after the first entry is let go 2 s later, by the first entry's "resume2";
// the first group still waits out its own 10 s.
TEST_F(Signal, ALaterGroupGoesWithTheEarlierEntrysRelease) {
    open("level2");
    log::Capture cap;
    const double t0 = now();
    enters(kGroups[0]);
    runTo(t0, 5);
    enters(kGroups[1]);
    EXPECT_EQ(waiting(), (Strings{kGroups[0], kGroups[1]}));
    runTo(t0, 6.98);
    EXPECT_EQ(waiting(), (Strings{kGroups[0], kGroups[1]}));
    EXPECT_EQ(cap.count("REsumed2"), 0);
    runTo(t0, 7.01);
    EXPECT_EQ(waiting(), Strings{kGroups[0]});
    EXPECT_EQ(cap.count("REsumed2"), 1);
    runTo(t0, 10.01);
    EXPECT_EQ(waiting(), Strings{});
    // The panels show what the latest step of either sequence set: the first one's green at 10 s, its end at
    // 13 s, the second one's green at 15 s.
    EXPECT_EQ(panel(), "clear");
    runTo(t0, 13.05);
    EXPECT_EQ(panel(), "none");
    runTo(t0, 15.05);
    EXPECT_EQ(panel(), "clear");
}

// The waits run in game time: a pause of the game lengthens the hold by as long as it lasted.
TEST_F(Signal, APauseLengthensTheHold) {
    open("level2");
    const double t0 = now();
    enters(kGroups[0]);
    w->run(4);
    w->rt.setTimeScale(0);
    w->run(3);
    w->rt.setTimeScale(1);
    runTo(t0, 9.98);
    EXPECT_EQ(waiting(), Strings{kGroups[0]}) << "7 s of real time were paused for 3";
    runTo(t0, 10.01);
    EXPECT_EQ(waiting(), Strings{});
}
