// The garage as the menu scene wires it (browsing, buying, selecting), and its companions built in code.
#include "game/bike/bike_control.h"
#include "game/progress/progress.h"
#include "game/ui/bike_garage.h"
#include "tests/game/ui/menu_fixture.h"

#include <fmt/format.h>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

// Tests the garage in two ways. The Garage tests load the real menu scene through MenuFixture,
// press widgets by path and then compare a short display string, the stored keys and the captured
// log. The Companions tests build objects by hand in a bare runtime, queue input and step frames
// themselves. In both, whatever a component reads at its start has to be in place before the first
// frame runs, so stores and fields are filled before the menu opens or the runtime is stepped.
const std::string kGarage = "Canvas/Garage";

struct Garage : MenuFixture {
    // Opens the menu with this balance and ownership, then the garage.
    void openGarage(int coins, int ubike1 = 0, int ubike2 = 0) {
        // A new runtime brings an empty store, so a loop can call this once per case without coins
        // or ownership carrying over.
        makeRuntime();
        prefs->setInt(keys::kCoins, coins);
        // The keys run one behind the bikes: kUBike1 says that bike 2 is owned, kUBike2 that bike
        // 3 is. A zero is not written at all, so the garage meets a missing key as on a first run.
        if (ubike1) prefs->setInt(keys::kUBike1, ubike1);
        if (ubike2) prefs->setInt(keys::kUBike2, ubike2);
        openMenu();
        click("Canvas/Menu/Play");
        frames(1);
    }
    // A click that does not land is reported as a failure, but the assertion inside click only
    // leaves click itself, so the test goes on.
    void press(const char* button) { click(kGarage + "/" + button); }
    // Which bike shows, then "B" for the Buy control, "1" / "2" for the price tags and "S" for Select, each
    // while it shows.
    std::string display() {
        // Bike 2 for sale reads "2:B1", an owned bike 3 reads "3:S". All three models are looked
        // at, so two showing at once would give "12:" and none would give ":", and neither could
        // pass for a right answer.
        std::string out;
        for (int n = 1; n <= 3; ++n)
            if (object("Garage Stage/Turntable/Bike" + std::to_string(n)).activeSelf())
                out += std::to_string(n);
        out += ":";
        if (object(kGarage + "/Buy").activeSelf()) out += "B";
        if (object(kGarage + "/PriceBike1").activeSelf()) out += "1";
        if (object(kGarage + "/PriceBike2").activeSelf()) out += "2";
        if (object(kGarage + "/Select").activeSelf()) out += "S";
        return out;
    }
    std::string coinText() { return object(kGarage + "/Coins").getComponent<Text>()->text; }
    float bar(const char* row) {
        return object(kGarage + "/Stats/" + std::string(row) + "/Bar").getComponent<UiImage>()->fillAmount();
    }
    // The bike as it is ridden, whose drive settings the bars read.
    BikeSetting& ridden(int bike) {
        // Returned by reference, so a test can change the settings of the scene's own bike and see
        // whether the bars follow.
        return object("Ride Settings/Bike " + std::to_string(bike)).getComponent<BikeControl>()->bikeSetting;
    }
};

} // namespace

TEST_F(Garage, BrowsingStopsAtBothEndsAndShowsBuyForBikesNotOwnedAndSelectForOwnedOnes) {
    const struct {
        const char* name;
        int ubike1, ubike2;
        std::vector<std::pair<const char*, const char*>> steps; // button, display after it
    } cases[] = {
        {"nothing owned",
         0,
         0,
         {{"Left", "1:S"},
          {"Right", "2:B1"},
          {"Right", "3:B2"},
          {"Right", "3:B2"},
          {"Left", "2:B1"},
          {"Left", "1:S"}}},
        {"both owned", 1, 1, {{"Right", "2:S"}, {"Right", "3:S"}, {"Left", "2:S"}, {"Left", "1:S"}}},
        {"only bike 2 owned", 1, 0, {{"Right", "2:S"}, {"Right", "3:B2"}, {"Left", "2:S"}}},
    };
    for (const auto& c : cases) {
        openGarage(0, c.ubike1, c.ubike2);
        EXPECT_EQ(display(), "1:S") << c.name;
        for (const auto& [button, after] : c.steps) {
            // A capture for each press keeps the count below to the messages of that press alone.
            log::Capture cap;
            std::string before = display();
            press(button);
            EXPECT_EQ(display(), after) << c.name << ", " << button << " from " << before;
            // An unchanged display means the press hit an end of the row, which must be logged
            // exactly once. With nothing owned that happens on the first Left at "1:S" and on the
            // third Right at "3:B2".
            if (before == after) {
                EXPECT_EQ(cap.count(std::string(button) == "Left" ? "Limit Exceded to go Right"
                                                                  : "Limit exceded to go left"),
                          1)
                    << c.name;
            }
        }
    }
}

