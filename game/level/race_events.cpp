// The level controller's reactions to the trigger volumes the bike rides into, by the other object's tag.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/prefs/prefs_service.h"
#include "game/hooks.h"
#include "game/level/gameplay_manger.h"
#include "game/progress/progress.h"

namespace tg::game {

namespace {
constexpr int kCoinValue = 5;

bool sceneIsOneOf(std::string_view scene, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), scene) != names.end();
}
} // namespace

// Acts on the first branch whose tag matches; other tags do nothing. invoke and startRoutine take
// method names as strings, so renaming a method means changing them here as well.
void gameplay_manger::onTriggerEnter(Collider& collider) {
    GameObject& other = colliderObject(collider);
    const std::string& tag = other.tag();
    const std::string& scene = runtime().sceneName();

    if (tag == "Train") {
        if (sceneIsOneOf(scene, {"level3", "level2"})) {
            // Noted at the hit and not with the panel 0.7 s later, because the first reason stands
            // and something else could happen in between.
            noteFailReason(FailReason::Train);
            invoke("Failedftn", 0.7f);
        }
    } else if (tag == "Coin") {
        playSource(adsorc);
        if (PrefsStore* prefs = store()) addCoins(*prefs, kCoinValue);
        ride_.coinsEarned += kCoinValue;
        log::line("Destroyed game object");
        runtime().destroy(other);
    } else if (tag == "Jumpp") {
        playSource(Yahoo);
        runtime().destroy(other);
    } else if (tag == "Firee") {
        runtime().destroy(other);
        playSource(firework);
    } else if (tag == "booster") {
        if (gameHooks().bikeShift) gameHooks().bikeShift();
        setShown(Boost, false);
    } else if (tag == "Failed") {
        // Opens the revival offer after 0.8 s. If no revival reloads the scene, Reveive waits 5.0
        // s and FailPannal 0.7 s more, so the failure panel comes 6.5 s after the contact.
        invoke("Reveive", 0.8f);
    } else if (tag == "Collor") {
        runtime().destroy(other);
        setShown(ContainTrans, true);
        setShown(ContainerOrig, false);
    } else if (tag == "LightOff") {
        runtime().destroy(other);
        // A toggle: the first such volume turns the light off if it was on, and the next one turns
        // it back on.
        if (GameObject* light = DirectionLight.get())
            light->setActive(!light->activeSelf());
        else
            missing(DirectionLight);
    } else if (tag == "Traffic") {
        // Contacts behind a visible completion panel are ignored.
        if (scene == "level2" && !showing(complete_pnl)) {
            noteFailReason(FailReason::Traffic);
            invoke("Failedftn", 0.7f);
        }
    } else if (tag == "Finish") {
        // One crossing, however many of the bike's colliders it holds, and none after a win.
        if (timer != 0 && !isFinish && !isComplete) finishSequence();
    } else if (tag == "1stLap") {
        // Each lap flag lets its gate count once; lapReadout clears it and restart sets it again.
        if (scene == "level4" && isLap1) lapReadout(1);
    } else if (tag == "2ndLap") {
        if (scene == "level4" && isLap2) lapReadout(2);
    } else if (tag == "3rdLap") {
        if (scene == "level4" && isLap3) lapReadout(3);
    } else if (tag == "6th_Lvl_Lap3") {
        if (scene == "level6") startRoutine("Start3");
    }
}

// isFinish goes up first, which shuts out further finish contacts and keeps OnApplicationPause
// from pausing. The time is taken here, before CompleteLevel's 3 s wait can add to it.
void gameplay_manger::finishSequence() {
    isFinish = true;
    ride_.seconds = faketimer - timer;
    // Levels 1 to 10 finish on the rotating camera, every other scene on cam3.
    if (keys::levelNumberOfScene(runtime().sceneName()) >= 1 &&
        keys::levelNumberOfScene(runtime().sceneName()) <= 10) {
        setShown(cam3, false);
        setShown(Rotationcam, true);
    } else {
        setShown(cam3, true);
    }
    setShown(game_pnl, false);
    if (gameHooks().finishCamera) gameHooks().finishCamera(true);
    startRoutine("CompleteLevel");
}

// The lap's flag is cleared before the speed is read, so a lap whose speed cannot be read is used
// up as well.
void gameplay_manger::lapReadout(int lap) {
    (lap == 1 ? isLap1 : lap == 2 ? isLap2 : isLap3) = false;
    // The tag is matched by its exact spelling, so it has to stay the same as on the bike object.
    GameObject* bike = runtime().findWithTag("Mypalyer");
    std::optional<float> speed =
        bike && gameHooks().bikeSpeed ? gameHooks().bikeSpeed(*bike) : std::optional<float>{};
    if (!speed) {
        log::errorf("{}: the lap readout needs an object tagged \"Mypalyer\" with a BikeControl",
                    gameObject().path());
        return;
    }
    int s = static_cast<int>(*speed); // truncated toward zero
    std::string shown = std::to_string(s) + "Km/h";
    setText(CurrentSpeedText, shown);
    const Ref<Text>& own = lap == 1 ? Lap1Speed : lap == 2 ? Lap2Speed : Lap3Speed;
    setText(own, shown);
    // A sum over the laps, not an average: 87.9, 92.3 and 90.0 are cut to 87, 92 and 90 and show
    // "269Km/h".
    TotalSpeed += s;
    setText(TotalSpeedText, std::to_string(TotalSpeed) + "Km/h");
    startRoutine("Start5");
}

} // namespace tg::game
