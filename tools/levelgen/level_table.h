#pragma once
// The twenty levels as a compact table: what each one's course, race and scenery are made of. Difficulty
// rises down the table: longer courses, more and tighter bends, bigger hills, a narrower road, faster
// opponents that catch up harder, and less time to spare.
#include "engine/core/math.h"

#include <string>
#include <vector>

namespace tg::levelgen {

// Sky, light and ground colours, and what grows there.
struct Theme {
    std::string name;
    Color skyTop, skyHorizon, skyBottom;
    Color fog;
    float fogStart, fogEnd; // m
    Color ambient;
    Color sun;
    float sunIntensity;
    Vec3 sunRotation; // pitch, heading, degrees
    Color groundLow, groundHigh, groundRock, verge;
    Color leaf, trunk, rock, wall, roof;
    Color road;
    bool water;         // hollows beside the road hold lakes (else they are gorges)
    float treeDensity;  // trees per hectare near the road
    float buildingRate; // buildings per 100 m of road
};

struct LevelSpec {
    int number = 1;
    const Theme* theme = nullptr;
    float length = 1200; // m from the start line to the finish line
    int bends = 5;
    float minRadius = 160;    // m, the tightest bend
    float hills = 2;          // m, height of the course's rises
    float width = 11;         // m of road
    bool rails = false;       // low walls along both edges (and no hollows to fall into)
    float opponentSpeed = 12; // m/s of the opponent's path mover at the start
    float catchUp = 1.1f;     // how much faster the opponent rides once the player leads
    float timeMargin = 1.4f;  // the time limit over the opponent's time at its starting speed
    int coinLines = 4;
    int boosters = 1;
    int ramps = 1;
    int checkpoints = 3;
    int hollows = 0; // lakes or gorges beside bends, tagged "Failed"

    int seed() const { return 1000 + number * 37; }
    std::string sceneName() const { return "level" + std::to_string(number); }
    // Seconds, rounded to 5.
    float faketimer() const;
    // The catch-up's target for the level controller's `maximum_speed`, and its starting `t`: the path
    // mover's rate is (v − 15) / its starting speed, so v = 15 + rate × speed.
    float maximumSpeed() const { return 15 + catchUp * opponentSpeed; }
    float catchUpStart() const { return 15 + opponentSpeed; }
};

const std::vector<LevelSpec>& levelTable();

} // namespace tg::levelgen
