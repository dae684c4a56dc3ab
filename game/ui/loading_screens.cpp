/*
 * These components advance progress by frame time, show it, and move on to another scene. The two
 * bars that lead to a scene latch a flag when full, so later frames don't ask for the scene again.
 * The deferred loader works differently: a scene event starts it, and a timed call then loads the
 * index the menu left behind.
 */
#include "game/ui/loading_screens.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/hooks.h"
#include "game/ui/menu_handler.h"

#include <cmath>
#include <fmt/format.h>

namespace tg::game {

namespace {
constexpr int kMenuIndex = 1;
constexpr float kAdMark = 0.7f;
constexpr float kLevelLoadDelay = 5.0f;
} // namespace

const ClassDesc& LoadingBar::describe() {
    using L = LoadingBar;
    static const ClassDesc d = ClassBuilder<L>("LoadingBar")
                                   .field("loadingTime", &L::loadingTime)
                                   .field("loadingBar", &L::loadingBar)
                                   .field("percent", &L::percent)
                                   .field("ads1", &L::ads1)
                                   .build();
    return d;
}

void LoadingBar::start() {
    fill_ = 0;
    if (UiImage* bar = refs_.get(*this, loadingBar)) bar->setFillAmount(0);
}

void LoadingBar::update() {
    // With loadingTime 3, a frame of 0.02 s adds about 0.0067. The clamp makes the last value
    // exactly 1.0f, which the equality test below relies on.
    if (loadingTime > 0) fill_ = std::min(fill_ + deltaTime() / loadingTime, 1.0f);
    if (UiImage* bar = refs_.get(*this, loadingBar)) bar->setFillAmount(fill_);
    if (fill_ > kAdMark && !ads1) {
        ads1 = true;
        log::line("Ad1 at inital ");
    }
    if (fill_ == 1.0f && !leaving_) {
        leaving_ = true;
        runtime().loadScene(kMenuIndex);
    }
    // Rounding can show "100%" just before the bar is full: a fill of 0.996 already reads 100.
    if (Text* t = refs_.get(*this, percent))
        t->text = fmt::format("{}%", static_cast<int>(std::lround(fill_ * 100)));
}

const ClassDesc& LoadingSplash::describe() {
    using L = LoadingSplash;
    static const ClassDesc d = ClassBuilder<L>("LoadingSplash")
                                   .field("loadingbar", &L::loadingbar)
                                   .field("textindicator", &L::textindicator)
                                   .field("currentamount", &L::currentamount)
                                   .field("speed", &L::speed)
                                   .build();
    return d;
}

// The test comes before the step, so the frame that crosses 100 still returns false. At speed 25
// and 0.02 s a frame, 99.8 becomes 100.3 and shows "100%"; the next call returns true and shows
// "DONE!".
bool LoadingSplash::count() {
    bool done = currentamount >= 100;
    if (!done) currentamount += speed * deltaTime();
    if (GameObject* o = textindicator.get()) {
        if (auto* t = o->getComponent<Text>())
            t->text =
                done ? std::string("DONE!") : fmt::format("{}%", static_cast<int>(std::trunc(currentamount)));
        else
            refs_.missing(*this, textindicator, "its Text");
    } else {
        refs_.missing(*this, textindicator);
    }
    if (GameObject* o = loadingbar.get()) {
        if (auto* image = o->getComponent<UiImage>())
            image->setFillAmount(currentamount / 100);
        else
            refs_.missing(*this, loadingbar, "its Image");
    } else {
        refs_.missing(*this, loadingbar);
    }
    return done;
}

void LoadingSplash::update() {
    // count() stands first so that the text and bar are still refreshed after the next scene has
    // been asked for.
    if (!count() || leaving_) return;
    leaving_ = true;
    if (gameHooks().showSplashInterstitial) gameHooks().showSplashInterstitial(runtime());
    runtime().loadScene(runtime().sceneIndex() + 1);
}

const ClassDesc& LoadingSplash1::describe() {
    static const ClassDesc d =
        ClassBuilder<LoadingSplash1>("LoadingSplash1").base(LoadingSplash::describe()).build();
    return d;
}

void LoadingSplash1::onEnable() {
    if (gameHooks().showLoadingInterstitial) gameHooks().showLoadingInterstitial(runtime());
}

// Dropping the result of count() is what keeps this screen from loading a scene.
void LoadingSplash1::update() {
    count();
}

const ClassDesc& Loading::describe() {
    static const ClassDesc d = ClassBuilder<Loading>("Loading")
                                   .op("start", &Loading::startLoading)
                                   .op("loadscene", &Loading::loadscene)
                                   .build();
    return d;
}

void Loading::startLoading() {
    // The string names the operation listed in describe(), so the two have to be changed together.
    invoke("loadscene", kLevelLoadDelay);
}

// lvl is read when the delay ends, not when it begins, so the latest value counts.
void Loading::loadscene() {
    runtime().loadScene(Menu_Handler::lvl);
}

} // namespace tg::game
