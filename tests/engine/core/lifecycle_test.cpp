// The frame order and the lifecycle rules every game component relies on.
#include "engine/core/log.h"
#include "engine/core/runtime.h"

#include <gtest/gtest.h>

using namespace tg;

namespace {

// One list shared by all components and services of these tests, so entries from different sources
// keep their relative order. The fixture empties it before each test.
std::vector<std::string> journal;

// Notes each hook as label:hook, so that a test can compare a whole frame with a list of strings.
// It also offers Ping as an operation and Hit as a message, both reached by name.
class Probe : public Component {
public:
    std::string label = "p";
    int messages = 0;
    float lastArg = 0;
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixed"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void Ping() { note("Ping"); }
    // Keeps a count and the last argument instead of writing to the journal, so message tests can
    // tell who was reached and with what.
    void Hit(float v) {
        ++messages;
        lastArg = v;
    }
    Routine Ticker() {
        for (;;) {
            note("tick");
            co_await wait(1.0);
        }
    }
    void note(const std::string& what) { journal.push_back(label + ":" + what); }
    static const ClassDesc& describe() {
        // A function-local static is built on the first call and shared afterwards. The strings
        // given here are the names that invoke, sendMessage and startRoutine are called with.
        static const ClassDesc d = ClassBuilder<Probe>("Probe")
                                       .field("label", &Probe::label)
                                       .op("Ping", &Probe::Ping)
                                       .message("Hit", &Probe::Hit)
                                       .routine("Ticker", &Probe::Ticker)
                                       .build();
        return d;
    }
};

// Frame hooks only, so the journal stays short.
class Quiet : public Component {
public:
    std::string label = "q";
    void awake() override { journal.push_back(label + ":awake"); }
    void onEnable() override { journal.push_back(label + ":enable"); }
    void onDisable() override { journal.push_back(label + ":disable"); }
    void Ping() { journal.push_back(label + ":Ping"); }
    // Writes count1 as soon as it is started and one more entry per second of game time. The
    // number shows whether a routine went on (count2) or began again (count1).
    Routine Count() {
        for (int i = 1;; ++i) {
            journal.push_back(label + ":count" + std::to_string(i));
            co_await wait(1.0);
        }
    }
    static const ClassDesc& describe() {
        static const ClassDesc d =
            ClassBuilder<Quiet>("Quiet").op("Ping", &Quiet::Ping).routine("Count", &Quiet::Count).build();
        return d;
    }
};

struct Fixture : ::testing::Test {
    Runtime rt;
    void SetUp() override { journal.clear(); }
    // The label is set only after addComponent has returned, so an awake or enable that ran inside
    // that call would be noted under the default label. Tests that check those entries hide the
    // object first or open a batch.
    template <typename T> T& add(GameObject& o, const std::string& label) {
        T& c = o.addComponent<T>();
        c.label = label;
        return c;
    }
};

} // namespace

// Writes down where the runtime calls an engine service, beside the components' hooks.
class ProbeService : public Service {
public:
    void beginFrame(Runtime&, float) override { journal.push_back("service:begin"); }
    void physicsStep(Runtime&, float) override { journal.push_back("service:physics"); }
    void render(Runtime&) override { journal.push_back("service:render"); }
    void endFrame(Runtime&) override { journal.push_back("service:end"); }
};

TEST_F(Fixture, OneFrameRunsHooksInTheDocumentedOrder) {
    rt.addService(std::make_unique<ProbeService>());
    auto& o = rt.createObject("A");
    Probe& a = add<Probe>(o, "a");
    // A delay of 0.01 s falls due within the 0.02 s frame, so Ping runs in this very frame, after
    // update and before lateUpdate.
    a.invoke("Ping", 0.01f);
    // Drops what was noted during setup, so the list below holds the frame alone.
    journal.clear();
    rt.frame(0.02f); // exactly one physics step
    EXPECT_EQ(journal,
              (std::vector<std::string>{"service:begin", "a:start", "a:fixed", "service:physics", "a:update",
                                        "a:Ping", "a:late", "service:render", "service:end"}));
    journal.clear();
    // No start this time: it ran in the first frame and does not come again.
    rt.frame(0.04f); // two steps: each runs the hooks, then the simulation
    EXPECT_EQ(journal, (std::vector<std::string>{"service:begin", "a:fixed", "service:physics", "a:fixed",
                                                 "service:physics", "a:update", "a:late", "service:render",
                                                 "service:end"}));
}

