/*
 * Two small components run apart from each other. One reads the stored result of the last run
 * once, at start, and picks the panel that goes with it. The other watches a key every frame and
 * asks the renderer to save the screen under a fresh file name.
 */
#include "game/ui/end_screens.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/render_service.h"
#include "game/progress/progress.h"

#include <filesystem>

namespace tg::game {

const ClassDesc& GameOverScript::describe() {
    using G = GameOverScript;
    static const ClassDesc d = ClassBuilder<G>("GameOverScript")
                                   .field("gameOverPanel", &G::gameOverPanel)
                                   .field("levelCompletePanel", &G::levelCompletePanel)
                                   .build();
    return d;
}

void GameOverScript::start() {
    PrefsStore* store = refs_.store(*this);
    if (!store) return;
    int gameOver = store->getInt(keys::kIsGameOver);
    if (gameOver != 0 && gameOver != 1) return;
    refs_.setShown(*this, gameOverPanel, gameOver == 1);
    refs_.setShown(*this, levelCompletePanel, gameOver == 0);
}

const ClassDesc& TakeScreenshot::describe() {
    static const ClassDesc d = ClassBuilder<TakeScreenshot>("TakeScreenshot")
                                   .field("screenshotCount", &TakeScreenshot::screenshotCount)
                                   .build();
    return d;
}

std::string TakeScreenshot::nextName() {
    std::string name;
    std::error_code ec;
    // The number goes up before the test, so a name is tried at least once: from 0, with
    // screenshot1.png and screenshot2.png on disk, it ends on 3. When exists() fails it returns
    // false instead of throwing, which ends the search.
    do {
        ++screenshotCount;
        name = "screenshot" + std::to_string(screenshotCount) + ".png";
    } while (std::filesystem::exists(name, ec));
    return name;
}

void TakeScreenshot::update() {
    auto* input = runtime().service<InputService>();
    if (!input || !input->state().getKeyDown("f9")) return;
    auto* render = runtime().service<RenderService>();
    if (!render) {
        if (refs_.once("(capture)"))
            log::warningf("{}: TakeScreenshot: the runtime has no RenderService, so no screenshot is "
                          "taken (add one where the runtime's services are set up)",
                          gameObject().path());
        return;
    }
    // The name is made only here, so a press without a renderer leaves screenshotCount as it was.
    render->requestScreenshot(nextName());
}

} // namespace tg::game
