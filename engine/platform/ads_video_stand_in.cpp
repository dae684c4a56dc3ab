/*
 * Imitates a video ad network on a clock of its own that moves only in tick. show starts a video
 * or fails at once, and tick or a press on the skip control ends it. Either way the result is
 * queued in due_ and its handler runs from tick, not from inside show or press. playing_ holds the
 * single running video, while readyAt_ and refill_ decide when a placement can be shown.
 */
#include "engine/platform/ads_stand_in.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tg {

namespace {
int wholeSecondsLeft(float seconds) {
    // Rounds up so the countdown reaches 0 only when the time is up: 4.2 gives 5, 0.1 gives 1, and
    // a negative rest gives 0.
    return static_cast<int>(std::ceil(std::max(0.0f, seconds)));
}
} // namespace

void StandInVideoNetwork::initialize(std::string_view gameId, bool testMode) {
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    readyAt_ = clock_ + settings_.loadDelaySeconds;
}

bool StandInVideoNetwork::isReady(std::string_view placement) const {
    if (!initialized_ || playing_ || !settings_.videoReady(placement)) return false;
    auto it = refill_.find(placement);
    // A placement shown before waits for its own refill time; one not yet shown waits for the load
    // begun in initialize. With a 2 second delay, a video ended at clock 10 is ready again at 12.
    return clock_ >= (it != refill_.end() ? it->second : readyAt_);
}

std::optional<std::string> StandInVideoNetwork::playing() const {
    if (!playing_) return std::nullopt;
    return playing_->placement;
}

void StandInVideoNetwork::show(std::string_view placement, std::function<void(ShowResult)> onResult) {
    if (!isReady(placement)) {
        due_.emplace_back(std::move(onResult), ShowResult::Failed);
        return;
    }
    ++shows_;
    // A configured failure still uses up the loaded video, so the placement has to load again
    // before the next try.
    if (settings_.videoOutcome == ShowResult::Failed) {
        refill_[std::string(placement)] = clock_ + settings_.loadDelaySeconds;
        due_.emplace_back(std::move(onResult), ShowResult::Failed);
        return;
    }
    playing_ = Playing{std::string(placement), 0, std::move(onResult)};
}

void StandInVideoNetwork::end(ShowResult result) {
    // Needs a running video. The placement and the handler are taken out before reset destroys
    // them.
    refill_[playing_->placement] = clock_ + settings_.loadDelaySeconds;
    due_.emplace_back(std::move(playing_->onResult), result);
    playing_.reset();
}

void StandInVideoNetwork::tick(float realDt) {
    clock_ += realDt;
    if (playing_) {
        playing_->elapsed += realDt;
        // Tested before the full length, so one long step that passes both limits still reports
        // Skipped.
        if (settings_.videoOutcome == ShowResult::Skipped &&
            playing_->elapsed >= settings_.videoSkipAfterSeconds)
            end(ShowResult::Skipped);
        else if (playing_->elapsed >= settings_.videoSeconds)
            end(ShowResult::Finished);
    }
    // A result handler may show the next video; it runs on a list of its own.
    auto due = std::move(due_);
    // A moved-from vector has no promised contents; clearing it ensures that it holds only what
    // the handlers below add, which waits for the next tick.
    due_.clear();
    for (auto& [onResult, result] : due)
        if (onResult) onResult(result);
}

void StandInVideoNetwork::draw(const AdScreen& screen, AdOverlay& out) const {
    if (!playing_) return;
    float elapsed = playing_->elapsed;
    FullScreenAdLook look;
    look.detail = "video: " + playing_->placement;
    look.control = "Skip";
    // The same limit that press checks, so the control looks ready exactly when it works.
    look.controlReady = elapsed >= settings_.videoSkipAfterSeconds;
    look.countdown = fmt::format("Skip in {}", wholeSecondsLeft(settings_.videoSkipAfterSeconds - elapsed));
    look.footer = fmt::format("Video ends in {}", wholeSecondsLeft(settings_.videoSeconds - elapsed));
    // A video of no length counts as complete, which avoids dividing by zero.
    look.progress = settings_.videoSeconds > 0 ? elapsed / settings_.videoSeconds : 1.0f;
    drawFullScreenAd(screen, look, out);
}

bool StandInVideoNetwork::press(const AdScreen& screen, Vec2 point) {
    if (!playing_) return false;
    if (playing_->elapsed >= settings_.videoSkipAfterSeconds && fullScreenControlRect(screen).contains(point))
        end(ShowResult::Skipped);
    // While a video runs every press is taken, even one that misses the control or comes too
    // early.
    return true;
}

} // namespace tg
