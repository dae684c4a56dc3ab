// The level controller's description, wake and level start.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/platform_service.h"
#include "engine/prefs/prefs_service.h"
#include "game/hooks.h"
#include "game/level/gameplay_manger.h"
#include "game/progress/progress.h"

namespace tg::game {

// Ties the controller's members to the strings that name them, in a description built once on the
// first call. Work is started by these strings too: timeOut() invokes "time_scale_zero" and the
// knockout notice hook starts the routine "WaitAndPrint", so a string changed here has to change
// at those calls as well. Letter case counts: "Lap1Speed" and "Lap1speed" are two separate fields.
// The classWide entries are static members whose values outlive a level, which is why start()
// resets so many of them.
const ClassDesc& gameplay_manger::describe() {
    using G = gameplay_manger;
    static const ClassDesc d = ClassBuilder<G>("gameplay_manger")
                                   .field("Waringgpannal", &G::Waringgpannal)
                                   .field("cam3", &G::cam3)
                                   .field("ContainTrans", &G::ContainTrans)
                                   .field("ContainerOrig", &G::ContainerOrig)
                                   .field("adsorc", &G::adsorc)
                                   .field("Yahoo", &G::Yahoo)
                                   .field("firework", &G::firework)
                                   .field("game_pnl", &G::game_pnl)
                                   .field("pause_pnl", &G::pause_pnl)
                                   .field("fail_pnl", &G::fail_pnl)
                                   .field("complete_pnl", &G::complete_pnl)
                                   .field("Ad_pnl", &G::Ad_pnl)
                                   .field("faketimer", &G::faketimer)
                                   .field("timerText", &G::timerText)
                                   .field("Racemanager", &G::Racemanager)
                                   .field("LapPanel3", &G::LapPanel3)
                                   .field("currentPosition", &G::currentPosition)
                                   .field("temp", &G::temp)
                                   .field("count", &G::count)
                                   .field("EliminateText", &G::EliminateText)
                                   .field("maximum_speed", &G::maximum_speed)
                                   .field("maximum_speed_2", &G::maximum_speed_2)
                                   .field("t", &G::t)
                                   .field("t1", &G::t1)
                                   .field("enemy", &G::enemy)
                                   .field("Lap1Speed", &G::Lap1Speed)
                                   .field("OvertakeText", &G::OvertakeText)
                                   .field("Lap2Speed", &G::Lap2Speed)
                                   .field("Lap3Speed", &G::Lap3Speed)
                                   .field("Lap1speed", &G::Lap1speed)
                                   .field("Boost", &G::Boost)
                                   .field("OvertakeObject", &G::OvertakeObject)
                                   .field("CurrentUpdate", &G::CurrentUpdate)
                                   .field("TotalSpeedText", &G::TotalSpeedText)
                                   .field("CurrentSpeedText", &G::CurrentSpeedText)
                                   .field("Rotationcam", &G::Rotationcam)
                                   .field("DirectionLight", &G::DirectionLight)
                                   .field("cointext", &G::cointext)
                                   .field("RevivalPannal", &G::RevivalPannal)
                                   .op("time_scale_zero", &G::time_scale_zero)
                                   .op("pause", &G::pause)
                                   .message("OnApplicationPause", &G::OnApplicationPause)
                                   .op("resume", &G::resume)
                                   .op("menu", &G::menu)
                                   .op("restart", &G::restart)
                                   .op("next", &G::next)
                                   .op("FailAds", &G::FailAds)
                                   .op("CompleteAds", &G::CompleteAds)
                                   .op("PauseAds", &G::PauseAds)
                                   .op("Failedftn", &G::Failedftn)
                                   .op("Reveive", &G::Reveive)
                                   .op("FailPannal", &G::FailPannal)
                                   .op("RevivleByCoin", &G::RevivleByCoin)
                                   .op("Objectof", &G::Objectof)
                                   .op("Rewarded_Video", &G::Rewarded_Video)
                                   .op("WatchYes", &G::WatchYes)
                                   .op("WatchNO", &G::WatchNO)
                                   .op("Restartfromfail", &G::Restartfromfail)
                                   .op("complete", &G::complete)
                                   .message("LevelFailedDueToCrash", &G::LevelFailedDueToCrash)
                                   .routine("CompleteLevel", &G::CompleteLevel)
                                   .routine("Start1", &G::Start1)
                                   .routine("Start3", &G::Start3)
                                   .routine("Start5", &G::Start5)
                                   .routine("overtakeTextShow", &G::overtakeTextShow)
                                   .routine("WaitAndPrint", &G::WaitAndPrint)
                                   .classWide("timer", &G::timer)
                                   .classWide("isComplete", &G::isComplete)
                                   .classWide("isFinish", &G::isFinish)
                                   .classWide("isFailed", &G::isFailed)
                                   .classWide("isCheck", &G::isCheck)
                                   .classWide("instance", &G::instance)
                                   .classWide("isManu", &G::isManu)
                                   .classWide("overtake", &G::overtake)
                                   .classWide("FirstPos", &G::FirstPos)
                                   .classWide("TotalSpeed", &G::TotalSpeed)
                                   .classWide("isLap1", &G::isLap1)
                                   .classWide("isLap2", &G::isLap2)
                                   .classWide("isLap3", &G::isLap3)
                                   .build();
    return d;
}

// recordWin() later reads ride_.revived to leave a revived ride out of the best times. The flag
// has to be caught while isCheck still holds the request, because the takeCheckpointRevival hook
// clears it.
void gameplay_manger::awake() {
    // From here temp is 6, whatever the described field held before.
    temp = 6;
    // Read before the checkpoint takes the revival request at its start.
    ride_.revived = isCheck;
}

// The class-wide values still hold what the last level left in them, so the ones reset here must
// be set before the first update() reads them. isCheck is not among them: it carries a revival
// request into the level until the checkpoint takes it.
void gameplay_manger::start() {
    setShown(game_pnl, true);
    // This sets the listener volume too, which gateAudio() may have left at 0 behind a panel.
    playRaceAudio();
    isLap1 = isLap2 = isLap3 = true;
    TotalSpeed = 0;
    // Left true, this would make freezeAtFinish() lock the body in the first frame and the
    // finishCrossed hook report a finish nobody has made.
    isFinish = false;
    // A finish of an earlier level must not fly this level's camera from its start.
    if (gameHooks().finishCamera) gameHooks().finishCamera(false);
    FirstPos = true;
    overtake = true;
    isManu = false;
    // From here the hooks and RaceResults reach this controller. While instance is empty, the
    // hooks that need a controller do nothing or answer false, and the results panel is not
    // filled.
    instance = this;
    count = 0;
    // Without a platform service the screen setting is skipped and the level starts all the same.
    if (auto* platform = runtime().service<PlatformService>()) platform->setScreenNeverSleeps(true);
    isComplete = false;
    isFailed = false;
    // The length of the countdown in seconds comes from the field faketimer. It has to be above 0:
    // update() takes the frame's time off first and then tests, so a value of 0 fails the level in
    // its first frame.
    timer = faketimer;
}

// The result points into the service's own store and may be null. Callers handle that themselves:
// showCoins() leaves its text as it is and playRaceAudio() uses the default volumes.
PrefsStore* gameplay_manger::store() {
    if (auto* s = runtime().service<PrefsService>()) return &s->store();
    // showCoins() asks in every frame, so once() holds the error to a single line.
    if (refs_.once("(save store)"))
        log::errorf("{}: gameplay_manger has no save store to read (add a PrefsService to the runtime)",
                    gameObject().path());
    return nullptr;
}

} // namespace tg::game
