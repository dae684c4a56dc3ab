/*
 * Each time the component is enabled it reads the save store and rewrites the level ticks and best
 * times, keeping no copy of its own. Without a store it returns early and the marks stay as they
 * are.
 */
#include "game/ui/level_marks.h"

#include "engine/prefs/prefs_store.h"
#include "game/progress/progress.h"

namespace tg::game {

const ClassDesc& LevelMarks::describe() {
    static const ClassDesc d = ClassBuilder<LevelMarks>("LevelMarks")
                                   .field("doneMarks", &LevelMarks::doneMarks)
                                   .field("bestTimes", &LevelMarks::bestTimes)
                                   .op("refresh", &LevelMarks::refresh)
                                   .build();
    return d;
}

void LevelMarks::onEnable() {
    refresh();
}

void LevelMarks::refresh() {
    PrefsStore* store = refs_.store(*this);
    if (!store) return;
    for (size_t i = 0; i < doneMarks.size(); ++i) {
        // Lists count from 0 and levels from 1, so doneMarks[0] reads the status of level 1.
        const int level = static_cast<int>(i) + 1;
        refs_.setShown(*this, doneMarks[i], store->getString(keys::levelStatus(level)) == keys::kUnlock);
    }
    for (size_t i = 0; i < bestTimes.size(); ++i) {
        Text* text = refs_.get(*this, bestTimes[i]);
        if (!text) continue;
        const std::optional<float> best = bestTime(*store, static_cast<int>(i) + 1);
        // Writing an empty text also clears a time left from an earlier refresh.
        text->text = best ? formatRaceTime(*best) : "";
    }
}

} // namespace tg::game
