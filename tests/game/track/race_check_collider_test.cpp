// The first-arrival volume: the player passes only as the very first body in.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_service.h"
#include "game/track/check_collider.h"
#include "game/track/race_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tg;
using namespace tg::game;

namespace {

// Counts the failure messages its object hears.
class CrashEars : public Component {
public:
    int heard = 0;
    void LevelFailedDueToCrash() { ++heard; }
    // Binds the message name to the method, so a message sent by name reaches it and the test can
    // count deliveries.
    static const ClassDesc& describe() {
        static const ClassDesc d = ClassBuilder<CrashEars>("CrashEars")
                                       .message("LevelFailedDueToCrash", &CrashEars::LevelFailedDueToCrash)
                                       .build();
        return d;
    }
};

// One row of the table: the bodies that enter a fresh volume and whether the bike should hear of a
// failure.
struct ArrivalCase {
    const char* name;
    std::vector<std::string> arrivals; // tags of the bodies, in the order they enter
    bool fails;
};

// Tags are compared by exact spelling. "Mypalyer" is the player here, so "MyPlayer" in the last
// row counts as any other body and arriving second fails nobody.
const ArrivalCase kArrivals[] = {
    {"the player first passes, whatever follows", {"Mypalyer", "enemy", "Traffic"}, false},
    {"an opponent first fails the player on arrival", {"enemy", "Mypalyer"}, true},
    {"traffic first fails the player too", {"Traffic", "Mypalyer"}, true},
    {"any body first fails the player", {"Untagged", "Mypalyer"}, true},
    {"the player's own second entry fails", {"Mypalyer", "Mypalyer"}, true},
    {"nobody but the player arriving late fails", {"enemy", "Traffic"}, false},
    {"the player tagged otherwise is just another body", {"enemy", "MyPlayer"}, false},
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ArrivalCase; failures then show the row's name.
void PrintTo(const ArrivalCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstArrival : public ::testing::TestWithParam<ArrivalCase> {
protected:
    void SetUp() override {
        log::setStderr(false);
        registerRaceClasses();
        ClassRegistry::global().resetClassWide();
    }
    void TearDown() override { log::setStderr(true); }
};

} // namespace

TEST_P(FirstArrival, FailsThePlayerUnlessItIsTheFirstBodyIn) {
    const ArrivalCase& c = GetParam();
    Runtime rt;
    rt.addService(std::make_unique<PhysicsService>());
    GameObject& bike = rt.createObject("Bike");
    auto& bikeEars = bike.addComponent<CrashEars>();
    auto& riderEars = rt.createObject("Rider", &bike).addComponent<CrashEars>();
    GameObject& volume = rt.createObject("First Bend");
    volume.addComponent<BoxCollider>().setTrigger(true);
    auto& check = volume.addComponent<CheckCollider>();
    check.bike = &bike;

    // The handler is called directly and no frame runs, so the order of entry is exactly the
    // row's. Each arrival is a new object: in the row with "Mypalyer" twice, two bodies share the
    // tag, and the second still fails.
    for (size_t i = 0; i < c.arrivals.size(); ++i) {
        GameObject& body = rt.createObject("Body " + std::to_string(i));
        body.setTag(c.arrivals[i]);
        check.onTriggerEnter(body.addComponent<BoxCollider>());
    }
    // Every entry counts, whatever its tag: {"enemy", "Mypalyer"} ends at 2.
    EXPECT_EQ(check.counter, static_cast<int>(c.arrivals.size()));
    EXPECT_EQ(bikeEars.heard, c.fails ? 1 : 0);
    EXPECT_EQ(riderEars.heard, bikeEars.heard); // sent to the bike and everything below it
}

INSTANTIATE_TEST_SUITE_P(CheckCollider, FirstArrival, ::testing::ValuesIn(kArrivals));

// With no bike set, a late player logs one line naming the field and no message goes anywhere.
TEST_F(FirstArrival, ALatePlayerWithNoBikeSetIsReportedOnce) {
    // Uses the fixture only for its setup; GetParam() has no value in a TEST_F and must not be
    // called here.
    Runtime rt;
    rt.addService(std::make_unique<PhysicsService>());
    GameObject& volume = rt.createObject("First Bend");
    auto& check = volume.addComponent<CheckCollider>();
    GameObject& player = rt.createObject("Bike");
    player.setTag("Mypalyer");
    auto& ears = player.addComponent<CrashEars>();
    auto& body = player.addComponent<BoxCollider>();
    log::Capture cap;
    // The first entry is the first body in and passes; the second and third are both late, yet
    // together they log one line.
    for (int i = 0; i < 3; ++i)
        check.onTriggerEnter(body);
    EXPECT_EQ(cap.count("error: First Bend: CheckCollider.bike is not set"), 1);
    // The ears sit on the entering body itself, so this also shows that the message does not fall
    // back to it.
    EXPECT_EQ(ears.heard, 0);
}