// A physics step is 0.02 s, so 0.24 s makes 12 steps. A frame of 2 s would make 100 if the
// catch-up were not limited.
TEST_F(Fixture, AStalledFrameCatchesUpAQuarterSecondOfPhysicsAtMost) {
    auto& o = rt.createObject("A");
    add<Probe>(o, "a");
    // Gets start and the first step out of the way before counting.
    rt.frame(0.02f);
    auto fixedCount = [] { return std::count(journal.begin(), journal.end(), "a:fixed"); };
    journal.clear();
    rt.frame(0.24f);
    EXPECT_EQ(fixedCount(), 12); // under the limit, every step due runs
    journal.clear();
    rt.frame(2.0f);
    EXPECT_EQ(fixedCount(), 13); // 0.25 s and the step that was already due
    journal.clear();
    rt.frame(0.02f);
    EXPECT_EQ(fixedCount(), 1); // the rest of the stall is dropped, not carried on
}

TEST_F(Fixture, PhysicsStepsFollowScaledTime) {
    auto& o = rt.createObject("A");
    add<Probe>(o, "a");
    rt.frame(0.02f);
    auto fixedCount = [] { return std::count(journal.begin(), journal.end(), "a:fixed"); };
    journal.clear();
    // 0.1 s at 0.02 s a step gives 5 steps.
    rt.frame(0.1f);
    EXPECT_EQ(fixedCount(), 5);
    journal.clear();
    // At scale zero the same 0.1 s frame adds no game time, so no step falls due and deltaTime()
    // reads exactly 0.
    rt.setTimeScale(0);
    rt.frame(0.1f);
    EXPECT_EQ(fixedCount(), 0);
    EXPECT_EQ(rt.deltaTime(), 0.0f);
}

TEST_F(Fixture, AnObjectShownLaterIsCreatedThen) {
    auto& o = rt.createObject("Hidden");
    // Hidden before the component is added, so awake has to wait, however many frames pass.
    o.setActive(false);
    add<Probe>(o, "h");
    rt.frame(1.0f / 60);
    EXPECT_TRUE(journal.empty());
    // Awake and enable run inside this call, without a frame in between; start waits for the next
    // frame and comes first in it.
    o.setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"h:awake", "h:enable"}));
    journal.clear();
    rt.frame(1.0f / 60);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "h:start");
}

TEST_F(Fixture, ShowingWakesParentsFirstAndHidingSleepsChildrenFirst) {
    auto& parent = rt.createObject("P");
    auto& child = rt.createObject("C", &parent);
    // Hiding the parent hides the child too, so neither component wakes when it is added.
    parent.setActive(false);
    add<Quiet>(parent, "p");
    add<Quiet>(child, "c");
    parent.setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"p:awake", "p:enable", "c:awake", "c:enable"}));
    journal.clear();
    parent.setActive(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"c:disable", "p:disable"}));
    // The child is not showing because of its parent, yet its own switch was never touched. That
    // is why showing the parent again is enough to bring it back.
    EXPECT_FALSE(child.showing());
    EXPECT_TRUE(child.activeSelf());
}

