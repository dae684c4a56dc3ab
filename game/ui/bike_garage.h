#pragma once
// The garage panel of the menu and its bike display: BikeSelection browses, buys and selects the three
// bikes; BikeSel shows the stored choice; GUIManager switches models with the arrow keys; ObjectRotate is
// the turntable; LookAtBike keeps its object facing the bike.
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "engine/ui/ui_components.h"
#include "game/hooks.h"
#include "game/ui/scene_refs.h"

#include <vector>

namespace tg::game {

// Prices of the second and third bike, in coins.
inline constexpr int kBike2Price = 2000;
inline constexpr int kBike3Price = 4000;

// The garage panel. "Showing" here is a bike's own active flag; exactly one bike is meant to show.
class BikeSelection : public Component {
public:
    ObjectRef Bike1, Bike2, Bike3;
    ObjectRef BuyBtn;
    ObjectRef PriceBike1; // price tag of bike 2
    ObjectRef PriceBike2; // price tag of bike 3
    ObjectRef LevelSection;
    ObjectRef bikeselection;  // the garage panel itself
    Ref<Text> Cointext;       // the coin balance; refreshed at start and after a purchase only
    ObjectRef SelectBtn;      // the Select control: shown only while the bike showing is owned
    ObjectRef MainMenu;       // the main-menu panel Back returns to
    ObjectRef OwnedMark;      // shows while the bike showing is owned
    ObjectRef NotEnoughCoins; // the notice a refused purchase shows for `noticeSeconds`
    float noticeSeconds = 2.5f;
    // The three bikes as they are ridden (their drive settings), in the order 1, 2, 3; the bars compare
    // the one showing against a fixed full scale, so a better bike's bar is longer.
    std::vector<ObjectRef> rideSettings;
    Ref<UiImage> SpeedBar, AccelerationBar, HandlingBar;
    Ref<Text> TopSpeedText; // the top speed in km/h beside its bar

    void start() override;
    void update() override;
    // Previous bike (3 → 2 → 1); at bike 1 it logs "Limit Exceded to go Right" and changes nothing.
    void OnLeftBtn();
    // Next bike (1 → 2 → 3); at bike 3 it logs "Limit exceded to go left" and changes nothing.
    void OnRightBtn();
    // Buys the bike showing when the coins suffice, else logs "Dont have enough Money".
    void OnBuyBtn();
    // Stores the bike showing under "Bike" (owned or not) and moves on to the level selection.
    void OnSelectbtn();
    // Back to the main menu, the garage closed.
    void OnBackBtn();
    static const ClassDesc& describe();

    // The scale of each bar, from empty to full. The floors sit below the slowest bike so the steps between
    // the bikes read at a glance.
    struct Scale {
        float empty, full;
    };
    static constexpr Scale kTopSpeed{100, 240}; // km/h
    static constexpr Scale kPower{6, 16};       // engine torque factor
    static constexpr Scale kGrip{1, 2};         // tyre stiffness
    static constexpr Scale kSteerAngle{20, 36}; // degrees of lock
    // Bar lengths (0..1) for speed, acceleration and handling.
    struct Bars {
        float speed, acceleration, handling;
    };
    static Bars barsFor(const BikeFigures& figures);

private:
    // The first bike showing, in the order 1, 2, 3; 0 when none does.
    int showingBike();
    bool shows(const ObjectRef& bike) { return refs_.activeSelf(*this, bike); }
    void setShown(const ObjectRef& ref, bool shown) { refs_.setShown(*this, ref, shown); }
    void showCoins(int coins);
    // Two steps of the purchase, one per buyable bike; false when the coins fell short.
    bool buy(const ObjectRef& bike, int price, const ObjectRef& tag, std::string_view ownedKey);
    // The owned mark, the Select control, the bars and the notice for the bike showing now.
    void refresh(const PrefsStore& store);
    void showBars(int bike);
    void showNotice(bool shown);
    float noticeLeft_ = 0;
    SceneRefs refs_;
};

// Shows the bike stored under "Bike" (1 … 3) before the first frame; any other value leaves the scene's.
class BikeSel : public Component {
public:
    ObjectRef Bike1, Bike2, Bike3;
    void start() override;
    static const ClassDesc& describe();

private:
    SceneRefs refs_;
};

// Switches among `bikes` with the right and left arrow keys, wrapping at both ends.
class GUIManager : public Component {
public:
    std::vector<ObjectRef> bikes;
    int curBikeNo = 0; // index of the model showing

    void start() override;
    void update() override;
    // Hides every model, then shows model bikeNo (0 ≤ bikeNo < bikes.size(); outside: one line, no change).
    void SetBike(int bikeNo);
    static const ClassDesc& describe();

private:
    SceneRefs refs_;
};

// A turntable: turns by `speed` about its own vertical axis while nothing touches the screen, and follows
// a horizontal drag (−1.75° per unit of "Mouse X") within the limits.
class ObjectRotate : public Component {
public:
    float speed = 20;       // degrees per second of the idle turn
    float xMinLimit = -360; // degrees
    float xMaxLimit = 360;  // degrees
    float x = 0;            // the drag angle, degrees about the world vertical

    void update() override;
    // Reverses the idle turn.
    void rotateRight() { speed = -speed; }
    // Brings an angle just past a full turn back by 360°, then clamps it to [min, max].
    static float ClampXAngle(float angle, float min, float max);
    static const ClassDesc& describe();
};

// Keeps its object facing `target` (world up as up) every frame.
class LookAtBike : public Component {
public:
    ObjectRef target;
    void update() override;
    static const ClassDesc& describe();
};

} // namespace tg::game