TEST_F(Garage, BuyingTakesThePriceOnlyWhenTheCoinsSuffice) {
    const struct {
        const char* name;
        int coins;
        int rights; // presses of Right from bike 1
        // The key that records ownership of the bike being bought, so kUBike1 goes with one press
        // of Right and kUBike2 with two.
        std::string_view ownedKey;
        bool bought;
        int left;
        const char* display;
    } cases[] = {
        {"bike 2 with exactly 2000", 2000, 1, keys::kUBike1, true, 0, "2:S"},
        {"bike 2 with 1999", 1999, 1, keys::kUBike1, false, 1999, "2:B1"},
        {"bike 3 with 4500", 4500, 2, keys::kUBike2, true, 500, "3:S"},
        {"bike 3 with 3999", 3999, 2, keys::kUBike2, false, 3999, "3:B2"},
    };
    // The cases sit on both sides of the prices 2000 and 4000: 2000 coins buy bike 2 and leave 0,
    // 4500 buy bike 3 and leave 500, while 1999 and 3999 are one coin short and must stay
    // untouched.
    for (const auto& c : cases) {
        openGarage(c.coins);
        EXPECT_EQ(coinText(), std::to_string(c.coins)) << c.name;
        for (int i = 0; i < c.rights; ++i)
            press("Right");
        log::Capture cap;
        press("Buy");
        // No frame is run after the press, so the store, the coin text and the controls must all
        // be up to date when the click returns.
        EXPECT_EQ(prefs->getInt(keys::kCoins), c.left) << c.name;
        EXPECT_EQ(prefs->getInt(c.ownedKey), c.bought ? 1 : 0) << c.name;
        EXPECT_EQ(coinText(), std::to_string(c.left)) << c.name;
        EXPECT_EQ(display(), c.display) << c.name;
        EXPECT_EQ(cap.count("Dont have enough Money"), c.bought ? 0 : 1) << c.name;
        press("Left"); // browsing away and back keeps the result
        press("Right");
        EXPECT_EQ(display(), c.display) << c.name;
    }
}

TEST_F(Garage, BuyingBikeTwoLeavesBikeThreeForSale) {
    openGarage(10000);
    press("Right");
    press("Buy");
    press("Right");
    // A purchase may set only its own bike's key. 10000 less 2000 leaves 8000, which would also
    // pay for bike 3, so it is still for sale for want of its key and not for want of coins.
    EXPECT_EQ(display(), "3:B2");
    EXPECT_EQ(prefs->getInt(keys::kUBike2), 0);
    EXPECT_EQ(prefs->getInt(keys::kCoins), 8000);
    press("Left");
    press("Left");
    // Buy is hidden while bike 1 shows, so the operation is called by name. It must take no coins
    // even then.
    rt->callOperation(*object(kGarage).getComponent<BikeSelection>(), "OnBuyBtn"); // bike 1: nothing to buy
    EXPECT_EQ(prefs->getInt(keys::kCoins), 8000);
}

TEST_F(Garage, SelectStoresAnOwnedBikeOnlyAndOpensTheLevelSelection) {
    const struct {
        int rights; // presses of Right from bike 1
        int ubike2; // bike 3 bought
        int stored; // "Bike" afterwards; 0 = not written
        const char* panel;
    } cases[] = {{0, 0, 1, "LevelSelection"}, {2, 1, 3, "LevelSelection"}, {2, 0, 0, "Garage"}};
    for (const auto& c : cases) {
        openGarage(0, 0, c.ubike2);
        for (int i = 0; i < c.rights; ++i)
            press("Right");
        log::Capture cap;
        // Select is hidden for a bike not bought; its operation, reached anyway, refuses it too.
        rt->callOperation(*object(kGarage).getComponent<BikeSelection>(), "OnSelectbtn");
        // A missing key reads as 0, which is how the refused case shows that nothing was stored.
        EXPECT_EQ(prefs->getInt(keys::kBike), c.stored) << c.rights << " " << c.ubike2;
        EXPECT_EQ(panels(), c.panel);
        EXPECT_EQ(cap.count("Select: bike 3 is not bought yet"), c.stored == 0 ? 1 : 0);
    }
    // This builds another runtime, so "Bike" is missing again and hasKey can tell "never written"
    // from a written 0.
    openGarage(0);
    object("Garage Stage/Turntable/Bike1").setActive(false); // no bike showing: nothing happens
    press("Select");
    EXPECT_FALSE(prefs->hasKey(keys::kBike));
    EXPECT_EQ(panels(), "Garage");
}

