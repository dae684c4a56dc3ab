// The knockout race of "level5": who is counted at the lap gates, who is knocked out, and what it does to
// the level and to the place display.
#include "tests/game/level/level_fixture.h"

#include "engine/physics/collider.h"
#include "game/track/knockout.h"
#include "game/track/opponent_script.h"
#include "game/track/player_script.h"
#include "game/track/positioning.h"
#include "game/track/race_classes.h"

#include <string>
#include <vector>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

const char* const kOpponents[] = {"E1", "E2", "E3", "E4"};

// The level controller's scene with five racers ("You" tagged "MyPlayer", E1…E4 tagged "enemy"), a
// "Marshal" with a knockout but no racer's tag, the three lap gates and the race position.
struct KnockoutRace : LevelFixture {
    void SetUp() override {
        LevelFixture::SetUp();
        registerRaceClasses();
        wireGameHooks();
        scene = "level5";
        extra = [this](Runtime& r) { buildRace(r); };
    }
    void buildRace(Runtime& r) {
        GameObject& goal = r.createObject("Goal");
        auto racer = [&](const char* name, const char* tag) -> GameObject& {
            GameObject& o = r.createObject(name);
            o.setTag(tag);
            o.addComponent<knockout>().bike = bike;
            return o;
        };
        racer("You", "MyPlayer").addComponent<playerScript>().destination = &goal;
        racer("Marshal", "Untagged");
        GameObject& manager = *r.findPath("Racemanager");
        auto& place = manager.addComponent<Positioning>();
        place.player = r.findPath("You");
        place.position = 5;
        place.positionText = &r.createObject("Place", &manager).addComponent<Text>();
        for (const char* name : kOpponents) {
            GameObject& o = racer(name, "enemy");
            o.addComponent<opponentScript>().destination = &goal;
            place.opponents.emplace_back(&o);
        }
        for (const char* tag : {"1stLap", "2ndLap", "3rdLap", "Finish"}) {
            GameObject& gate = r.createObject(tag);
            gate.setTag(tag);
            gate.addComponent<BoxCollider>().setTrigger(true);
        }
        GameObject& notice = r.createObject("Eliminated", r.findPath("Canvas/game_pnl"));
        notice.setActive(false);
        gm->EliminateText = &notice;
    }
    knockout& racer(const std::string& name) { return *rt->findPath(name)->getComponent<knockout>(); }
    Collider& gate(const std::string& tag) { return *rt->findPath(tag)->getComponent<Collider>(); }
    // "E1" enters the gate, "-E1" leaves it.
    void pass(const std::string& gateTag, const std::vector<std::string>& steps) {
        for (const std::string& s : steps) {
            if (s[0] == '-')
                racer(s.substr(1)).onTriggerExit(gate(gateTag));
            else
                racer(s).onTriggerEnter(gate(gateTag));
        }
    }
    std::vector<std::string> hidden() {
        std::vector<std::string> out;
        for (const char* name : {"You", "E1", "E2", "E3", "E4", "Marshal"})
            if (!rt->findPath(name)->activeSelf()) out.emplace_back(name);
        return out;
    }
    bool failed() { return gameplay_manger::isFailed && showing("fail_pnl"); }
    std::vector<int> counters() { return {knockout::counter, knockout::counter2, knockout::counter3}; }
    bool noticeShown() { return rt->findPath("Canvas/game_pnl/Eliminated")->activeSelf(); }
    std::string placeShown() { return rt->findPath("Racemanager/Place")->getComponent<Text>()->text; }
};

struct GateCase {
    const char* name;
    const char* scene;
    const char* gate;
    std::vector<std::string> steps;
    std::vector<int> counters; // counter, counter2, counter3 afterwards
    std::vector<std::string> knockedOut;
    bool fails;
};

const GateCase kGateCases[] = {
    {"the player fifth through 1stLap fails the level and stays",
     "level5",
     "1stLap",
     {"E1", "E2", "E3", "E4", "You"},
     {5, 0, 0},
     {},
     true},
    {"an opponent fifth through 1stLap is knocked out",
     "level5",
     "1stLap",
     {"E1", "E2", "You", "E3", "E4"},
     {5, 0, 0},
     {"E4"},
     false},
    {"the player sixth, after an opponent was fifth, passes",
     "level5",
     "1stLap",
     {"E1", "E2", "E3", "You", "E4", "-You", "You"},
     {6, 0, 0},
     {"E4"},
     false},
    {"the fourth through 2ndLap is knocked out",
     "level5",
     "2ndLap",
     {"E1", "E2", "E3", "E4"},
     {0, 4, 0},
     {"E4"},
     false},
    {"the player fourth through 2ndLap fails",
     "level5",
     "2ndLap",
     {"E1", "E2", "E3", "You"},
     {0, 4, 0},
     {},
     true},
    {"the third through 3rdLap is knocked out",
     "level5",
     "3rdLap",
     {"E1", "You", "E2"},
     {0, 0, 3},
     {"E2"},
     false},
    {"a racer is counted again only after it left the gate",
     "level5",
     "1stLap",
     {"E1", "E1", "-E1", "E1", "E2", "E3", "E4"},
     {5, 0, 0},
     {"E4"},
     false},
    {"a racer without a racer's tag is not counted",
     "level5",
     "1stLap",
     {"Marshal", "E1", "E2", "E3", "E4"},
     {4, 0, 0},
     {},
     false},
    {"other scenes count nothing", "level3", "1stLap", {"E1", "E2", "E3", "E4", "You"}, {0, 0, 0}, {}, false},
    {"other scenes count nothing at 3rdLap either",
     "level4",
     "3rdLap",
     {"E1", "E2", "E3"},
     {0, 0, 0},
     {},
     false},
};

