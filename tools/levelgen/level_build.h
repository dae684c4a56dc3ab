#pragma once
// What the parts of a level's scene are built from while the generator works on it.
#include "game/track/terrain.h"
#include "tools/levelgen/course.h"
#include "tools/levelgen/level_features.h"
#include "tools/levelgen/parts.h"

#include <string>
#include <vector>

namespace tg::levelgen {

inline const char* kBike = "Player Bike";
inline const char* kDestination = "Destination";

struct ExtraRoad {
    std::string name; // its object, for the terrain's list
    game::RoadCurve curve;
    float width;
};

struct LevelBuild {
    const LevelSpec& level;
    const LevelFeatures& features;
    Course course;
    Dice dice;
    Slots slots;
    std::vector<ExtraRoad> extraRoads;  // crossing roads and railway beds, flattened like the road
    std::vector<game::TerrainDip> dips; // hollows beside bends
    std::vector<std::string> opponents; // object names, in the race position's order
    std::string enemy;                  // the opponent the level controller catches up
    float enemySpeed = 0;
    bool traffic = false; // "Traffic" groups present (level2)
    float trafficSpeed = 0;
    std::vector<float> jumpApexes;        // distances of the top of each jump's flight
    float tunnelFrom = -1, tunnelTo = -1; // the stretch of the tunnel with its own camera, if any

    LevelBuild(const LevelSpec& s)
        : level(s), features(levelFeatures(s.number)), course(makeCourse(s)),
          dice(static_cast<uint64_t>(s.seed()) + 7) {}

    float width() const { return level.width; }
    float halfWidth() const { return level.width / 2; }
    // The ground the terrain component will make, for placing things on it.
    game::TerrainSettings terrainSettings() const;
    Vec3 terrainOrigin() const;
    game::TerrainField terrainField() const;
    // The fuel countdown's seconds, for a level that has one.
    float fuelSeconds() const;
};

// The groups of objects each part of the generator adds, in scene order.
J trackItems(LevelBuild& build); // checkpoints, lap lines, ramps, boosters, coins, hollows
J crossings(LevelBuild& build);  // level2's traffic and train, level3's trains, the later levels' crossings
// A level's own features (level_features.h), as lists of top-level objects.
J featuresBeforeTrack(LevelBuild& build); // the tunnel and the first-arrival arch take their stretch first
J featuresAfterTrack(LevelBuild& build);  // rings over the jumps, accident notices, floodlights
// The canvas widgets they show: the fuel countdown, the opening count, the accident notice.
void addFeatureWidgets(J& canvas, const LevelBuild& build);

} // namespace tg::levelgen