TEST_F(Garage, BackReturnsToTheMainMenu) {
    openGarage(0);
    press("Back");
    // panels() lists each menu panel that shows, so this equality also proves that the garage has
    // closed.
    EXPECT_EQ(panels(), "Menu");
    click("Canvas/Menu/Play");
    EXPECT_EQ(panels(), "Garage");
}

TEST_F(Garage, OwnedMarkFollowsTheBikeShowingAndARefusedPurchaseShowsTheNotice) {
    openGarage(2500);
    auto owned = [&] { return showing(kGarage + "/Owned"); };
    auto notice = [&] { return showing(kGarage + "/Not Enough Coins"); };
    EXPECT_TRUE(owned()) << "bike 1 is everyone's";
    EXPECT_FALSE(notice());
    press("Right");
    press("Right");
    EXPECT_FALSE(owned());
    press("Buy"); // 4000 for bike 3
    EXPECT_TRUE(notice());
    EXPECT_EQ(prefs->getInt(keys::kCoins), 2500);
    // Two seconds after the refusal the notice still stands and one second later it is gone, so it
    // may last anything between two and three seconds.
    seconds(2);
    EXPECT_TRUE(notice());
    seconds(1);
    EXPECT_FALSE(notice()) << "the notice goes by itself";
    // Raises the notice a second time, so that the next press has one to take down. No frame runs
    // in between, so it is the browsing and not the timer that removes it.
    press("Buy");
    press("Left");
    EXPECT_FALSE(notice()) << "browsing on takes it down";
    EXPECT_FALSE(owned());
    press("Buy"); // 2000 for bike 2
    EXPECT_FALSE(notice());
    EXPECT_TRUE(owned());
    press("Right");
    press("Left");
    EXPECT_TRUE(owned()) << "bought stays marked";
}

TEST_F(Garage, BarsFollowTheDriveSettingsOfTheBikeShowing) {
    openGarage(0);
    struct Bars {
        float speed, acceleration, handling;
        std::string topSpeed;
    };
    // Reads the bars of whichever bike shows at the time of the call, so each reading has to
    // follow its press.
    auto read = [&] {
        return Bars{bar("Speed"), bar("Acceleration"), bar("Handling"),
                    object(kGarage + "/Stats/Speed/Value").getComponent<Text>()->text};
    };
    std::vector<Bars> bikes{read()};
    press("Right");
    bikes.push_back(read());
    press("Right");
    bikes.push_back(read());
    for (int n = 1; n <= 3; ++n) {
        const Bars& b = bikes[static_cast<size_t>(n - 1)];
        EXPECT_EQ(b.topSpeed, fmt::format("{} km/h", ridden(n).LimitForwardSpeed)) << n;
        for (float fill : {b.speed, b.acceleration, b.handling}) {
            // These bounds keep the bars away from empty and full, where a clamped fill could hide
            // a difference between bikes.
            EXPECT_GT(fill, 0.1f) << n;
            EXPECT_LT(fill, 0.95f) << n;
        }
    }
    // Each dearer bike is better on every count, and its bars are longer by a step one can see.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_GT(bikes[i].speed, bikes[i - 1].speed + 0.05f) << i;
        EXPECT_GT(bikes[i].acceleration, bikes[i - 1].acceleration + 0.05f) << i;
        EXPECT_GT(bikes[i].handling, bikes[i - 1].handling + 0.05f) << i;
    }
    // The bars read the bike's settings as they are, not numbers of their own.
    ridden(2).LimitForwardSpeed = 100;
    ridden(2).bikePower = 30;
    // Bike 2 gets bike 1's stiffness and steering angle, so its handling bar must match bike 1's
    // exactly. Anything else that differed between the two and entered the bar would show here.
    ridden(2).stiffness = ridden(1).stiffness;
    ridden(2).maxSteerAngle = ridden(1).maxSteerAngle;
    // Bike 3 is showing, so Left brings up bike 2, and that change makes the garage read the
    // altered settings.
    press("Left");
    EXPECT_EQ(read().topSpeed, "100 km/h");
    // A limit of 100 must give an empty speed bar and a power of 30 a full acceleration bar, which
    // checks both ends of the fill.
    EXPECT_EQ(bar("Speed"), 0);
    EXPECT_EQ(bar("Acceleration"), 1);
    EXPECT_FLOAT_EQ(bar("Handling"), bikes[0].handling);
}

