#pragma once
// What makes each level play differently from its neighbours, beyond its course: more opponents, crossings,
// a countdown to failure, notices before dangerous bends, ring jumps, a dark tunnel, floodlights, a
// first-arrival arch. The generator builds them, docs/levels.md lists them and the content check verifies
// that each level's scene still holds them.
#include <string>
#include <vector>

namespace tg::levelgen {

struct LevelFeatures {
    int opponents = 1;         // riders on the race line; more than one start ahead of the bike
    int railways = 0;          // trains across the course (level 3 keeps its own two)
    int trafficRoads = 0;      // cross roads with cars driving across the course, unheld
    bool countdown = false;    // a fuel countdown that shows the failure panel when it runs out
    bool accidents = false;    // accident notices before the sharpest bends, with a wreck at each
    bool ringJumps = false;    // a spinning ring over every jump ramp
    bool tunnel = false;       // a tunnel whose light switches put the sun out and back on
    bool floodlights = false;  // start-line floodlights that brighten as the race gets going
    bool firstArrival = false; // a golden arch the player must reach before any other body
};

// Level 1 … 20; the first six keep what their own rules give them (listed by featureNames only).
const LevelFeatures& levelFeatures(int level);

// The features of a level in words, for the levels table.
std::vector<std::string> featureNames(int level);

} // namespace tg::levelgen
