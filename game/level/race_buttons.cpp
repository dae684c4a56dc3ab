// The level controller's buttons, its ad moments and its timed display routines.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/prefs/prefs_service.h"
#include "game/hooks.h"
#include "game/level/gameplay_manger.h"
#include "game/progress/progress.h"

namespace tg::game {

namespace {
// Without a store the answer is false, whichever value is asked for.
bool statusIs(PrefsStore* prefs, std::string_view key, std::string_view value) {
    return prefs && prefs->getString(key) == value;
}
// The test comes first because calling an empty std::function throws.
void counterZero() {
    if (gameHooks().knockoutCounterZero) gameHooks().knockoutCounterZero();
}
} // namespace

// LevelFailedDueToCrash reaches this by its name in a string, 0.2 s after the crash, so a rename
// has to be made there too.
void gameplay_manger::time_scale_zero() {
    runtime().setTimeScale(0);
}

// Mutes just the sound whose switch is "ON"; playRaceAudio already holds the other at 0. Hiding
// game_pnl also matters to OnApplicationPause, which takes it as the sign that a race is being
// ridden.
void gameplay_manger::pause() {
    PrefsStore* prefs = store();
    if (statusIs(prefs, keys::kMusicStatus, keys::kOn)) setOwnVolume(0);
    if (statusIs(prefs, keys::kSoundStatus, keys::kOn)) setListenerVolume(0);
    runtime().setTimeScale(0);
    setShown(game_pnl, false);
    setShown(pause_pnl, true);
    PauseAds();
}

// After one pause the time scale is 0 and game_pnl is hidden, so a second trip to the background
// does not run pause, and its ad moment, again. The return call, with paused false, does nothing.
void gameplay_manger::OnApplicationPause(bool paused) {
    if (paused && !isFinish && runtime().timeScale() > 0 && showing(game_pnl)) pause();
}

void gameplay_manger::resume() {
    playRaceAudio();
    runtime().setTimeScale(1);
    setShown(game_pnl, true);
    setShown(pause_pnl, false);
}

void gameplay_manger::menu() {
    counterZero();
    runtime().setTimeScale(1);
    runtime().loadScene("Menu");
    if (statusIs(store(), keys::kMusicStatus, keys::kOff)) playRaceAudio();
}

// The static race state outlives the scene, so reloading alone would keep the old lap flags and
// speed total; they are reset by hand. temp goes back to 4 and count to 0, where overtakingRule
// starts.
void gameplay_manger::restart() {
    isLap1 = isLap2 = isLap3 = true;
    TotalSpeed = 0;
    isFinish = false;
    isManu = false;
    temp = 4;
    runtime().setTimeScale(1);
    playRaceAudio();
    count = 0;
    counterZero();
    // A scene tried from a file outside the build list reloads from that file.
    if (runtime().sceneIndex() >= 0)
        runtime().loadScene(runtime().sceneIndex());
    else
        runtime().reloadScene();
    setShown(game_pnl, true);
    setShown(fail_pnl, false);
}

// isManu is static, so it survives the change of scene and can still be read in the menu; restart
// clears it.
void gameplay_manger::next() {
    isManu = true;
    runtime().setTimeScale(1);
    runtime().loadScene("Menu");
}

namespace {
void adMoment(Runtime& rt) {
    if (gameHooks().showRacePanelAds) gameHooks().showRacePanelAds(rt);
}
} // namespace

void gameplay_manger::FailAds() {
    adMoment(runtime());
}
void gameplay_manger::CompleteAds() {
    adMoment(runtime());
}
void gameplay_manger::PauseAds() {
    adMoment(runtime());
}

// completeLevel4 starts this by name. The readout appears after 1 s and goes at 6 s (1 + 5).
Routine gameplay_manger::Start1() {
    co_await wait(1);
    setShown(Lap1speed, true);
    co_await wait(5);
    setShown(Lap1speed, false);
}

Routine gameplay_manger::Start3() {
    setShown(LapPanel3, true);
    co_await wait(3);
    setShown(LapPanel3, false);
}

Routine gameplay_manger::Start5() {
    setShown(CurrentUpdate, true);
    co_await wait(3);
    setShown(CurrentUpdate, false);
}

Routine gameplay_manger::overtakeTextShow() {
    setShown(OvertakeObject, true);
    co_await wait(3);
    setShown(OvertakeObject, false);
}

Routine gameplay_manger::WaitAndPrint() {
    setShown(EliminateText, true);
    co_await wait(3);
    setShown(EliminateText, false);
}

// A missing panel counts as hidden: without game_pnl, OnApplicationPause never pauses.
bool gameplay_manger::showing(const ObjectRef& panel) {
    if (GameObject* o = panel.get()) return o->showing();
    missing(panel);
    return false;
}

// A missing panel is reported and skipped, so the rest of the caller's steps still run.
void gameplay_manger::setShown(const ObjectRef& panel, bool shown) {
    if (GameObject* o = panel.get())
        o->setActive(shown);
    else
        missing(panel);
}

} // namespace tg::game