TEST_F(Garage, ABikeWithoutDriveSettingsLeavesTheBarsAndSaysSoOnce) {
    openGarage(0);
    // The list counts from 0, so entry 1 belongs to bike 2. It now points at an object without a
    // BikeControl.
    object(kGarage).getComponent<BikeSelection>()->rideSettings[1] = ObjectRef(&object("MenuManager"));
    const float bike1 = bar("Speed");
    log::Capture cap;
    // Bike 2 comes up twice, yet the message may be logged only once. The bars keep bike 1's
    // values, the last that could be read.
    press("Right");
    press("Left");
    press("Right");
    EXPECT_EQ(bar("Speed"), bike1);
    EXPECT_EQ(cap.countContaining("BikeSelection.rideSettings: bike 2 carries no bike controller"), 1);
}

// ---- companions, built in code ----

namespace {

// A runtime without a scene, holding just the save store and the input service. The test framework
// builds a new fixture for each test, so nothing is shared between them. The two pointers do not
// own anything: the services belong to the runtime and live as long as it does.
struct Companions : ::testing::Test {
    Runtime rt;
    InputService* input = nullptr;
    PrefsStore* prefs = nullptr;
    void SetUp() override {
        registerAllClasses();
        log::setStderr(false);
        prefs = &rt.addService(std::make_unique<PrefsService>(PrefsStore::inMemory())).store();
        input = &rt.addService(std::make_unique<InputService>());
    }
    void TearDown() override { log::setStderr(true); }
    void key(const char* name) {
        // Press and release are queued together and meet the same frame, so a tap shorter than a
        // frame must still count, and no key stays held into the next step.
        input->queue(KeyEvent{name, true});
        input->queue(KeyEvent{name, false});
    }
    std::vector<ObjectRef> models(int n) {
        std::vector<ObjectRef> out;
        for (int i = 0; i < n; ++i)
            out.emplace_back(&rt.createObject("Model " + std::to_string(i)));
        return out;
    }
    // Gives the index of the one model showing, -1 for none and -2 for more than one. With all
    // three on, found goes from -1 to 0, then to -2, and stays there, since only -1 lets an index
    // in.
    static int showingIndex(const std::vector<ObjectRef>& bikes) {
        int found = -1;
        for (size_t i = 0; i < bikes.size(); ++i)
            if (bikes[i]->activeSelf()) found = found == -1 ? static_cast<int>(i) : -2;
        return found;
    }
};

} // namespace

TEST_F(Companions, GUIManagerWrapsAtBothEnds) {
    auto& gui = rt.createObject("Garage").addComponent<GUIManager>();
    gui.bikes = models(3);
    // Indices count from 0 here, so 2 is the last bike. It is set before the first frame so that
    // the component starts from it.
    gui.curBikeNo = 2;
    rt.frame(0.02f);
    EXPECT_EQ(showingIndex(gui.bikes), 2);
    const struct {
        std::vector<const char*> keys;
        int showing;
    } steps[] = {{{"right"}, 0}, {{"left"}, 2}, {{"left"}, 1}, {{"right", "left"}, 1}, {{}, 1}};
    // From 2, right wraps to 0 and left wraps back to 2, then left gives 1. Right and left in the
    // same frame cancel out, and a frame without keys moves nothing.
    for (const auto& s : steps) {
        for (const char* k : s.keys)
            key(k);
        rt.frame(0.02f);
        EXPECT_EQ(showingIndex(gui.bikes), s.showing);
        EXPECT_EQ(gui.curBikeNo, s.showing);
    }
    log::Capture cap;
    // With three bikes the highest index is 2, so 3 is refused with a message and bike 1 stays on
    // show.
    gui.SetBike(3);
    EXPECT_EQ(showingIndex(gui.bikes), 1);
    EXPECT_EQ(cap.countContaining("GUIManager.SetBike(3): there are 3 bikes"), 1);
}

