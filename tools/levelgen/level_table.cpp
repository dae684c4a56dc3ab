/*
 * Turns a compact table of level rows into the LevelSpec list the generator works from, and
 * supplies the look and the timing that go with each row. Themes are built once and found by name;
 * each LevelSpec then points at its theme instead of copying it. The rows are numbered in the
 * order they stand, so their order is the order of the levels. The opponent's speed and the race
 * timer are not stored but worked out on request from a spec's own fields, which keeps them in
 * step when a row is retuned.
 */
#include "tools/levelgen/level_table.h"

#include <algorithm>
#include <cmath>

namespace tg::levelgen {

namespace {

// Table colours give three channels from 0 to 1; the fourth component is fixed at 1.
Color rgb(float r, float g, float b) {
    return {r, g, b, 1};
}

// Builds the list on the first call and keeps it for the rest of the program. The vector is const
// once filled, so its elements never move and the addresses that levelTable stores stay valid.
// Returning a copy, or adding themes later, would break those pointers.
const Theme& theme(const std::string& name) {
    static const std::vector<Theme> themes = [] {
        std::vector<Theme> t;
        Theme meadow{"meadow",
                     rgb(0.25f, 0.5f, 0.9f),
                     rgb(0.78f, 0.87f, 0.96f),
                     rgb(0.4f, 0.42f, 0.38f),
                     rgb(0.78f, 0.86f, 0.95f),
                     180,
                     650,
                     rgb(0.38f, 0.4f, 0.45f),
                     rgb(1, 0.96f, 0.88f),
                     1.15f,
                     {50, 30, 0},
                     rgb(0.32f, 0.55f, 0.24f),
                     rgb(0.5f, 0.62f, 0.32f),
                     rgb(0.5f, 0.48f, 0.44f),
                     rgb(0.52f, 0.45f, 0.32f),
                     rgb(0.2f, 0.48f, 0.2f),
                     rgb(0.4f, 0.28f, 0.18f),
                     rgb(0.5f, 0.5f, 0.48f),
                     rgb(0.86f, 0.8f, 0.7f),
                     rgb(0.6f, 0.25f, 0.2f),
                     rgb(0.23f, 0.23f, 0.25f),
                     true,
                     3.0f,
                     0.4f};
        t.push_back(meadow);

        // A variant starts as a copy and overrides only what differs, so a later change to meadow
        // also reaches town, speedway, autumn and lakes. The name has to be replaced as well: the
        // search stops at the first match, and a copy still called "meadow" would never be found.
        Theme town = meadow;
        town.name = "town";
        town.fog = rgb(0.8f, 0.82f, 0.85f);
        town.skyHorizon = rgb(0.8f, 0.84f, 0.9f);
        town.treeDensity = 1.5f;
        // Buildings per 100 units of road, as the scenery step uses it: 2.5 along a road of 1350
        // gives 33 after truncation, and the count is capped at 60 there.
        town.buildingRate = 2.5f;
        t.push_back(town);

        Theme speedway = meadow;
        speedway.name = "speedway";
        speedway.treeDensity = 1.0f;
        speedway.buildingRate = 0.8f;
        speedway.road = rgb(0.2f, 0.2f, 0.22f);
        t.push_back(speedway);

        Theme autumn = meadow;
        autumn.name = "autumn";
        autumn.skyHorizon = rgb(0.9f, 0.82f, 0.7f);
        autumn.fog = rgb(0.85f, 0.78f, 0.68f);
        autumn.fogStart = 150;
        // The scene's cameras set their far plane to fogEnd + 200, so this also brings the view
        // limit to 800.
        autumn.fogEnd = 600;
        autumn.groundLow = rgb(0.55f, 0.5f, 0.25f);
        autumn.groundHigh = rgb(0.62f, 0.45f, 0.22f);
        autumn.leaf = rgb(0.8f, 0.45f, 0.15f);
        // Trees per hectare of a band reaching 140 to each side of the road. A road of 3000 covers
        // 84 hectares, so 4.5 asks for 378 trees, below the scenery step's cap of 700.
        autumn.treeDensity = 4.5f;
        t.push_back(autumn);

        Theme desert{"desert",
                     rgb(0.3f, 0.55f, 0.85f),
                     rgb(0.95f, 0.85f, 0.7f),
                     rgb(0.6f, 0.5f, 0.35f),
                     rgb(0.93f, 0.83f, 0.68f),
                     200,
                     700,
                     rgb(0.45f, 0.4f, 0.36f),
                     rgb(1, 0.92f, 0.78f),
                     1.3f,
                     {60, -40, 0},
                     rgb(0.82f, 0.68f, 0.45f),
                     rgb(0.72f, 0.5f, 0.32f),
                     rgb(0.62f, 0.42f, 0.3f),
                     rgb(0.75f, 0.62f, 0.42f),
                     rgb(0.45f, 0.5f, 0.25f),
                     rgb(0.45f, 0.35f, 0.22f),
                     rgb(0.62f, 0.45f, 0.32f),
                     rgb(0.9f, 0.82f, 0.66f),
                     rgb(0.7f, 0.45f, 0.3f),
                     rgb(0.3f, 0.28f, 0.27f),
                     false,
                     0.5f,
                     0.3f};
        t.push_back(desert);

        Theme canyon = desert;
        canyon.name = "canyon";
        canyon.groundRock = rgb(0.55f, 0.3f, 0.2f);
        // So sparse that the rock count no longer follows the trees: a road of 2100 gets 17 trees,
        // a third of that is 5, and the scenery step raises the rocks to its minimum of 20.
        canyon.treeDensity = 0.3f;
        t.push_back(canyon);

        Theme sunset{"sunset",
                     rgb(0.2f, 0.25f, 0.5f),
                     rgb(1, 0.6f, 0.35f),
                     rgb(0.3f, 0.22f, 0.2f),
                     rgb(0.95f, 0.62f, 0.42f),
                     150,
                     550,
                     rgb(0.42f, 0.32f, 0.32f),
                     rgb(1, 0.7f, 0.45f),
                     1.0f,
                     {12, 60, 0},
                     rgb(0.35f, 0.45f, 0.22f),
                     rgb(0.5f, 0.45f, 0.3f),
                     rgb(0.45f, 0.38f, 0.35f),
                     rgb(0.5f, 0.4f, 0.3f),
                     rgb(0.25f, 0.4f, 0.18f),
                     rgb(0.35f, 0.25f, 0.17f),
                     rgb(0.45f, 0.42f, 0.4f),
                     rgb(0.85f, 0.72f, 0.6f),
                     rgb(0.5f, 0.22f, 0.18f),
                     rgb(0.22f, 0.21f, 0.23f),
                     true,
                     2.5f,
                     0.4f};
        t.push_back(sunset);

        Theme lakes = meadow;
        lakes.name = "lakes";
        lakes.treeDensity = 3.5f;
        t.push_back(lakes);

        Theme snow{"snow",
                   rgb(0.45f, 0.6f, 0.85f),
                   rgb(0.88f, 0.92f, 0.97f),
                   rgb(0.8f, 0.82f, 0.86f),
                   rgb(0.88f, 0.9f, 0.95f),
                   120,
                   500,
                   rgb(0.5f, 0.52f, 0.58f),
                   rgb(1, 0.98f, 0.95f),
                   1.0f,
                   {35, 20, 0},
                   rgb(0.9f, 0.92f, 0.95f),
                   rgb(0.97f, 0.98f, 1),
                   rgb(0.45f, 0.45f, 0.5f),
                   rgb(0.7f, 0.7f, 0.72f),
                   rgb(0.15f, 0.32f, 0.22f),
                   rgb(0.3f, 0.22f, 0.16f),
                   rgb(0.55f, 0.56f, 0.6f),
                   rgb(0.75f, 0.55f, 0.4f),
                   rgb(0.3f, 0.3f, 0.35f),
                   rgb(0.25f, 0.25f, 0.28f),
                   false,
                   3.0f,
                   0.3f};
        t.push_back(snow);

        // Copied from snow, so its colours follow any change made there; only the name and the two
        // fog distances are its own.
        Theme alpine = snow;
        alpine.name = "alpine";
        alpine.fogStart = 160;
        alpine.fogEnd = 600;
        t.push_back(alpine);

        Theme storm{"storm",
                    rgb(0.35f, 0.38f, 0.42f),
                    rgb(0.6f, 0.62f, 0.65f),
                    rgb(0.3f, 0.3f, 0.3f),
                    rgb(0.55f, 0.57f, 0.6f),
                    60,
                    320,
                    rgb(0.45f, 0.46f, 0.5f),
                    rgb(0.85f, 0.88f, 0.95f),
                    0.7f,
                    {55, 10, 0},
                    rgb(0.28f, 0.42f, 0.25f),
                    rgb(0.38f, 0.45f, 0.32f),
                    rgb(0.42f, 0.42f, 0.42f),
                    rgb(0.4f, 0.36f, 0.3f),
                    rgb(0.18f, 0.36f, 0.2f),
                    rgb(0.32f, 0.24f, 0.18f),
                    rgb(0.45f, 0.45f, 0.45f),
                    rgb(0.7f, 0.7f, 0.68f),
                    rgb(0.35f, 0.3f, 0.3f),
                    rgb(0.2f, 0.2f, 0.22f),
                    true,
                    3.0f,
                    0.3f};
        t.push_back(storm);

        Theme dusk{"dusk",
                   rgb(0.04f, 0.06f, 0.18f),
                   rgb(0.25f, 0.22f, 0.4f),
                   rgb(0.08f, 0.08f, 0.1f),
                   rgb(0.18f, 0.18f, 0.3f),
                   80,
                   420,
                   rgb(0.2f, 0.22f, 0.32f),
                   rgb(0.6f, 0.65f, 0.9f),
                   0.6f,
                   {40, -30, 0},
                   rgb(0.18f, 0.3f, 0.2f),
                   rgb(0.25f, 0.32f, 0.25f),
                   rgb(0.3f, 0.3f, 0.32f),
                   rgb(0.3f, 0.27f, 0.22f),
                   rgb(0.12f, 0.25f, 0.15f),
                   rgb(0.25f, 0.18f, 0.12f),
                   rgb(0.35f, 0.35f, 0.38f),
                   rgb(0.9f, 0.8f, 0.5f),
                   rgb(0.25f, 0.2f, 0.25f),
                   rgb(0.16f, 0.16f, 0.18f),
                   true,
                   3.0f,
                   0.5f};
        t.push_back(dusk);

        Theme volcanic{"volcanic",
                       rgb(0.25f, 0.12f, 0.1f),
                       rgb(0.7f, 0.35f, 0.2f),
                       rgb(0.15f, 0.1f, 0.08f),
                       rgb(0.45f, 0.25f, 0.18f),
                       100,
                       450,
                       rgb(0.4f, 0.28f, 0.25f),
                       rgb(1, 0.6f, 0.4f),
                       1.0f,
                       {30, 45, 0},
                       rgb(0.22f, 0.2f, 0.2f),
                       rgb(0.32f, 0.28f, 0.26f),
                       rgb(0.15f, 0.14f, 0.14f),
                       rgb(0.35f, 0.3f, 0.28f),
                       rgb(0.3f, 0.3f, 0.2f),
                       rgb(0.2f, 0.15f, 0.12f),
                       rgb(0.2f, 0.18f, 0.18f),
                       rgb(0.4f, 0.35f, 0.32f),
                       rgb(0.3f, 0.1f, 0.08f),
                       rgb(0.15f, 0.14f, 0.15f),
                       false,
                       0.6f,
                       0.2f};
        t.push_back(volcanic);
        return t;
    }();
    for (const auto& t : themes)
        if (t.name == name) return t;
    // An unknown name is not reported: it gets the first theme, meadow. Meadow therefore has to
    // stay at the front of the list, and a misspelt theme in a row shows up only as the wrong
    // scenery.
    return themes.front();
}

// One line of the table below, filled by position, so the field order here and the column order
// there have to change together. A new column also needs its own assignment in levelTable, or its
// value never reaches the spec.
struct Row {
    const char* theme;
    float length;
    int bends;
    // The width also spreads the riders, whose lanes are fractions of it: a lone opponent rides at
    // a quarter of the width from the centre, 2 on a road 8 wide.
    float minRadius, hills, width;
    bool rails;
    // par is a speed, while lead and spare are fractions and catchUp is a factor on the opponent's
    // speed. In level 5 the riders take their speeds straight from par, so changing 29.0 there
    // moves the whole pack, from 22.04 for the slowest to 29.58 for the fastest.
    float par, lead, catchUp, spare;
    // In the table below, every row that has rails has 0 hollows.
    int coinLines, boosters, ramps, checkpoints, hollows;
};

// clang-format off
// par: the autopilot's measured pace from start to finish (tools/race_report); level 5, won by overtaking
// before the finish, takes its neighbours' pace.
const Row kRows[] = {
//   theme       length bends minR   hills  width  rails  par    lead   catch  spare  coins boost ramps cps hollows
    {"meadow",    1200,   5,   160,   2.0f,  11.0f, false,  33.4f, 0.32f, 1.10f, 0.60f, 4,   1,    1,   3,  0},
    {"town",      1350,   6,   150,   2.5f,  10.5f, false,  33.9f, 0.31f, 1.11f, 0.58f, 4,   1,    1,   3,  0},
    {"meadow",    1500,   7,   140,   3.0f,  10.5f, false,  31.3f, 0.29f, 1.12f, 0.56f, 5,   2,    1,   3,  0},
    {"speedway",  1650,   8,   130,   3.0f,  12.0f, true,   33.3f, 0.28f, 1.13f, 0.53f, 5,   2,    1,   3,  0},
    {"autumn",    1800,   8,   125,   4.0f,  11.0f, false,  29.0f, 0.27f, 1.14f, 0.51f, 5,   2,    2,   4,  1},
    {"desert",    1950,   9,   115,   4.5f,  10.0f, false,  31.8f, 0.25f, 1.15f, 0.49f, 6,   2,    2,   4,  1},
    {"canyon",    2100,  10,   110,   5.0f,   9.5f, true,   32.3f, 0.24f, 1.16f, 0.47f, 6,   2,    2,   4,  0},
    {"sunset",    2250,  11,   100,   6.0f,   9.5f, false,  32.1f, 0.23f, 1.17f, 0.45f, 6,   3,    2,   4,  1},
    {"lakes",     2400,  12,    95,   6.5f,   9.5f, false,  31.7f, 0.21f, 1.18f, 0.42f, 7,   3,    2,   5,  2},
    {"sunset",    2550,  12,    90,   7.0f,   9.0f, false,  30.6f, 0.20f, 1.19f, 0.40f, 7,   3,    3,   5,  2},
    {"snow",      2700,  13,    85,   8.0f,   9.0f, false,  29.0f, 0.19f, 1.21f, 0.38f, 7,   3,    3,   5,  2},
    {"town",      2850,  14,    80,   9.0f,   8.5f, true,   30.0f, 0.18f, 1.22f, 0.36f, 8,   3,    3,   5,  0},
    {"autumn",    3000,  15,    75,   9.0f,   8.5f, false,  29.0f, 0.16f, 1.23f, 0.33f, 8,   4,    3,   6,  2},
    {"storm",     3150,  16,    70,  10.0f,   8.5f, false,  29.1f, 0.15f, 1.24f, 0.31f, 8,   4,    3,   6,  3},
    {"dusk",      3300,  17,    65,  10.5f,   8.5f, false,  28.7f, 0.14f, 1.25f, 0.29f, 9,   4,    4,   6,  3},
    {"desert",    3450,  18,    60,  11.0f,   8.0f, false,  27.8f, 0.12f, 1.26f, 0.27f, 9,   4,    4,   6,  3},
    {"snow",      3600,  19,    56,  12.0f,   8.0f, false,  26.9f, 0.11f, 1.27f, 0.25f, 9,   4,    4,   7,  3},
    {"storm",     3750,  20,    52,  12.5f,   8.0f, false,  26.7f, 0.10f, 1.28f, 0.22f, 10,   5,    4,   7,  4},
    {"volcanic",  3900,  22,    48,  13.0f,   8.0f, false,  25.2f, 0.08f, 1.29f, 0.20f, 10,   5,    5,   7,  4},
    {"alpine",    4000,  24,    45,  14.0f,   8.0f, true,   24.4f, 0.07f, 1.30f, 0.18f, 10,   5,    5,   7,  0},
};
// clang-format on

} // namespace

// The opponent rides at its starting speed s until the player leads at t_L, then the catch-up eases its
// speed towards catchUp × s with a time constant of 1 / kCatchUpRate, losing (catchUp − 1) × s / kCatchUpRate
// of road against a sudden change. Its road by the time T is so
//   s·t_L + catchUp·s·(T − t_L) − (catchUp − 1)·s / kCatchUpRate = length,
// solved for s with T = opponentTime(). A rider who never leads meets the opponent at s all the way.
float LevelSpec::opponentSpeed() const {
    // Collecting the terms in s gives the divisor k·t − (k − 1)·(leadTime + 1 / kCatchUpRate),
    // which has to stay above zero. Say k = 1.10, t = 40 and the bracket is 12: the divisor is 44
    // − 1.2 = 42.8, and a length of 1200 gives a speed of about 28.0 instead of the 30 of a steady
    // ride. With k = 1 the second term vanishes and the speed is simply length / t.
    float k = catchUp, t = opponentTime();
    return length / (k * t - (k - 1) * (leadTime() + 1 / kCatchUpRate));
}

float LevelSpec::faketimer() const {
    // The larger value wins, so a small spare cannot bring the timer below the opponent's time
    // plus ten seconds. Say parTime() is 36, spare 0.60 and opponentTime() 40: the choice is
    // between 57.6 and 50, and 57.6 is taken.
    float seconds = std::max(parTime() * (1 + spare), opponentTime() + 10);
    // Rounds up to a multiple of five, never down, so neither lower limit is undercut: 57.6
    // becomes 60, and an exact 55 stays 55.
    return std::ceil(seconds / 5) * 5;
}

const std::vector<LevelSpec>& levelTable() {
    // Filled on the first call and shared by every caller after that. Filling it calls theme(), so
    // the theme list is finished before this one and, as statics are destroyed in reverse order,
    // outlives it; the theme pointers hold until the end.
    static const std::vector<LevelSpec> table = [] {
        std::vector<LevelSpec> out;
        int n = 0;
        for (const Row& r : kRows) {
            LevelSpec s;
            // The number comes from the row's place and selects much else: the features in
            // levelFeatures and the special cases in the scene code, such as the knockout race for
            // 5. Putting a new row before the eighth would hand that level's three opponents to a
            // different course.
            s.number = ++n;
            // Only the address is kept, so levels with the same theme share one object, as levels
            // 1 and 3 do with meadow.
            s.theme = &theme(r.theme);
            s.length = r.length;
            s.bends = r.bends;
            s.minRadius = r.minRadius;
            s.hills = r.hills;
            s.width = r.width;
            s.rails = r.rails;
            s.par = r.par;
            s.lead = r.lead;
            s.catchUp = r.catchUp;
            s.spare = r.spare;
            s.coinLines = r.coinLines;
            s.boosters = r.boosters;
            s.ramps = r.ramps;
            s.checkpoints = r.checkpoints;
            s.hollows = r.hollows;
            out.push_back(s);
        }
        return out;
    }();
    return table;
}

} // namespace tg::levelgen
