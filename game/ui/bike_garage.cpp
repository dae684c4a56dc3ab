/*
 * Runs the garage, where the player browses three bikes, compares their figures, buys and selects
 * one, and drives the bike models on display. The scene's active flags are the garage's only
 * record of which bike is showing; coins, ownership and the final choice live in the preferences
 * store. A button press changes the flags or the store and then refreshes the marks and bars from
 * them, so the refresh has to come last. The display components work on their own, each from its
 * own fields, the input or the stored choice.
 */
#include "game/ui/bike_garage.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/prefs/prefs_store.h"
#include "game/progress/owned_bikes.h"
#include "game/progress/progress.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace tg::game {

const ClassDesc& BikeSelection::describe() {
    using B = BikeSelection;
    static const ClassDesc d = ClassBuilder<B>("BikeSelection")
                                   .field("Bike1", &B::Bike1)
                                   .field("Bike2", &B::Bike2)
                                   .field("Bike3", &B::Bike3)
                                   .field("BuyBtn", &B::BuyBtn)
                                   .field("PriceBike1", &B::PriceBike1)
                                   .field("PriceBike2", &B::PriceBike2)
                                   .field("LevelSection", &B::LevelSection)
                                   .field("bikeselection", &B::bikeselection)
                                   .field("Cointext", &B::Cointext)
                                   .field("SelectBtn", &B::SelectBtn)
                                   .field("MainMenu", &B::MainMenu)
                                   .field("OwnedMark", &B::OwnedMark)
                                   .field("NotEnoughCoins", &B::NotEnoughCoins)
                                   .field("noticeSeconds", &B::noticeSeconds)
                                   .field("rideSettings", &B::rideSettings)
                                   .field("SpeedBar", &B::SpeedBar)
                                   .field("AccelerationBar", &B::AccelerationBar)
                                   .field("HandlingBar", &B::HandlingBar)
                                   .field("TopSpeedText", &B::TopSpeedText)
                                   .op("OnLeftBtn", &B::OnLeftBtn)
                                   .op("OnRightBtn", &B::OnRightBtn)
                                   .op("OnBuyBtn", &B::OnBuyBtn)
                                   .op("OnSelectbtn", &B::OnSelectbtn)
                                   .op("OnBackBtn", &B::OnBackBtn)
                                   .build();
    return d;
}

void BikeSelection::showCoins(int coins) {
    if (Text* t = refs_.get(*this, Cointext)) t->text = std::to_string(coins);
}

// Without a store the panel stays as the scene has it. The Buy control and the price tags are not
// set here, so their first state comes from the scene.
void BikeSelection::start() {
    PrefsStore* store = refs_.store(*this);
    if (!store) return;
    showCoins(store->getInt(keys::kCoins));
    showNotice(false);
    refresh(*store);
}

// A noticeLeft_ of 0 means no countdown is running. With noticeSeconds at 0 or below, a notice
// starts no countdown and stays until a button hides it.
void BikeSelection::update() {
    if (noticeLeft_ <= 0) return;
    noticeLeft_ -= deltaTime();
    if (noticeLeft_ <= 0) showNotice(false);
}

int BikeSelection::showingBike() {
    return shows(Bike1) ? 1 : shows(Bike2) ? 2 : shows(Bike3) ? 3 : 0;
}

// Sets only what follows from ownership and the bike's figures. The Buy control and price tags
// belong to the arrow buttons and buy(), which must set them separately.
void BikeSelection::refresh(const PrefsStore& store) {
    const int bike = showingBike();
    const bool owned = bikeOwned(store, bike);
    setShown(SelectBtn, owned);
    setShown(OwnedMark, owned);
    showBars(bike);
}

// Sets the countdown together with the flag, so a second refusal starts the full time again and
// hiding the notice also cancels what was left.
void BikeSelection::showNotice(bool shown) {
    noticeLeft_ = shown ? noticeSeconds : 0;
    setShown(NotEnoughCoins, shown);
}

