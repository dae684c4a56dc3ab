#pragma once
// Camera moments along a level: slow motion over a jump, tunnels with their own camera.
#include "tools/levelgen/level_build.h"

#include <string>

namespace tg::levelgen {

// The slow-motion zone over the flight from a ramp's lip, with the camera that shows it; groupPath is the
// path of the object the group goes under.
J jumpCameraZone(const LevelBuild& b, float lip, int number, const std::string& groupPath);

bool levelHasTunnel(int level);
// The level's tunnel on a straight, with its slow-motion zone and camera; an empty group for the others.
J tunnels(LevelBuild& b);

} // namespace tg::levelgen
