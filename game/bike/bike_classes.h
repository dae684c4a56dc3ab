#pragma once
// The bike's component classes for scene files and calls by name, and the bike's side of the level seams.
namespace tg::game {

// Adds BikeControl, BikeCamera, BikeSwitch, RearLookAt, BikeTouchControls, Skidmarks, WheelSkidmarks and
// PoliceLights to the class registry (once; later calls do nothing).
void registerBikeClasses();

} // namespace tg::game
