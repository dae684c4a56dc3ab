// The player's place from the racers' distances to the destination, and how it is shown.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_service.h"
#include "engine/ui/ui_classes.h"
#include "game/track/opponent_script.h"
#include "game/track/player_script.h"
#include "game/track/positioning.h"
#include "game/track/race_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tg;
using namespace tg::game;

namespace {

// The destination at the origin, racers on the z axis (so a racer's z is its distance), the manager last
// so it reads the distances measured this frame.
struct Race {
    Runtime rt;
    GameObject& destination = rt.createObject("Destination");
    GameObject* player = nullptr;
    std::vector<GameObject*> opponents;
    Positioning* positioning = nullptr;

    Race(int opponentCount, int position, std::vector<bool> flags) {
        rt.addService(std::make_unique<PhysicsService>());
        player = &rt.createObject("Player");
        player->addComponent<playerScript>().destination = &destination;
        for (int i = 0; i < opponentCount; ++i) {
            GameObject& o = rt.createObject("Opponent " + std::to_string(i));
            o.addComponent<opponentScript>().destination = &destination;
            opponents.push_back(&o);
        }
        GameObject& manager = rt.createObject("Racemanager");
        positioning = &manager.addComponent<Positioning>();
        positioning->player = player;
        for (GameObject* o : opponents)
            positioning->opponents.emplace_back(o);
        positioning->position = position;
        positioning->logicBool = std::move(flags);
        positioning->positionText = &rt.createObject("Place", &manager).addComponent<Text>();
    }
    // Puts the racers at these distances and runs one frame.
    void at(float playerDistance, const std::vector<float>& opponentDistances) {
        player->setPosition({0, 0, playerDistance});
        for (size_t i = 0; i < opponentDistances.size(); ++i)
            opponents[i]->setPosition({0, 0, opponentDistances[i]});
        rt.frame(0.02f);
    }
    std::string shown() const { return positioning->positionText->text; }
};

struct Step {
    float player;
    std::vector<float> opponents;
    int position; // expected after the frame
};

struct PlaceCase {
    const char* name;
    int start; // editor value of position
    std::vector<bool> flags;
    int finishes; // "Finish" entries of opponents before the race
    std::vector<Step> steps;
    const char* text; // shown after the last step
};

const std::vector<bool> kAllAhead(4, true);
const std::vector<bool> kAllBehind(4, false);

// A racer's distance is its z; 0 is far ahead of a player at 100, 300 far behind.
const PlaceCase kCases[] = {
    {"a lead of more than 10 units passes, exactly 10 does not",
     5,
     kAllAhead,
     0,
     {{100, {105, 0, 0, 0}, 5}, {100, {110, 0, 0, 0}, 5}, {100, {110.5f, 0, 0, 0}, 4}},
     "4th / 5"},
    {"a pass counts once however long the lead lasts",
     5,
     kAllAhead,
     0,
     {{100, {200, 300, 0, 0}, 3}, {50, {200, 300, 0, 0}, 3}, {20, {200, 300, 0, 0}, 3}},
     "3rd / 5"},
    {"the place comes back once the opponent is within 10 units behind, not only once it leads",
     5,
     kAllAhead,
     0,
     {{100, {120, 0, 0, 0}, 4}, {100, {111, 0, 0, 0}, 4}, {100, {109, 0, 0, 0}, 5}},
     "5th / 5"},
    {"an opponent that jumps more than 10 units ahead in one frame leaves the player's lead on the board",
     5,
     kAllAhead,
     0,
     {{100, {120, 0, 0, 0}, 4}, {100, {85, 0, 0, 0}, 4}},
     "4th / 5"},
    {"opponents 10 or more units ahead of a player who never led them change nothing",
     5,
     kAllAhead,
     0,
     {{100, {50, 60, 70, 90}, 5}},
     "5th / 5"},
    {"passing everyone leads", 5, kAllAhead, 0, {{0, {50, 50, 50, 50}, 1}}, "1st / 5"},
    {"the place never drops below MaxPosition: two finished opponents leave third as the best",
     5,
     kAllAhead,
     2,
     {{0, {50, 50, 50, 50}, 3}, {40, {50, 300, 300, 300}, 4}},
     "4th / 5"},
    {"the place never rises above the racers' count",
     5,
     kAllBehind,
     0,
     {{100, {100, 100, 100, 100}, 5}},
     "5th / 5"},
    {"the editor's 6 stays above the count: catching opponents never raises it, and the place shown stops "
     "at the last rider",
     6,
     kAllBehind,
     0,
     {{100, {100, 100, 100, 100}, 6}},
     "5th / 5"},
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class PlaceSequence : public ::testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override {
        log::setStderr(false);
        registerUiClasses();
        registerRaceClasses();
        ClassRegistry::global().resetClassWide();
    }
    void TearDown() override { log::setStderr(true); }
};

} // namespace

