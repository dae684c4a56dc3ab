// Trigger events as components hear them: who hears, how often, and what happens when a side goes away.
#include "components_support.h"

using namespace tg;
using namespace tg::testing;

namespace {

// Moves its object along +x every frame, as a path mover moves a train.
class Slider : public Component {
public:
    float speed = 5;
    void update() override {
        Vec3 p = gameObject().localPosition();
        p.x += speed * deltaTime();
        gameObject().setLocalPosition(p);
    }
    static const ClassDesc& describe() {
        static const ClassDesc d = ClassBuilder<Slider>("Slider").build();
        return d;
    }
};

using Heard = std::vector<std::string>;
const Heard kPassedGate{"enter Gate", "exit Gate"};

struct TriggerScene : PhysicsScene {
    GameObject& gate = object("Gate", {0, 0, 0});
    Ears& gateEars = gate.addComponent<Ears>();
    void SetUp() override { box(gate, Vec3(1), true); }
    Ears& ears(const std::string& path) { return *rt.findPath(path)->getComponent<Ears>(); }
};

struct PassCase {
    const char* name;
    // Builds "Rider" at x = −3 moving +x at 5 m/s; returns the name of its collider's object.
    std::string (*build)(TriggerScene&, GameObject& rider);
    std::vector<std::string> hearing; // paths of the objects whose Ears must hear the gate pass
};

const PassCase kPasses[] = {
    {"dynamic body with its own collider",
     [](TriggerScene& s, GameObject& rider) {
         s.box(rider, Vec3(0.5f));
         s.body(rider, 1, false).setVelocity({5, 0, 0});
         return std::string("Rider");
     },
     {"Rider"}},
    {"collider on a child of the body: the body's object hears it too",
     [](TriggerScene& s, GameObject& rider) {
         s.body(rider, 1, false).setVelocity({5, 0, 0});
         GameObject& fender = s.object("Fender", {0, 0.2f, 0}, &rider);
         s.box(fender, Vec3(0.5f));
         fender.addComponent<Ears>();
         return std::string("Fender");
     },
     {"Rider", "Rider/Fender"}},
    {"kinematic mover moved by its transform",
     [](TriggerScene& s, GameObject& rider) {
         s.box(rider, Vec3(0.5f));
         s.body(rider, 1, false, true);
         rider.addComponent<Slider>();
         return std::string("Rider");
     },
     {"Rider"}},
};

void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class GatePass : public TriggerScene, public ::testing::WithParamInterface<PassCase> {};

TEST_P(GatePass, EnterAndExitArriveOnceAtEachSide) {
    GatePass& s = *this;
    GameObject& rider = object("Rider", {-3, 0, 0});
    rider.addComponent<Ears>();
    const std::string colliderObject = GetParam().build(s, rider);

    steps(25); // x = −0.5: inside
    EXPECT_EQ(gateEars.heard, Heard{"enter " + colliderObject});
    steps(35); // x = +2.5: out again
    EXPECT_EQ(gateEars.heard, (Heard{"enter " + colliderObject, "exit " + colliderObject}));
    for (const auto& path : GetParam().hearing)
        EXPECT_EQ(ears(path).heard, kPassedGate) << path;
}

INSTANTIATE_TEST_SUITE_P(Movers, GatePass, ::testing::ValuesIn(kPasses),
                         [](const auto& info) { return std::to_string(info.index); });

struct GoneCase {
    const char* name;
    void (*takeAway)(Runtime&, GameObject& gate);
    Heard rider; // what the rider inside the gate hears in all
    Heard gate;  // what the gate's own Ears hear in all
};

const GoneCase kGone[] = {
    {"gate hidden: the rider hears the exit at the next step",
     [](Runtime&, GameObject& g) { g.setActive(false); },
     kPassedGate,
     {"enter Rider"}},
    {"gate collider disabled: both sides hear the exit",
     [](Runtime&, GameObject& g) { g.getComponent<BoxCollider>()->setEnabled(false); },
     kPassedGate,
     {"enter Rider", "exit Rider"}},
    {"gate destroyed: no exit names a collider that is gone",
     [](Runtime& rt, GameObject& g) { rt.destroy(g); },
     {"enter Gate"},
     {"enter Rider"}},
};

void PrintTo(const GoneCase& c, std::ostream* os) {
    *os << c.name;
}

class GateGone : public TriggerScene, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(GateGone, PairEndsByTheDocumentedRule) {
    GameObject& rider = object("Rider", {0.2f, 0, 0});
    box(rider, Vec3(0.5f));
    body(rider, 1, false);
    Ears& riderEars = rider.addComponent<Ears>();
    steps(2);
    ASSERT_EQ(riderEars.heard, Heard{"enter Gate"});

