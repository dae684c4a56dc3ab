#pragma once
// Registers the track component classes (PathManager, hoMove, and the animation player they use) with the
// class registry; later calls do nothing.
namespace tg::game {
void registerTrackClasses();
} // namespace tg::game
