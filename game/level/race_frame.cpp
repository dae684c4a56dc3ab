// The level controller's work in every frame, in order.
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/physics/rigid_body.h"
#include "engine/prefs/prefs_service.h"
#include "game/hooks.h"
#include "game/level/gameplay_manger.h"
#include "game/progress/progress.h"

namespace tg::game {

// The order matters: countDown() lowers timer before timeOut() tests it, so the frame that uses up
// the time also fails the level. The sound gate runs ahead of timeOut(), so a fail panel raised
// there is silenced by gateAudio() in the next frame.
void gameplay_manger::update() {
    showCoins();
    freezeAtFinish();
    backKey();
    gateAudio();
    countDown();
    timeOut();
    catchUp();
    trafficRamps();
    if (runtime().sceneName() == "level5" && timer != 0) overtakingRule();
}

void gameplay_manger::showCoins() {
    if (PrefsStore* prefs = store()) setText(cointext, std::to_string(prefs->getInt(keys::kCoins)));
}

void gameplay_manger::freezeAtFinish() {
    if (timer == 0 || !isFinish) return;
    if (auto* body = gameObject().getComponent<RigidBody>()) body->setConstraints(physics::kFreezeAll);
}

void gameplay_manger::backKey() {
    auto* input = runtime().service<InputService>();
    if (!input || !input->state().backKeyDown()) return;
    // One press does one thing: without the else, pause() could bring up pause_pnl and the second
    // test would resume in the same frame.
    if (showing(game_pnl))
        pause();
    else if (showing(pause_pnl))
        resume();
}

// Behind a panel the level is held silent through the listener; a panel's own sounds (the completion
// panel's count) play on a source that ignores the listener volume, so they are heard over it.
void gameplay_manger::gateAudio() {
    bool panelUp = showing(complete_pnl) || showing(fail_pnl) || showing(pause_pnl);
    if (panelUp) {
        disableOwnAudio();
        setListenerVolume(0);
    } else {
        playRaceAudio();
    }
}

void gameplay_manger::countDown() {
    timer -= deltaTime();
    setText(timerText, formatFixed(timer, 2));
}

void gameplay_manger::timeOut() {
    if (timer > 0 || isComplete || showing(complete_pnl)) return;
    noteFailReason(FailReason::TimeOut);
    setShown(game_pnl, false);
    setShown(fail_pnl, true);
    // This branch is entered again in later frames while timer stays at or below zero; isFailed
    // keeps it from calling FailAds() more than once.
    if (!isFailed) FailAds();
    isFailed = true;
    invoke("time_scale_zero", 0.2f);
}

void gameplay_manger::catchUp() {
    if (racePosition() != 1) return;
    GameObject* opponent = enemy.get();
    if (!opponent) return missing(enemy);
    std::optional<float> speed = gameHooks().moverSpeed ? gameHooks().moverSpeed(*opponent) : std::nullopt;
    if (!speed) return missing(enemy, "its hoMove");
    // An opponent within 0.25 of maximum_speed, or above it, is left alone; a slower one gets t.
    // Then t closes about 15% of its own gap per second: with t at 10, a maximum of 20 and a frame
    // of 0.02 s, 0.003 of the gap makes it 10.03.
    if (*speed < maximum_speed - 0.25f) gameHooks().setMoverSpeed(*opponent, t);
    t = lerp(t, maximum_speed, 0.15f * deltaTime());
}

// traffic must not be null; both calls in trafficRamps() test it first. t1 is shared by the ramped
// objects, so it moves on with each call here as well as once a frame in trafficRamps().
void gameplay_manger::rampTraffic(GameObject* traffic) {
    std::optional<float> speed = gameHooks().moverSpeed ? gameHooks().moverSpeed(*traffic) : std::nullopt;
    if (speed && *speed < maximum_speed_2 - 0.25f) gameHooks().setMoverSpeed(*traffic, t1);
    t1 = lerp(t1, maximum_speed_2, 0.15f * deltaTime());
}

void gameplay_manger::trafficRamps() {
    if (GameObject* traffic = runtime().findWithTag("Traffic")) rampTraffic(traffic);
    t1 = lerp(t1, maximum_speed_2, 0.15f * deltaTime());
    const std::string& scene = runtime().sceneName();
    if (scene != "level5" && scene != "level6")
        if (GameObject* red = runtime().findWithTag("red2")) rampTraffic(red);
}

} // namespace tg::game
