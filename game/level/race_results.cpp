// What the end panels tell of the ride: its result as the level controller records it, and the panel
// component that shows it.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/text.h"
#include "engine/prefs/prefs_service.h"
#include "game/level/gameplay_manger.h"
#include "game/progress/progress.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace tg::game {

// place matters for FailReason::Place alone, where 0 means it is not known and the wording leaves
// it out. None leaves the switch and gives an empty string, with which RaceResults::update()
// clears its text.
std::string failReasonText(FailReason why, int place) {
    switch (why) {
    case FailReason::TimeOut:
        return "Time ran out";
    case FailReason::KnockedOut:
        return "Knocked out at the gate";
    case FailReason::Train:
        return "Hit by the train";
    case FailReason::Traffic:
        return "Hit by the traffic";
    case FailReason::Crash:
        return "You crashed";
    case FailReason::Place:
        return place > 0 ? "You finished " + ordinal(place) + ": only a win counts"
                         : "Beaten to the line: only a win counts";
    case FailReason::BeatenToArch:
        return "A rider reached the arch first";
    case FailReason::OffTrack:
        return "You left the track";
    case FailReason::OutOfFuel:
        return "Out of fuel";
    case FailReason::None:
        break;
    }
    return "";
}

// The first reason stands: a crash noted just before the clock runs out stays a crash, and
// timeOut() can call this frame after frame without changing it. Once the level is complete
// nothing is noted.
void gameplay_manger::noteFailReason(FailReason why) {
    if (isComplete || ride_.failReason != FailReason::None) return;
    ride_.failReason = why;
}

// ride_.seconds must be set and the earned coins paid into the store before this call: the time is
// compared here, and the balance read here is the figure the panel's count ends on.
void gameplay_manger::recordWin(std::optional<int> place) {
    // "level4" completes twice for a first place: the first record stands, or the best just kept would
    // read as already beaten.
    if (ride_.won) return;
    ride_.won = true;
    ride_.place = place.value_or(0);
    GameObject* manager = Racemanager.get();
    std::optional<int> racers =
        manager && gameHooks().racerCount ? gameHooks().racerCount(*manager) : std::nullopt;
    ride_.racers = racers.value_or(0);
    PrefsStore* prefs = store();
    if (!prefs) return;
    ride_.balance = prefs->getInt(keys::kCoins);
    if (int level = keys::levelNumberOfScene(runtime().sceneName())) {
        // A revived ride skips keepBestTime(), so it neither stores nor claims a best. bestTime()
        // is read afterwards, so a new best is already the one shown. A scene outside "level1" to
        // "level20" gives level 0 and does not get here.
        ride_.newBest = !ride_.revived && keepBestTime(*prefs, level, ride_.seconds);
        ride_.best = bestTime(*prefs, level);
    }
}

// --- RaceResults -----------------------------------------------------------------------------------------

const ClassDesc& RaceResults::describe() {
    using R = RaceResults;
    static const ClassDesc d = ClassBuilder<R>("RaceResults")
                                   .field("rideTime", &R::rideTime)
                                   .field("place", &R::place)
                                   .field("coinsEarned", &R::coinsEarned)
                                   .field("balance", &R::balance)
                                   .field("bestTime", &R::bestTime)
                                   .field("newBest", &R::newBest)
                                   .field("failReason", &R::failReason)
                                   .field("countSeconds", &R::countSeconds)
                                   .field("countTick", &R::countTick)
                                   .field("countDone", &R::countDone)
                                   .field("tickEvery", &R::tickEvery)
                                   .build();
    return d;
}

// Each time the panel is enabled the count runs from its start again. The -1 in lastTick_ means no
// tick yet, which lets the first one sound without waiting for tickEvery.
void RaceResults::onEnable() {
    counted_ = 0;
    lastTick_ = -1;
    started_ = false;
    landed_ = false;
}

namespace {
// An unset text is passed over without a report, so a panel can fill just the fields it has.
void show(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.get()) t->text = value;
}
} // namespace

void RaceResults::update() {
    const gameplay_manger* level = gameplay_manger::instance.get();
    if (!level) return;
    const RideResult& ride = level->rideResult();
    show(failReason, failReasonText(ride.failReason, ride.place));
    // Without a win the ride's time, place, coins and count are left untouched.
    if (!ride.won) return;

    show(rideTime, formatRaceTime(ride.seconds));
    std::string placeText = ride.place > 0 ? ordinal(ride.place) : "-";
    if (ride.place > 0 && ride.racers > 0) placeText += " / " + std::to_string(ride.racers);
    show(place, placeText);
    show(coinsEarned, "+" + std::to_string(ride.coinsEarned));
    show(bestTime, ride.best ? formatRaceTime(*ride.best) : "-");
    if (GameObject* mark = newBest.get()) mark->setActive(ride.newBest);

    // Behind the panel time all but stops, so the count runs on real time.
    counted_ += runtime().unscaledDeltaTime();
    // A countSeconds of 0 or less shows the final balance at once and avoids the division.
    const float part = countSeconds > 0 ? std::min(1.0f, counted_ / countSeconds) : 1.0f;
    // Climbs from the balance before the ride to the one after it: with a balance of 700, 200
    // earned and half of countSeconds gone, 700 - 200 + 100 shows 600. At part 1 it lands exactly
    // on the balance.
    const int shown =
        ride.balance - ride.coinsEarned + static_cast<int>(std::lround(ride.coinsEarned * part));
    show(balance, std::to_string(shown));
    soundCount(ride.balance - ride.coinsEarned, shown, ride.balance);
}

// tickedAt_ begins at from, so frames before the first counted coin are silent. landed_ keeps
// countDone to one play per showing; a ride that earned nothing meets the target in its first
// frame and plays it at once.
void RaceResults::soundCount(int from, int shown, int target) {
    if (!started_) {
        started_ = true;
        tickedAt_ = from;
    }
    if (shown == target) {
        if (!landed_) playCountSound(countDone, "countDone");
        landed_ = true;
        return;
    }
    // A tick for the coins gone by since the last one, never closer than tickEvery: a count of hundreds
    // in a second and a half stays a patter, not a buzz.
    if (shown == tickedAt_ || (lastTick_ >= 0 && counted_ - lastTick_ < tickEvery)) return;
    playCountSound(countTick, "countTick");
    tickedAt_ = shown;
    lastTick_ = counted_;
}

// field is both the name in the warning and the key that limits it to one line, so a run of ticks
// does not repeat it.
void RaceResults::playCountSound(const AudioClipRef& clip, const char* field) {
    if (clip.empty()) return;
    PrefsService* prefs = runtime().service<PrefsService>();
    if (!prefs || prefs->store().getString(keys::kSoundStatus) != keys::kOn) return;
    const auto& slider = gameHooks().soundVolume;
    const float volume = slider ? slider() : 1.0f;
    // Negated so that a NaN volume is refused along with 0 and less.
    if (!(volume > 0)) return;
    auto* source = gameObject().getComponent<AudioSource>();
    if (!source) {
        if (refs_.once(field))
            log::warningf(
                "{}: RaceResults.{} has no AudioSource on its object to play on; the count is silent",
                gameObject().path(), field);
        return;
    }
    source->playOneShot(clip, std::min(volume, 1.0f));
}

} // namespace tg::game