// Maps each figure linearly onto its scale and clamps it to 0..1. A top speed of 170 gives (170 -
// 100) / (240 - 100) = 0.5; grip 1.5 gives 0.5 and a 24 degree lock gives 0.25, so handling is
// 0.375. A scale's full must differ from its empty, or the division has no meaning.
BikeSelection::Bars BikeSelection::barsFor(const BikeFigures& f) {
    auto part = [](float value, Scale s) {
        return std::clamp((value - s.empty) / (s.full - s.empty), 0.0f, 1.0f);
    };
    // Handling is the tyres' grip and the steering lock in equal parts.
    return {part(f.topSpeed, kTopSpeed), part(f.power, kPower),
            (part(f.grip, kGrip) + part(f.steerAngle, kSteerAngle)) / 2};
}

// Bike numbers start at 1 and rideSettings at 0, hence the shift. Each early return leaves the
// bars and the speed text as they were for the bike shown before.
void BikeSelection::showBars(int bike) {
    if (bike < 1) return;
    const auto index = static_cast<size_t>(bike - 1);
    if (index >= rideSettings.size()) {
        // The key passed to once() keeps the message from repeating on every refresh; the one
        // further down carries the bike number, so each bike is reported separately.
        if (refs_.once("(rideSettings)"))
            log::errorf("{}: BikeSelection.rideSettings has {} bikes, so bike {} shows no bars",
                        gameObject().path(), rideSettings.size(), bike);
        return;
    }
    GameObject* ridden = rideSettings[index].get();
    std::optional<BikeFigures> figures;
    // The figures come through a hook that may be unset, and an unset hook ends in the same
    // message as a bike without figures.
    if (ridden && gameHooks().bikeFigures) figures = gameHooks().bikeFigures(*ridden);
    if (!figures) {
        if (refs_.once("(rideSettings " + std::to_string(bike) + ")"))
            log::errorf("{}: BikeSelection.rideSettings: bike {} carries no bike controller, so its bars "
                        "stay as they are",
                        gameObject().path(), bike);
        return;
    }
    const Bars bars = barsFor(*figures);
    if (UiImage* b = refs_.get(*this, SpeedBar)) b->setFillAmount(bars.speed);
    if (UiImage* b = refs_.get(*this, AccelerationBar)) b->setFillAmount(bars.acceleration);
    if (UiImage* b = refs_.get(*this, HandlingBar)) b->setFillAmount(bars.handling);
    // The text takes the unclamped figure: at 260 km/h the bar is merely full, but the text still
    // reads 260.
    if (Text* t = refs_.get(*this, TopSpeedText))
        t->text = fmt::format("{} km/h", static_cast<int>(std::lround(figures->topSpeed)));
}

// The else-if chain picks one branch from the flags as they were at the press, so a press moves
// one bike at most. Without a store not even the bike changes, since the price tags could not be
// decided.
void BikeSelection::OnRightBtn() {
    PrefsStore* store = refs_.store(*this);
    if (!store) return;
    showNotice(false);
    if (shows(Bike1)) {
        setShown(Bike1, false);
        setShown(Bike2, true);
        // The keys and tags are numbered one behind the bikes: kUBike1 and PriceBike1 belong to
        // bike 2, kUBike2 and PriceBike2 to bike 3. Only a stored 1 counts as owned.
        bool owned = store->getInt(keys::kUBike1) == 1;
        setShown(BuyBtn, !owned);
        setShown(PriceBike1, !owned);
    } else if (shows(Bike2)) {
        setShown(Bike2, false);
        setShown(Bike3, true);
        bool owned = store->getInt(keys::kUBike2) == 1;
        setShown(BuyBtn, !owned);
        // Bike 2's tag may still be up from the step before, so it is hidden whether or not bike 3
        // is owned.
        setShown(PriceBike1, false);
        setShown(PriceBike2, !owned);
    } else {
        log::line("Limit exceded to go left");
    }
    refresh(*store);
}

