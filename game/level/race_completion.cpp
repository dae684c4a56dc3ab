// Crossing the finish: three seconds later the race position decides. And the overtaking rule of "level5".
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/prefs/prefs_service.h"
#include "game/hooks.h"
#include "game/level/gameplay_manger.h"
#include "game/progress/progress.h"

namespace tg::game {

namespace {
constexpr int kFinishReward = 300;
}

// Empty when the manager is missing, the hook is unset or the object has no position.
// CompleteLevel then counts the race as lost, while overtakingRule skips the frame.
std::optional<int> gameplay_manger::racePosition() {
    GameObject* manager = Racemanager.get();
    if (!manager) {
        missing(Racemanager);
        return std::nullopt;
    }
    std::optional<int> p = gameHooks().racePosition ? gameHooks().racePosition(*manager) : std::nullopt;
    if (!p) missing(Racemanager, "its Positioning");
    return p;
}

// A failure panel already up wins: neither the completion panel nor its ad follows. A missing
// failure panel is reported but does not block completion.
void gameplay_manger::complete() {
    GameObject* fail = fail_pnl.get();
    if (!fail) missing(fail_pnl);
    if (fail && fail->activeSelf()) return;
    setShown(complete_pnl, true);
    CompleteAds();
}

void gameplay_manger::finishFailure() {
    setShown(fail_pnl, true);
    // isFailed is tested before it is set, so the ad moment comes once even if this runs again or
    // a crash has already shown the panel.
    if (!isFailed) FailAds();
    isFailed = true;
    PrefsStore* prefs = store();
    if (prefs && prefs->getString(keys::kSoundStatus) == keys::kOn) setListenerVolume(0);
    if (prefs && prefs->getString(keys::kMusicStatus) == keys::kOn) setOwnVolume(0);
    setShown(game_pnl, false);
}

void gameplay_manger::unlockThisLevel() {
    // Scenes without a status key give an empty result and write nothing.
    if (auto key = keys::statusKeyForScene(runtime().sceneName()))
        if (PrefsStore* prefs = store()) prefs->setString(*key, keys::kUnlock);
}

// Started by finishSequence. First place wins in any scene, second only in "level4"; anything else
// loses. An unreadable position equals neither 1 nor 2, so it loses too, with place kept as 0.
Routine gameplay_manger::CompleteLevel() {
    co_await wait(3.0);
    runtime().setTimeScale(0.0002f);
    // The reward is paid before the place is looked at, so a lost race earns it as well. It also
    // has to precede recordWin, which notes the balance with this ride's coins in it.
    if (PrefsStore* prefs = store()) addCoins(*prefs, kFinishReward);
    ride_.coinsEarned += kFinishReward;
    std::optional<int> p = racePosition();
    ride_.place = p.value_or(0);
    auto loseOnPlace = [&] {
        noteFailReason(FailReason::Place);
        finishFailure();
    };
    const std::string scene = runtime().sceneName();
    auto completeLevel4 = [&] {
        recordWin(p);
        isComplete = true;
        complete();
        startRoutine("Start1");
        setShown(game_pnl, false);
        if (PrefsStore* prefs = store()) prefs->setString(keys::levelStatus(4), keys::kUnlock);
    };
    if (p == 2) {
        if (scene == "level6") {
            log::line("failed");
            loseOnPlace();
        }
        if (scene == "level4")
            completeLevel4();
        else
            loseOnPlace();
    } else if (p == 1) {
        // A first place completes any scene, so a designer's test track ends on its panel too; only the
        // twenty levels have a status key to write.
        recordWin(p);
        isComplete = true;
        complete();
        log::line("Completed");
        setShown(game_pnl, false);
        unlockThisLevel();
        if (scene == "level4") completeLevel4();
    } else {
        // Behind the leaders: the race is lost, and the failure panel gives the player a way on.
        loseOnPlace();
    }
}

// Counts each frame in which the position number has dropped. From temp 4, positions 3, 2, 1 make
// count 1, 2, 3: the first shows nothing, the second shows "1", the third shows "2" and wins. A
// jump from 4 to 2 counts once.
void gameplay_manger::overtakingRule() {
    std::optional<int> p = racePosition();
    if (!p) return;
    currentPosition = *p;
    if (currentPosition < temp) {
        ++count;
        if (count >= 2 && count <= 4) {
            setText(OvertakeText, std::to_string(count - 1));
            startRoutine("overtakeTextShow");
        }
        if (count == 3) {
            // The clock runs down from faketimer: 90 at the start with 30 left gives 60 s. It is
            // set before recordWin, which keeps the best time.
            ride_.seconds = faketimer - timer;
            recordWin(currentPosition);
            isComplete = true;
            setShown(complete_pnl, true);
            CompleteAds();
            setShown(game_pnl, false);
            if (PrefsStore* prefs = store()) {
                prefs->setString(keys::levelStatus(5), keys::kUnlock);
                prefs->flush();
            }
        }
    }
    // Stored after a lost place too, so falling from 3 to 4 and passing again counts as another
    // overtake.
    temp = currentPosition;
}

} // namespace tg::game
