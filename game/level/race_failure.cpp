// Losing a race, and the revival offer: for coins or for a rewarded video, back at the last checkpoint.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/prefs/prefs_service.h"
#include "game/hooks.h"
#include "game/level/gameplay_manger.h"
#include "game/progress/progress.h"

namespace tg::game {

namespace {
constexpr int kRevivalPrice = 1000;
}

// A race once won stays won: a later knock-out, crash, train or revival zone changes nothing.
void gameplay_manger::LevelFailedDueToCrash() {
    if (isComplete) return;
    // Whoever sent the message may have said why first (a knock-out, the arch); otherwise the rider fell.
    noteFailReason(FailReason::Crash);
    setShown(game_pnl, false);
    setShown(fail_pnl, true);
    if (!isFailed) FailAds();
    isFailed = true;
    invoke("time_scale_zero", 0.2f);
}

// The failure panel while time goes on; the finish failure steps, with the revival offer closed.
void gameplay_manger::Failedftn() {
    if (isComplete) return;
    setShown(RevivalPannal, false);
    finishFailure();
}

void gameplay_manger::Reveive() {
    if (isComplete) return;
    setShown(RevivalPannal, true);
    invoke("FailPannal", 5.0f);
}

void gameplay_manger::FailPannal() {
    // The offer ran out without a revival: the fall into the lake or the gorge loses the race.
    noteFailReason(FailReason::OffTrack);
    invoke("Failedftn", 0.7f);
}

void gameplay_manger::RevivleByCoin() {
    PrefsStore* prefs = store();
    if (prefs && spendCoins(*prefs, kRevivalPrice)) {
        setText(cointext, std::to_string(prefs->getInt(keys::kCoins)));
        Restartfromfail();
        return;
    }
    setShown(Waringgpannal, true);
    invoke("Objectof", 2.0f);
}

void gameplay_manger::Objectof() {
    setShown(Waringgpannal, false);
}

void gameplay_manger::Rewarded_Video() {
    if (gameHooks().showRewardedVideo) gameHooks().showRewardedVideo(runtime());
}

void gameplay_manger::WatchYes() {
    setShown(Ad_pnl, false);
}
void gameplay_manger::WatchNO() {
    setShown(Ad_pnl, false);
}

void gameplay_manger::Restartfromfail() {
    log::line("HIIIII");
    setShown(RevivalPannal, false);
    runtime().setTimeScale(1);
    isCheck = true;
    if (gameHooks().forgetCheckpoint) gameHooks().forgetCheckpoint();
    // The reloaded racers go through the lap gates again, so their count starts again, as on a restart.
    if (gameHooks().knockoutCounterZero) gameHooks().knockoutCounterZero();
    if (runtime().sceneIndex() >= 0)
        runtime().loadScene(runtime().sceneIndex());
    else
        runtime().reloadScene();
}

} // namespace tg::game