void BikeSelection::OnLeftBtn() {
    PrefsStore* store = refs_.store(*this);
    if (!store) return;
    showNotice(false);
    if (shows(Bike3)) {
        setShown(Bike3, false);
        setShown(Bike2, true);
        bool owned = store->getInt(keys::kUBike1) == 1;
        setShown(BuyBtn, !owned);
        setShown(PriceBike1, !owned);
        // Coming from bike 3, its tag has to go before bike 2 is left showing with its own.
        setShown(PriceBike2, false);
    } else if (shows(Bike2)) {
        setShown(Bike2, false);
        setShown(Bike1, true);
        // Bike 1 has no price, so neither the Buy control nor a tag applies to it.
        setShown(BuyBtn, false);
        setShown(PriceBike1, false);
    } else {
        log::line("Limit Exceded to go Right");
    }
    refresh(*store);
}

// Returns false only for a refused payment. A bike that is not showing, or a missing store, counts
// as true, so the caller raises no notice about coins.
bool BikeSelection::buy(const ObjectRef& bike, int price, const ObjectRef& tag, std::string_view ownedKey) {
    if (!shows(bike)) return true;
    PrefsStore* store = refs_.store(*this);
    if (!store) return true;
    // Payment comes before any other change: a refusal leaves the ownership key, the tag and the
    // Buy control untouched.
    if (!spendCoins(*store, price)) {
        log::line("Dont have enough Money");
        return false;
    }
    showCoins(store->getInt(keys::kCoins));
    setShown(BuyBtn, false);
    setShown(tag, false);
    // Writes the same 1 that the arrow buttons test for when they decide whether to offer the
    // bike.
    store->setInt(ownedKey, 1);
    return true;
}

void BikeSelection::OnBuyBtn() {
    // Ownership is not checked here: the Buy control is hidden for a bike already bought.
    // The log line alone says nothing to a player: a refusal shows the notice too.
    const bool paid2 = buy(Bike2, kBike2Price, PriceBike1, keys::kUBike1);
    // Both purchases are tried, and the one whose bike is not showing returns true without
    // spending. With bike 1 showing, both do, and the press costs nothing.
    const bool paid3 = buy(Bike3, kBike3Price, PriceBike2, keys::kUBike2);
    showNotice(!paid2 || !paid3);
    // Ownership may just have changed, so the refresh brings up the Select control and the owned
    // mark without the player having to leave the bike and return.
    if (PrefsStore* store = refs_.store(*this)) refresh(*store);
}

void BikeSelection::OnSelectbtn() {
    int chosen = showingBike();
    if (chosen == 0) return;
    PrefsStore* store = refs_.store(*this);
    if (!store) return;
    // Ownership is checked here as well as through the hidden Select control, so a call that
    // reaches this method another way cannot store an unbought bike or open the level selection.
    if (!bikeOwned(*store, chosen)) {
        log::linef("Select: bike {} is not bought yet", chosen);
        return;
    }
    store->setInt(keys::kBike, chosen);
    setShown(LevelSection, true);
    setShown(bikeselection, false);
}

void BikeSelection::OnBackBtn() {
    // Cancels the countdown too, so the garage does not reopen with an old refusal on display.
    showNotice(false);
    setShown(MainMenu, true);
    setShown(bikeselection, false);
}

const ClassDesc& BikeSel::describe() {
    static const ClassDesc d = ClassBuilder<BikeSel>("BikeSel")
                                   .field("Bike1", &BikeSel::Bike1)
                                   .field("Bike2", &BikeSel::Bike2)
                                   .field("Bike3", &BikeSel::Bike3)
                                   .build();
    return d;
}

// Sets all three flags from one number, so whatever the scene had active, one bike at most
// remains. The range check comes first; otherwise a value such as 0 would hide all three.
void BikeSel::start() {
    PrefsStore* store = refs_.store(*this);
    if (!store) return;
    int bike = chosenBike(*store);
    if (bike < 1 || bike > 3) return;
    refs_.setShown(*this, Bike1, bike == 1);
    refs_.setShown(*this, Bike2, bike == 2);
    refs_.setShown(*this, Bike3, bike == 3);
}

