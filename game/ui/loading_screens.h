#pragma once
// The screens between scenes: the splash's loading bars (LoadingBar, LoadingSplash), a counter that only
// counts (LoadingSplash1), and a deferred loader of the level chosen in the menu (Loading).
#include "engine/core/class_desc.h"
#include "engine/core/object.h"
#include "engine/ui/ui_components.h"
#include "game/ui/scene_refs.h"

namespace tg::game {

// Fills `loadingBar` from empty to full in `loadingTime` seconds, shows the fill as a whole percentage and
// loads the menu (build index 1) on the frame the bar is full. Past 70 % it logs "Ad1 at inital " once.
class LoadingBar : public Component {
public:
    float loadingTime = 3; // seconds from empty to full; 0 (or less) leaves the bar standing
    Ref<UiImage> loadingBar;
    Ref<Text> percent;
    bool ads1 = false; // set once the 70 % mark has been passed

    void start() override;
    void update() override;
    static const ClassDesc& describe();

private:
    float fill_ = 0;       // what the bar shows, 0 … 1, kept here so a missing bar still moves on
    bool leaving_ = false; // the menu is asked for once
    SceneRefs refs_;
};

// Counts `currentamount` up to 100 at `speed` a second, showing it on `textindicator` as "N%" and on the
// image of `loadingbar`; at 100 it shows "DONE!", asks for the splash interstitial and loads the next
// scene of the build list.
class LoadingSplash : public Component {
public:
    ObjectRef loadingbar;    // carries the bar's Image (filled currentamount / 100)
    ObjectRef textindicator; // carries the counter's Text
    float currentamount = 0; // 0 … 100
    float speed = 25;        // units per second; 0 leaves the bar standing

    void update() override;
    static const ClassDesc& describe();

protected:
    // One frame of counting; true once the count has reached 100 (the text then reads "DONE!").
    bool count();
    SceneRefs refs_;

private:
    bool leaving_ = false; // the next scene is asked for once
};

// Counts like LoadingSplash and stays on "DONE!"; asks for an interstitial each time it is enabled.
class LoadingSplash1 : public LoadingSplash {
public:
    void onEnable() override;
    void update() override;
    static const ClassDesc& describe();
};

// Loads the level the menu started (Menu_Handler::lvl) 5 s of game time after its "start" operation is
// called by a scene event. Not run by itself: the operation is not the start hook.
class Loading : public Component {
public:
    // The "start" operation.
    void startLoading();
    void loadscene();
    static const ClassDesc& describe();
};

} // namespace tg::game