TEST_F(Fixture, HidingAnObjectEndsItsRoutinesAndDisablingOnlyStopsHooks) {
    auto& o = rt.createObject("R");
    auto& q = add<Quiet>(o, "q");
    ASSERT_TRUE(q.startRoutine("Count"));
    EXPECT_EQ(rt.scheduler().routineCount(q), 1);
    // Disabling the component leaves the routine in the scheduler; only hiding the object below
    // removes it.
    q.setEnabled(false);
    EXPECT_EQ(rt.scheduler().routineCount(q), 1);
    q.setEnabled(true);
    o.setActive(false);
    EXPECT_EQ(rt.scheduler().routineCount(q), 0);
    o.setActive(true);
    journal.clear();
    // 120 frames of 1/60 s are two seconds, enough for count2 to fall due had the routine
    // survived. Showing the object again does not bring a routine back; it must be started anew.
    for (int i = 0; i < 120; ++i)
        rt.frame(1.0f / 60);
    EXPECT_TRUE(std::find(journal.begin(), journal.end(), "q:count2") == journal.end());
}

TEST_F(Fixture, DestroyWaitsForTheEndOfTheFrame) {
    auto& o = rt.createObject("D");
    auto& child = rt.createObject("Child", &o);
    add<Probe>(o, "d");
    // Quiet notes no destroy, so the child appears in the journal below with its disable alone.
    add<Quiet>(child, "c");
    Ref<Probe> ref(o.getComponent<Probe>());
    ObjectRef objRef(&child);
    // Gets start over with. At 0.005 s a frame, the one checked below has no 0.02 s physics step
    // due, which is why the expected list has no d:fixed.
    rt.frame(0.005f);
    journal.clear();
    rt.destroy(o);
    // destroy() only marks the object: references hold until the end of the frame, while a search
    // by name passes over it at once.
    EXPECT_TRUE(ref);
    EXPECT_EQ(rt.find("D"), nullptr); // going objects are not found any more
    rt.frame(0.005f);
    // The frame still ran its hooks, then the object went: children first, disable before destroy.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"d:update", "d:late", "c:disable", "d:disable", "d:destroy"}));
    // Once the object is gone, references read as empty instead of dangling, the one to the child
    // included, though only its parent was destroyed.
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
}

TEST_F(Fixture, DeferredCallsAndRoutinesStallAtTimeScaleZeroAndGoOnAfter) {
    auto& o = rt.createObject("T");
    auto& q = add<Quiet>(o, "q");
    q.invoke("Ping", 0.5f);
    q.startRoutine("Count"); // count1 at once, count2 one scaled second later
    // Removes the count1 entry that startRoutine has just written.
    journal.clear();
    for (int i = 0; i < 15; ++i)
        rt.frame(0.02f); // 0.3 s
    EXPECT_TRUE(journal.empty());
    rt.setTimeScale(0);
    for (int i = 0; i < 300; ++i)
        rt.frame(0.02f); // six real seconds, no game time
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(q.isInvoking("Ping"));
    rt.setTimeScale(1);
    // 0.3 s before the stop and 11 frames of 0.02 s make 0.52 s of game time, just past the 0.5 s
    // delay. The six seconds at scale zero count for nothing.
    for (int i = 0; i < 11; ++i)
        rt.frame(0.02f); // 0.52 s
    EXPECT_EQ(journal, (std::vector<std::string>{"q:Ping"}));
    // 25 more frames bring game time to 1.02 s, past the one second that Count waits.
    for (int i = 0; i < 25; ++i)
        rt.frame(0.02f); // past 1.0 s
    EXPECT_EQ(journal, (std::vector<std::string>{"q:Ping", "q:count2"}));
}

TEST_F(Fixture, DeferredCallsAreCancelledWithTheirComponentAndUnknownNamesAreReported) {
    auto& o = rt.createObject("T");
    auto& q = add<Quiet>(o, "q");
    log::Capture cap;
    // An unknown name is reported when the call is asked for, not when it would fall due.
    q.invoke("Nope", 0.1f);
    EXPECT_EQ(cap.countContaining("has no operation \"Nope\""), 1);
    q.invoke("Ping", 0.1f);
    // The object goes at the end of the first frame, 0.02 s on, well before the call is due at 0.1
    // s. The 20 frames cover 0.4 s, so a surviving call would show.
    rt.destroy(o);
    for (int i = 0; i < 20; ++i)
        rt.frame(0.02f);
    EXPECT_TRUE(std::find(journal.begin(), journal.end(), "q:Ping") == journal.end());
}