TEST_F(Companions, BikeSelShowsTheStoredChoiceOnly) {
    const struct {
        int bike;
        int showing; // index, or -2 for the scene's own (all three)
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {0, -2}, {4, -2}};
    // Both bikes are owned, so ownership cannot be what decides any of the cases.
    prefs->setInt(keys::kUBike1, 1);
    prefs->setInt(keys::kUBike2, 1);
    for (const auto& c : cases) {
        prefs->setInt(keys::kBike, c.bike);
        // New models start switched on. A stored 0 or 4 names no bike, so all three stay on and
        // showingIndex gives -2.
        std::vector<ObjectRef> bikes = models(3);
        GameObject& holder = rt.createObject("BikeSel");
        auto& sel = holder.addComponent<BikeSel>();
        sel.Bike1 = bikes[0].get();
        sel.Bike2 = bikes[1].get();
        sel.Bike3 = bikes[2].get();
        rt.frame(0.02f);
        EXPECT_EQ(showingIndex(bikes), c.showing) << c.bike;
        // The cases share one runtime, so the models and their holder are removed, and a frame is
        // run, before the next case builds its own.
        for (auto& b : bikes)
            rt.destroy(*b);
        rt.destroy(holder);
        rt.frame(0.02f);
    }
}

// At most one turn is taken off or added before the limits apply: 370 becomes 10, but 725 becomes
// 365 and is clamped to 360, and -900 becomes -540 and is clamped to -360. Exactly 360 is left as
// it is and does not become 0.
TEST(ObjectRotate, ClampXAngleBringsBackOneTurnThenClamps) {
    const struct {
        float angle, min, max, expected;
    } cases[] = {
        {370, -360, 360, 10}, {-370, -360, 360, -10}, {725, -360, 360, 360}, {-900, -360, 360, -360},
        {45, -30, 30, 30},    {-45, -30, 30, -30},    {360, -360, 360, 360}, {0, -360, 360, 0},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ObjectRotate::ClampXAngle(c.angle, c.min, c.max), c.expected) << c.angle;
}

TEST_F(Companions, TurntableIdlesAndFollowsADragWithinItsLimits) {
    GameObject& table = rt.createObject("Turntable");
    auto& rotate = table.addComponent<ObjectRotate>();
    rotate.speed = 30;
    // Fifty frames of 0.02 s make one second, which at a speed of 30 turns the table to 30°.
    for (int i = 0; i < 50; ++i)
        rt.frame(0.02f);
    EXPECT_NEAR(table.eulerAngles().y, 30, 1e-3f);
    // Turns the idle direction round: half a second at 30° per second takes the angle from 30°
    // back to 15°.
    rotate.rotateRight();
    for (int i = 0; i < 25; ++i)
        rt.frame(0.02f);
    EXPECT_NEAR(table.eulerAngles().y, 15, 1e-3f);

    // A finger dragging left turns the table right by 1.75° per unit of "Mouse X", replacing the idle angle.
    input->queue(TouchEvent{TouchAction::Down, 0, 0.9f, 0.5f});
    rt.frame(0.02f);
    EXPECT_NEAR(table.eulerAngles().y, 15, 1e-3f); // a touch that only began does nothing
    float x = 0.9f;
    for (int i = 0; i < 40; ++i) {
        x -= 0.02f; // 25.6 px: "Mouse X" −2.56, so +4.48°
        input->queue(TouchEvent{TouchAction::Move, 0, x, 0.5f});
        rt.frame(0.02f);
        ASSERT_LE(rotate.x, rotate.xMaxLimit);
    }
    // The forty moves add up to 179.2°, counted from 0 and not from the 15° the table had idled
    // to.
    EXPECT_NEAR(rotate.x, 40 * 4.48f, 0.05f);
    EXPECT_NEAR(table.eulerAngles().y, rotate.x, 0.05f);
    // One more move would bring the angle to about 183.7°, so the lowered limit must cut it to
    // exactly 100.
    rotate.xMaxLimit = 100;
    input->queue(TouchEvent{TouchAction::Move, 0, x - 0.02f, 0.5f});
    rt.frame(0.02f);
    EXPECT_FLOAT_EQ(rotate.x, 100);
}

TEST_F(Companions, LookAtBikeFacesItsTarget) {
    GameObject& camera = rt.createObject("Camera");
    camera.setPosition(Vec3(0, 2, -5));
    GameObject& bike = rt.createObject("Bike");
    bike.setPosition(Vec3(5, 2, -5));
    camera.addComponent<LookAtBike>().target = &bike;
    rt.frame(0.02f);
    // The target lies 5 units along x at the camera's own height and depth, so the direction to it
    // is exactly (1, 0, 0).
    EXPECT_NEAR(glm::distance(camera.forward(), Vec3(1, 0, 0)), 0, 1e-4f);
}
