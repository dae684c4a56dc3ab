#pragma once
// Registers the track component classes (PathManager, hoMove and the animation player they use, the traffic
// signal, the hazards and pickups) with the class registry; later calls do nothing.
namespace tg::game {
void registerTrackClasses();
} // namespace tg::game