TEST_F(Fixture, NamedMessagesReachTheObjectAndEverythingBelowIt) {
    auto& root = rt.createObject("Bike");
    auto& body = rt.createObject("Body", &root);
    auto& hidden = rt.createObject("Hidden", &root);
    auto& a = add<Probe>(root, "a");
    auto& b = add<Probe>(body, "b");
    auto& h = add<Probe>(hidden, "h");
    hidden.setActive(false);
    // The result tells whether some component received the message. Here the root and the body
    // did, while the hidden child was passed over.
    EXPECT_TRUE(rt.broadcastMessage(root, "Hit", 2.5f));
    EXPECT_EQ(a.messages, 1);
    EXPECT_EQ(b.messages, 1);
    EXPECT_FLOAT_EQ(b.lastArg, 2.5f);
    EXPECT_EQ(h.messages, 0);
    // sendMessage stays with the one object and does not climb to the parent, so the count of a
    // does not move. The argument may be left out.
    EXPECT_TRUE(rt.sendMessage(body, "Hit"));
    EXPECT_EQ(a.messages, 1);
    EXPECT_EQ(b.messages, 2);
    // Hidden objects hear nothing, sent to directly or below a hidden parent.
    auto& under = rt.createObject("Under", &hidden);
    // This object's own switch is on; it is deaf only because its parent is hidden.
    auto& u = add<Probe>(under, "u");
    EXPECT_FALSE(rt.sendMessage(hidden, "Hit"));
    EXPECT_FALSE(rt.sendMessage(under, "Hit"));
    // Once the body is hidden, a broadcast that starts at it reaches nobody, not even its own
    // component.
    body.setActive(false);
    EXPECT_FALSE(rt.broadcastMessage(body, "Hit"));
    EXPECT_EQ(h.messages, 0);
    EXPECT_EQ(u.messages, 0);
    EXPECT_EQ(b.messages, 2);
    body.setActive(true);

    log::Capture cap;
    EXPECT_FALSE(rt.broadcastMessage(root, "Nobody")); // receiver optional: silent
    EXPECT_TRUE(cap.lines().empty());
    // The last argument demands a receiver, which turns the same silent miss into an error line.
    EXPECT_FALSE(rt.broadcastMessage(root, "Nobody", {}, true));
    EXPECT_EQ(cap.count("error: message \"Nobody\" broadcast to Bike has no receiver"), 1);
}

TEST_F(Fixture, FindByNameAndTagSeeShowingObjectsFirstInSceneOrder) {
    auto& a = rt.createObject("Car");
    auto& b = rt.createObject("Car");
    a.setTag("Traffic");
    b.setTag("Traffic");
    // Both objects share the name and the tag; the one created first wins as long as it is
    // showing.
    EXPECT_EQ(rt.find("Car"), &a);
    EXPECT_EQ(rt.findWithTag("Traffic"), &a);
    a.setActive(false);
    EXPECT_EQ(rt.find("Car"), &b);
    EXPECT_EQ(rt.findWithTag("Traffic"), &b);
    b.setTag("Other");
    EXPECT_EQ(rt.findWithTag("Traffic"), nullptr);
    auto& canvas = rt.createObject("Canvas");
    auto& hud = rt.createObject("HUD", &canvas);
    // A slash in the name walks from parent to child.
    EXPECT_EQ(rt.find("Canvas/HUD"), &hud);
}

TEST_F(Fixture, TransformsComposeThroughParents) {
    auto& parent = rt.createObject("P");
    auto& child = rt.createObject("C", &parent);
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalEulerAngles({0, 90, 0});
    child.setLocalPosition({0, 0, 1}); // one forward of a parent turned right
    // The parent stands at x = 10 and its quarter turn about y carries the child's +z onto world
    // +x, so the child ends at x = 10 + 1 = 11 and z = 0.
    Vec3 p = child.position();
    EXPECT_NEAR(p.x, 11, 1e-5f);
    EXPECT_NEAR(p.z, 0, 1e-5f);
    // Sets a world position, which has to be converted into the parent's space: the origin is 10
    // units behind a parent that stands at x = 10 and faces +x.
    child.setPosition({0, 0, 0});
    EXPECT_NEAR(child.localPosition().z, -10, 1e-4f); // the parent faces +x, so world -x is its back
    // Leaving the parent keeps the world placement, so the child takes over the 90 degrees that
    // came from the parent.
    child.setParent(nullptr);
    EXPECT_NEAR(child.position().x, 0, 1e-4f);
    EXPECT_NEAR(child.eulerAngles().y, 90, 1e-3f);
}