void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

class GateOrder : public KnockoutRace, public ::testing::WithParamInterface<GateCase> {};

} // namespace

TEST_P(GateOrder, KnocksOutTheRacerOfTheGatesCount) {
    const GateCase& c = GetParam();
    scene = c.scene;
    start();
    frames(1);
    pass(c.gate, c.steps);
    EXPECT_EQ(counters(), c.counters);
    EXPECT_EQ(hidden(), c.knockedOut);
    EXPECT_EQ(failed(), c.fails);
    EXPECT_EQ(noticeShown(), !c.knockedOut.empty());
    EXPECT_EQ(Positioning::instance->totalOpponents, 4 - static_cast<int>(c.knockedOut.size()));
}

INSTANTIATE_TEST_SUITE_P(Knockout, GateOrder, ::testing::ValuesIn(kGateCases));

// The third gate writes who was counted; the knock-out shows the notice for 3 s and the place display's
// count of racers drops by one.
TEST_F(KnockoutRace, TheThirdGateLogsEachCountAndAKnockOutShowsForThreeSeconds) {
    start();
    frames(1);
    EXPECT_EQ(placeShown(), "5th / 5");
    log::Capture cap;
    pass("3rdLap", {"E1", "You", "Marshal", "E3"});
    EXPECT_EQ(cap.lines(),
              (std::vector<std::string>{"Collider3 E1  counterEnemy 1", "Collider3 You  counterPlayer 2",
                                        "Collider3 E3  counterEnemy 3"}));
    frames(1);
    EXPECT_EQ(placeShown(), "4th / 4");
    frames(170, 1.0f / 60); // 2.85 s
    EXPECT_TRUE(noticeShown());
    frames(12, 1.0f / 60);
    EXPECT_FALSE(noticeShown());
    EXPECT_FALSE(failed());
}

// A revival reloads the level: the counters carry on, the new racers' guards are armed again, and only
// the level controller's menu (or restart) clears the counts.
// A plain reload keeps them; the menu, a restart and a revival start them again.
TEST_F(KnockoutRace, CountersOutliveAReloadUntilTheMenuARestartOrARevivalClearsThem) {
    start();
    frames(1);
    pass("1stLap", {"E1", "E2", "E3"});
    rt->reloadScene();
    frames(1);
    EXPECT_EQ(counters(), (std::vector<int>{3, 0, 0}));
    EXPECT_TRUE(racer("E1").isCollide);
    pass("1stLap", {"E1", "E2"});
    EXPECT_EQ(hidden(), std::vector<std::string>{"E2"});
    gm->menu();
    EXPECT_EQ(counters(), (std::vector<int>{0, 0, 0}));

    pass("1stLap", {"E1", "E3"});
    gm->Restartfromfail();
    frames(1);
    EXPECT_EQ(counters(), (std::vector<int>{0, 0, 0})) << "the revived race counts its racers afresh";
}

// Leaving a lap gate re-arms its guard in every scene, for racers only.
TEST_F(KnockoutRace, LeavingAGateRearmsItsGuardInAnyScene) {
    scene = "level9";
    start();
    frames(1);
    for (const char* name : {"You", "E1", "Marshal"}) {
        knockout& k = racer(name);
        k.isCollide = k.isCollide2 = k.isCollide3 = false;
        pass("2ndLap", {std::string("-") + name});
        pass("Finish", {std::string("-") + name});
    }
    EXPECT_TRUE(racer("You").isCollide2);
    EXPECT_TRUE(racer("E1").isCollide2);
    EXPECT_FALSE(racer("E1").isCollide || racer("E1").isCollide3);
    EXPECT_FALSE(racer("Marshal").isCollide2);
}

// A player knocked out with no bike set logs one line naming the field, and nothing else happens.
TEST_F(KnockoutRace, APlayerKnockedOutWithoutABikeIsReportedOnce) {
    start();
    frames(1);
    racer("You").bike = nullptr;
    log::Capture cap;
    pass("2ndLap", {"E1", "E2", "E3", "You", "-You", "You"});
    pass("3rdLap", {"E1", "E2", "You"});
    EXPECT_EQ(cap.count("error: You: knockout.bike is not set"), 1);
    EXPECT_FALSE(failed());
}

// The level controller reads the place through its seam, and clears the counters through it.
TEST_F(KnockoutRace, TheSeamsReadThePlaceAndClearTheCounters) {
    start();
    frames(1);
    rt->findPath("Racemanager")->getComponent<Positioning>()->position = 3;
    EXPECT_EQ(gameHooks().racePosition(*rt->findPath("Racemanager")), 3);
    EXPECT_EQ(gameHooks().racePosition(*bike), std::nullopt);
    knockout::counter3 = 2;
    gameHooks().knockoutCounterZero();
    EXPECT_EQ(counters(), (std::vector<int>{0, 0, 0}));
}
