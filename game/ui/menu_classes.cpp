/*
 * Hands the class description of each menu, garage and screen component to the global registry,
 * one call per class; a new component of this kind needs its header included and its describe()
 * added here.
 */
#include "game/ui/menu_classes.h"

#include "game/ui/bike_garage.h"
#include "game/ui/end_screens.h"
#include "game/ui/level_marks.h"
#include "game/ui/loading_screens.h"
#include "game/ui/menu_handler.h"
#include "game/ui/on_screen_controls.h"

namespace tg::game {

void registerMenuClasses() {
    auto& r = ClassRegistry::global();
    r.add(Menu_Handler::describe());
    r.add(BikeSelection::describe());
    r.add(BikeSel::describe());
    r.add(GUIManager::describe());
    r.add(ObjectRotate::describe());
    r.add(LookAtBike::describe());
    r.add(LoadingBar::describe());
    r.add(LoadingSplash::describe());
    r.add(LoadingSplash1::describe());
    r.add(Loading::describe());
    r.add(GameOverScript::describe());
    r.add(TakeScreenshot::describe());
    r.add(OnScreenControls::describe());
    r.add(LevelMarks::describe());
}

} // namespace tg::game