TEST_F(Fixture, SceneLoadTakesEffectAtTheEndOfTheFrameAndKeepsSurvivors) {
    rt.buildList().add("first", "");
    rt.buildList().add("second", "");
    rt.setSceneLoader([this](Runtime& r, const SceneEntry& e) {
        // Inside the batch waking is put off until endBatch, by which time the component has its
        // label; otherwise the journal could not show second:awake.
        r.beginBatch();
        auto& o = r.createObject("From " + e.name);
        add<Quiet>(o, e.name);
        r.endBatch();
        return true;
    });
    // Loads at once, without waiting for a frame to end, unlike loadScene below.
    ASSERT_TRUE(rt.loadSceneNow(*rt.buildList().byIndex(0)));
    auto& keeper = rt.createObject("Keeper");
    add<Quiet>(keeper, "keeper");
    rt.keepOnLoad(keeper);
    rt.frame(0.5f);
    EXPECT_NEAR(rt.levelTime(), 0.5, 1e-6);
    journal.clear();
    // Only asks for the change: the name and the objects of the old scene stay until the coming
    // frame is over.
    rt.loadScene("second");
    EXPECT_EQ(rt.sceneName(), "first");
    EXPECT_NE(rt.find("From first"), nullptr);
    rt.frame(0.01f);
    EXPECT_EQ(rt.sceneName(), "second");
    EXPECT_EQ(rt.sceneIndex(), 1);
    EXPECT_EQ(rt.find("From first"), nullptr);
    EXPECT_NE(rt.find("From second"), nullptr);
    EXPECT_NE(rt.find("Keeper"), nullptr);
    // The clock starts again with the new scene and does not include the 0.01 s of the frame that
    // loaded it.
    EXPECT_EQ(rt.levelTime(), 0.0);
    // The old scene is put to sleep before the new one wakes. The keeper leaves no entry, as it is
    // neither disabled nor woken again.
    EXPECT_EQ(journal, (std::vector<std::string>{"first:disable", "second:awake", "second:enable"}));
}

TEST_F(Fixture, CallsOfALeavingSceneDoNotRunOnceItsReplacementIsAskedFor) {
    rt.buildList().add("first", "");
    rt.buildList().add("second", "");
    rt.setSceneLoader([this](Runtime& r, const SceneEntry& e) {
        r.beginBatch();
        add<Quiet>(r.createObject("From " + e.name), e.name);
        r.endBatch();
        return true;
    });
    ASSERT_TRUE(rt.loadSceneNow(*rt.buildList().byIndex(0)));
    auto& keeper = rt.createObject("Keeper");
    auto& kept = add<Quiet>(keeper, "keeper");
    rt.keepOnLoad(keeper);
    auto* leaving = rt.find("From first")->getComponent<Quiet>();
    // Due at 0.1 s, within the single 0.2 s frame below, just like the keeper's call. Only the
    // keeper's may run, because its object stays.
    leaving->invoke("Ping", 0.1f);
    leaving->startRoutine("Count");
    kept.invoke("Ping", 0.1f);
    journal.clear();
    rt.loadScene("second"); // asked for before the calls fall due in this very frame
    rt.frame(0.2f);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"keeper:Ping", "first:disable", "second:awake", "second:enable"}));
}