TEST_P(PlaceSequence, FollowsTheDistances) {
    const PlaceCase& c = GetParam();
    Race race(4, c.start, c.flags);
    Positioning::MaxPosition = 4; // left by the last scene's finishes
    race.rt.frame(0.02f);         // Positioning starts and sets it back to 1
    GameObject& finish = race.rt.createObject("Finish");
    finish.setTag("Finish");
    auto& volume = finish.addComponent<BoxCollider>();
    volume.setTrigger(true);
    for (int i = 0; i < c.finishes; ++i)
        race.opponents[i]->getComponent<opponentScript>()->onTriggerEnter(volume);
    EXPECT_EQ(Positioning::MaxPosition, 1 + c.finishes);

    for (size_t i = 0; i < c.steps.size(); ++i) {
        race.at(c.steps[i].player, c.steps[i].opponents);
        EXPECT_EQ(race.positioning->position, c.steps[i].position) << "step " << i;
    }
    EXPECT_EQ(race.shown(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Positioning, PlaceSequence, ::testing::ValuesIn(kCases));

// After a knock-out the riders still racing take part, wherever they stand in the list: the first one, ahead
// of the player, goes, and the last one still takes its place back when it comes within 10 units behind.
TEST_F(PlaceSequence, OnlyTheRidersStillRacingTakePart) {
    Race race(4, 5, kAllAhead);
    race.at(100, {0, 0, 0, 300});
    EXPECT_EQ(race.shown(), "4th / 5");
    EXPECT_EQ(Positioning::instance.get(), race.positioning);

    // Knocked out as the knockout race does it: hidden, one opponent fewer.
    race.opponents[0]->setActive(false);
    --race.positioning->totalOpponents;
    race.at(100, {0, 0, 0, 300});
    EXPECT_EQ(race.shown(), "3rd / 4") << "one rider fewer ahead";
    race.at(100, {500, 0, 0, 105});
    EXPECT_EQ(race.shown(), "4th / 4") << "the last rider takes its place back; the one out does not count";
    race.at(20, {500, 0, 50, 300});
    EXPECT_EQ(race.shown(), "2nd / 4");
}

TEST(PlaceText, ReadsAsAnOrdinalOutOfTheRacers) {
    struct Case {
        int place, racers;
        const char* text;
    };
    const Case cases[] = {{1, 2, "1st / 2"},     {2, 2, "2nd / 2"},         {3, 5, "3rd / 5"},
                          {4, 5, "4th / 5"},     {11, 13, "11th / 13"},     {12, 13, "12th / 13"},
                          {13, 13, "13th / 13"}, {21, 30, "21st / 30"},     {22, 30, "22nd / 30"},
                          {23, 30, "23rd / 30"}, {101, 200, "101st / 200"}, {111, 200, "111th / 200"}};
    for (const Case& c : cases)
        EXPECT_EQ(Positioning::placeText(c.place, c.racers), c.text);
}

// A scene may start the count past the last rider; the place shown never is.
TEST_F(PlaceSequence, ThePlaceShownIsNeverPastTheLastRider) {
    Race race(4, 6, kAllAhead);
    race.at(100, {0, 0, 0, 0});
    EXPECT_EQ(race.shown(), "5th / 5");
    EXPECT_EQ(race.positioning->position, 6) << "the count itself is the scene's";
    race.at(100, {0, 0, 0, 300});
    EXPECT_EQ(race.shown(), "5th / 5");
    race.at(100, {0, 0, 300, 300});
    EXPECT_EQ(race.shown(), "4th / 5");
}

// A scene with too few flags, or an opponent without its script, logs once and ranks the rest.
TEST_F(PlaceSequence, BrokenEntriesAreReportedOnceAndSkipped) {
    Race race(4, 5, {true, true, true});
    race.positioning->opponents[1] = &race.rt.createObject("Spectator");
    log::Capture cap;
    race.at(0, {50, 50, 50, 50});
    race.at(0, {50, 50, 50, 50});
    EXPECT_EQ(race.positioning->position, 3);
    EXPECT_EQ(cap.count("error: Racemanager: Positioning.opponents is not set"), 1);
    EXPECT_EQ(cap.count("error: Racemanager: Positioning.logicBool is not set"), 1);
}