const ClassDesc& GUIManager::describe() {
    static const ClassDesc d = ClassBuilder<GUIManager>("GUIManager")
                                   .field("bikes", &GUIManager::bikes)
                                   .field("curBikeNo", &GUIManager::curBikeNo)
                                   .op("SetBike", &GUIManager::SetBike)
                                   .build();
    return d;
}

// Brings the models into line with the index set in the scene, so the first arrow press steps from
// the bike actually showing.
void GUIManager::start() {
    SetBike(curBikeNo);
}

// Wraps the index before using it: with three bikes, right takes 2 to 0 and left takes 0 to 2.
// With an empty list the index becomes 0 or -1, and SetBike refuses both. The two keys are tested
// separately, so pressing both in one frame ends on the starting bike.
void GUIManager::update() {
    auto* input = runtime().service<InputService>();
    if (!input) return;
    const int count = static_cast<int>(bikes.size());
    if (input->state().getKeyDown("right")) {
        if (++curBikeNo >= count) curBikeNo = 0;
        SetBike(curBikeNo);
    }
    if (input->state().getKeyDown("left")) {
        if (--curBikeNo < 0) curBikeNo = count - 1;
        SetBike(curBikeNo);
    }
}

// Does not write curBikeNo: the arrow keys go on from that field, whatever number another caller
// passes here.
void GUIManager::SetBike(int bikeNo) {
    if (bikeNo < 0 || bikeNo >= static_cast<int>(bikes.size())) {
        if (refs_.once("(range)"))
            log::errorf("{}: GUIManager.SetBike({}): there are {} bikes; nothing changed",
                        gameObject().path(), bikeNo, bikes.size());
        return;
    }
    for (size_t i = 0; i < bikes.size(); ++i)
        refs_.setShown(*this, bikes[i], false);
    // Showing comes after hiding everything, so an object listed twice in bikes still ends up
    // visible.
    refs_.setShown(*this, bikes[static_cast<size_t>(bikeNo)], true);
}

const ClassDesc& ObjectRotate::describe() {
    using O = ObjectRotate;
    static const ClassDesc d = ClassBuilder<O>("ObjectRotate")
                                   .field("speed", &O::speed)
                                   .field("xMinLimit", &O::xMinLimit)
                                   .field("xMaxLimit", &O::xMaxLimit)
                                   .field("x", &O::x)
                                   .op("rotateRight", &O::rotateRight)
                                   .build();
    return d;
}

// Takes off a single turn and then clamps: with limits of -360 and 360, 365 becomes 5, while 800
// becomes 440 and is clamped to 360. min must not exceed max, as std::clamp requires.
float ObjectRotate::ClampXAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

void ObjectRotate::update() {
    auto* input = runtime().service<InputService>();
    if (!input || input->state().touchCount() == 0) {
        gameObject().rotate(Vec3(0, speed * deltaTime(), 0));
        return;
    }
    // A finger that rests without moving stops the idle turn too, so the bike holds still under
    // it.
    if (input->state().getTouch(0).phase != TouchPhase::Moved) return;
    // One unit of "Mouse X" gives -250 * 0.007 = -1.75 degrees, so an axis value of 4 turns x by
    // -7. There is no deltaTime because the axis is used as a movement, not as a rate.
    x += input->state().getAxis("Mouse X") * -250.0f * 0.007f;
    x = ClampXAngle(x, xMinLimit, xMaxLimit);
    // Sets the whole rotation from x, replacing what the idle turn had reached and any tilt. The
    // idle turn never changes x, so a drag carries on from the last drag's angle.
    gameObject().setRotation(quatFromEuler(Vec3(0, x, 0)));
}

const ClassDesc& LookAtBike::describe() {
    static const ClassDesc d =
        ClassBuilder<LookAtBike>("LookAtBike").field("target", &LookAtBike::target).build();
    return d;
}

// Without a target the object keeps its present rotation.
void LookAtBike::update() {
    if (GameObject* t = target.get()) gameObject().lookAt(t->position(), Vec3(0, 1, 0));
}

} // namespace tg::game
