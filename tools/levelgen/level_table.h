#pragma once
// The twenty levels as a compact table: what each one's course, race and scenery are made of. Difficulty
// rises down the table: longer courses, more and tighter bends, bigger hills, a narrower road, opponents
// nearer a good ride's pace that catch up harder, and less time to spare.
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
    float minRadius = 160; // m, the tightest bend
    float hills = 2;       // m, height of the course's rises
    float width = 11;      // m of road
    bool rails = false;    // low walls along both edges (and no hollows to fall into)
    // The race, from the pace of a good ride: the autopilot's average from the level's start to its finish
    // line, measured with twistgrip-race-report. The opponent and the clock are set from it.
    float par = 30;       // m/s
    float lead = 0.3f;    // a good ride beats the best opponent by this fraction of its own time
    float catchUp = 1.1f; // how much faster the opponent rides once the player leads
    float spare = 0.6f;   // the clock over a good ride's time
    int coinLines = 4;
    int boosters = 1;
    int ramps = 1;
    int checkpoints = 3;
    int hollows = 0; // lakes or gorges beside bends, tagged "Failed"

    int seed() const { return 1000 + number * 37; }
    std::string sceneName() const { return "level" + std::to_string(number); }
    // Seconds from the level's start to the finish line for a good ride.
    float parTime() const { return length / par; }
    // When the best opponent should cross the finish line, s.
    float opponentTime() const { return parTime() * (1 + lead); }
    // When a good ride is assumed to take the lead (and the catch-up begins), s.
    float leadTime() const { return 0.2f * parTime(); }
    // The opponent's path-mover speed at the start, m/s, so that it reaches the finish at opponentTime().
    float opponentSpeed() const;
    // The time limit: a good ride's time with the spare, and never less than 10 s past the opponent, so a
    // rider who is beaten loses the race before the clock. Seconds, rounded up to 5.
    float faketimer() const;
    // The level controller's catch-up for an opponent that starts at `speed`: the path mover's rate is
    // (v − 15) / its starting speed, so v = 15 + rate × speed. It starts at rate 1 and eases to catchUp.
    float maximumSpeed(float speed) const { return 15 + catchUp * speed; }
    static float catchUpStart(float speed) { return 15 + speed; }
    // How fast the catch-up eases (the controller's lerp factor per second), 1/s.
    static constexpr float kCatchUpRate = 0.15f;
};

const std::vector<LevelSpec>& levelTable();

} // namespace tg::levelgen
