/*
 * Holds a fixed table of per-level extras and answers two questions from it: which extras a level
 * has, and how to put them in words. The scene generator takes the flags through levelFeatures,
 * while featureNames reads the same flags and adds fixed phrases for levels 2 to 6, whose special
 * rules the table does not carry. Level numbers start at 1 and the table index at 0, and a number
 * outside the table yields the defaults.
 */
#include "tools/levelgen/level_features.h"

#include <array>

namespace tg::levelgen {

namespace {

// Arguments are passed on by position, so their order has to match the field order of
// LevelFeatures. Two swapped bools would still compile and quietly give a level the wrong feature.
LevelFeatures make(int opponents, int railways, int trafficRoads, bool countdown, bool accidents,
                   bool ringJumps, bool tunnel, bool floodlights, bool firstArrival) {
    return {opponents, railways, trafficRoads, countdown,   accidents,
            ringJumps, tunnel,   floodlights,  firstArrival};
}

// The row's position decides the level: the first row is level 1. Inserting a row moves the
// features of every level after it, and the array size has to agree with the upper bound tested in
// levelFeatures.
const std::array<LevelFeatures, 20>& table() {
    // clang-format off
    static const std::array<LevelFeatures, 20> t = {
        //   opp  rail traffic count  accid  rings  tunnel flood  first
        make(1,   0,   0,      false, false, false, false, false, false), // 1: the first race
        make(1,   0,   0,      false, false, false, false, false, false), // 2: signals, traffic, a train
        make(1,   0,   0,      false, false, false, false, false, false), // 3: two railways
        make(1,   0,   0,      false, false, false, false, false, false), // 4: lap speeds
        make(4,   0,   0,      false, false, false, false, false, false), // 5: the knockout
        make(1,   0,   0,      false, false, false, false, false, false), // 6: laps, the final lap notice
        make(1,   1,   0,      false, false, false, false, false, false), // 7
        make(3,   0,   0,      false, false, false, false, false, false), // 8
        make(1,   0,   0,      true,  false, false, false, false, false), // 9
        make(1,   0,   0,      false, false, true,  false, false, false), // 10
        make(1,   0,   0,      false, true,  false, false, false, false), // 11
        make(1,   0,   0,      false, false, false, true,  false, false), // 12
        make(1,   1,   0,      false, false, false, false, true,  false), // 13
        make(1,   0,   1,      false, false, false, false, false, false), // 14
        make(2,   0,   0,      false, false, false, false, false, true ), // 15
        make(4,   0,   0,      false, false, true,  false, false, false), // 16
        make(1,   0,   0,      true,  true,  false, false, false, false), // 17
        make(1,   2,   0,      false, false, false, true,  false, false), // 18
        make(1,   0,   1,      false, true,  false, false, true,  false), // 19
        make(5,   0,   0,      false, false, true,  true,  false, true ), // 20
    };
    // clang-format on
    return t;
}

} // namespace

const LevelFeatures& levelFeatures(int level) {
    static const LevelFeatures none;
    // Level 20 reads index 19; levels 0 and 21 get the defaults, one opponent and no extras. Both
    // results are statics, so LevelBuild can keep the reference.
    return level >= 1 && level <= 20 ? table()[static_cast<size_t>(level - 1)] : none;
}

// Fixed phrases come first, then those derived from the flags. Level 18 gives "2 train crossings"
// and "dark tunnel"; level 1 gives an empty list.
std::vector<std::string> featureNames(int level) {
    std::vector<std::string> out;
    switch (level) {
    case 2:
        out.emplace_back("three traffic crossings held by signals, a train crossing");
        break;
    case 3:
        out.emplace_back("two train crossings");
        break;
    case 4:
        out.emplace_back("lap speed readouts");
        break;
    case 5:
        out.emplace_back("knockout race of four opponents");
        break;
    case 6:
        out.emplace_back("laps, final lap notice");
        break;
    default:
        break;
    }
    // Level 5 has four opponents in the table, so going on would add "4 opponents" after the
    // knockout phrase that already counts them.
    if (level == 5) return out;
    const LevelFeatures& f = levelFeatures(level);
    if (f.opponents > 1) out.push_back(std::to_string(f.opponents) + " opponents");
    if (f.railways == 1) out.emplace_back("train crossing");
    if (f.railways > 1) out.push_back(std::to_string(f.railways) + " train crossings");
    if (f.trafficRoads > 0) out.emplace_back("traffic crossing");
    if (f.countdown) out.emplace_back("fuel countdown to failure");
    if (f.accidents) out.emplace_back("accident notices before the sharpest bends");
    if (f.ringJumps) out.emplace_back("ring jumps");
    if (f.tunnel) out.emplace_back("dark tunnel");
    if (f.floodlights) out.emplace_back("start floodlights");
    if (f.firstArrival) out.emplace_back("first-arrival arch");
    return out;
}

} // namespace tg::levelgen
