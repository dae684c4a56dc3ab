#pragma once
// Registers the classes that build a level's ground from its scene file (RoadSpline, Terrain, Scenery), with
// the render and physics classes they fill in; later calls do nothing.
namespace tg::game {
void registerRoadClasses();
} // namespace tg::game
