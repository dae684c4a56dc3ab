#pragma once
// The bike's component classes for scene files and calls by name, and the bike's side of the level seams.
namespace tg::game {

// Adds BikeControl, BikeAnimation (and the animation classes), BikeCamera, BikeSwitch, RearLookAt and
// BikeTouchControls to the class registry (once; later calls do nothing).
void registerBikeClasses();

// Fills the level controller's bike seams: bikeShift (BikeShift(true) on BikeCamera::instance) and
// bikeSpeed (BikeControl::speed of the bike on an object). Call once at start-up.
void wireBikeSeams();

} // namespace tg::game