TEST_F(Fixture, LoadingAnUnknownSceneLogsOnceAndKeepsTheCurrentOne) {
    rt.buildList().add("only", "");
    rt.setSceneLoader([](Runtime& r, const SceneEntry&) {
        r.createObject("Thing");
        return true;
    });
    rt.loadSceneNow(*rt.buildList().byIndex(0));
    log::Capture cap;
    // Neither request can be met, one by index and one by name. Each writes its own line, and the
    // frame that follows must not repeat it or take the current scene down.
    rt.loadScene(7);
    rt.loadScene("level99");
    rt.frame(0.01f);
    EXPECT_EQ(cap.count("error: no scene at build index 7; the build list has 1 scenes"), 1);
    EXPECT_EQ(cap.count("error: no scene named \"level99\" in the build list"), 1);
    EXPECT_EQ(rt.sceneName(), "only");
    EXPECT_NE(rt.find("Thing"), nullptr);
}

namespace {
struct Counter : Component {
    static inline int total = 0;
    static inline std::string status = "start";
    static const ClassDesc& describe() {
        static const ClassDesc d = ClassBuilder<Counter>("Counter")
                                       .classWide("total", &Counter::total)
                                       .classWide("status", &Counter::status)
                                       .build();
        return d;
    }
};
} // namespace

TEST(ClassWide, AFreshRunSetsEveryClassWideFieldBack) {
    // The description holds only pointers to the statics, so their starting values must be picked
    // up before anything changes them. Register the class first, then change the fields.
    ClassRegistry::global().add(Counter::describe());
    Counter::total = 42;
    Counter::status = "changed";
    ClassRegistry::global().resetClassWide();
    EXPECT_EQ(Counter::total, 0);
    EXPECT_EQ(Counter::status, "start");
}

namespace {
// Moves itself to the scene root while waking, as a manager that survives scene loads does.
struct Runaway : Component {
    // Takes the object out of its parent's list of children while the runtime is still going
    // through them to wake each one.
    void awake() override { runtime().keepOnLoad(gameObject()); }
    static const ClassDesc& describe() {
        static const ClassDesc d = ClassBuilder<Runaway>("Runaway").build();
        return d;
    }
};
} // namespace

TEST_F(Fixture, AChildLeavingItsParentWhileWakingDoesNotSkipItsSiblings) {
    // The batch holds back waking until both children exist, so endBatch wakes the whole family in
    // one go with the sibling after the runaway.
    rt.beginBatch();
    auto& parent = rt.createObject("Parent");
    auto& runaway = rt.createObject("Runaway", &parent);
    runaway.addComponent<Runaway>();
    auto& sibling = rt.createObject("Sibling", &parent);
    add<Quiet>(sibling, "s");
    rt.endBatch();
    // Confirms that the move really happened during waking; without it the sibling's entries would
    // prove nothing.
    EXPECT_EQ(runaway.parent(), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"s:awake", "s:enable"}));
}

TEST(SlotTable, AnOldHandleStaysEmptyWhenItsSlotIsReused) {
    int first = 1, second = 2;
    SlotTable<int> table;
    auto old = table.insert(&first);
    table.erase(old);
    auto reused = table.insert(&second);
    // Both handles carry the same index, so it takes more than the index to tell them apart. If
    // the slot were not reused, the checks below would pass without testing anything.
    ASSERT_EQ(reused.index, old.index); // the freed slot is taken again
    EXPECT_EQ(table.get(old), nullptr);
    EXPECT_EQ(table.get(reused), &second);
    table.erase(old); // a stale erase leaves the new occupant alone
    EXPECT_EQ(table.get(reused), &second);
}

TEST_F(Fixture, AReferenceToADestroyedObjectDoesNotFindItsSuccessor) {
    GameObject& gone = rt.createObject("Old");
    // Copied now because gone must not be touched once the frame below has destroyed the object.
    const GameObject::Id oldId = gone.id();
    ObjectRef old(&gone);
    rt.destroy(gone);
    // The slot comes free only when the object really goes, at the end of this frame; the
    // successor then takes the same index.
    rt.frame(0.02f);
    auto& successor = rt.createObject("New");
    ASSERT_EQ(successor.id().index, oldId.index);
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(ObjectRef(&successor).get(), &successor);
}