    GetParam().takeAway(rt, gate);
    const Heard gateLog = gateEars.heard; // a destroyed gate takes its Ears along
    rt.frame(0);                          // end of frame: a destroyed gate goes here
    steps(1);
    EXPECT_EQ(riderEars.heard, GetParam().rider);
    steps(5);
    EXPECT_EQ(riderEars.heard, GetParam().rider);
    EXPECT_EQ(rt.findPath("Gate") ? gateEars.heard : gateLog, GetParam().gate);
}

INSTANTIATE_TEST_SUITE_P(Sides, GateGone, ::testing::ValuesIn(kGone),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(TriggerScene, GateShownAgainAroundTheRiderIsANewEnter) {
    GameObject& rider = object("Rider", {0.2f, 0, 0});
    box(rider, Vec3(0.5f));
    body(rider, 1, false);
    Ears& riderEars = rider.addComponent<Ears>();
    steps(2);
    gate.setActive(false);
    steps(2);
    gate.setActive(true);
    steps(2);
    EXPECT_EQ(riderEars.heard, (Heard{"enter Gate", "exit Gate", "enter Gate"}));
}

TEST_F(TriggerScene, ReceiversMayDestroyAndHideTheOtherSideDuringDelivery) {
    GameObject& coin = object("Coin", {3, 0, 0});
    box(coin, Vec3(0.5f), true);
    coin.addComponent<Ears>();
    GameObject& rider = object("Rider", {1.5f, 0, 0});
    box(rider, Vec3(0.5f));
    body(rider, 1, false).setVelocity({5, 0, 0});
    Ears& collector = rider.addComponent<Ears>();
    collector.onEnter = [this](Ears&, Collider& other) { rt.destroy(other.gameObject()); };
    Ears& hider = rider.addComponent<Ears>();
    hider.onEnter = [](Ears&, Collider& other) { other.gameObject().setActive(false); };

    steps(60); // through the coin's place and on

    EXPECT_EQ(rt.findPath("Coin"), nullptr);
    EXPECT_EQ(collector.heard, Heard{"enter Coin"});
    EXPECT_EQ(hider.heard, Heard{"enter Coin"}); // the enter happened; it still hears it
}

} // namespace

namespace {

// A rider jumping from one gate straight into the next within one step hears the exit before the enter,
// so a receiver keeping "inside" state ends the step inside the new gate only.
TEST_F(TriggerScene, AnExitIsDeliveredBeforeAnEnterOfTheSameStep) {
    GameObject& next = object("Next", {3, 0, 0});
    box(next, Vec3(1), true);
    GameObject& rider = object("Rider", {0, 0, 0});
    box(rider, Vec3(0.5f));
    body(rider, 1, false, true);
    Ears& riderEars = rider.addComponent<Ears>();
    steps(2);
    ASSERT_EQ(riderEars.heard, Heard{"enter Gate"});
    rider.setPosition({3, 0, 0});
    steps(1);
    EXPECT_EQ(riderEars.heard, (Heard{"enter Gate", "exit Gate", "enter Next"}));
}

} // namespace
