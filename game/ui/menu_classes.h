#pragma once
namespace tg::game {
// Adds the menu, garage and screen components (Menu_Handler, BikeSelection, BikeSel, GUIManager,
// ObjectRotate, LookAtBike, LoadingBar, LoadingSplash, LoadingSplash1, Loading, GameOverScript,
// TakeScreenshot, OnScreenControls) to the class registry; a second call adds nothing.
void registerMenuClasses();
} // namespace tg::game
