// Things along the road: checkpoints, lap lines, jump ramps with their coin arcs, boosters, coin lines, and
// the hollows beside bends where a rider who leaves the road is offered a revival.
#include "tools/levelgen/cameras.h"
#include "tools/levelgen/level_build.h"

#include <algorithm>
#include <cmath>

namespace tg::levelgen {

namespace {

constexpr float kRampAngle = 11.5f; // degrees the deck rises
constexpr float kRampLength = 7.2f; // m

J gateScale(const LevelBuild& b) {
    // The gate is stretched across the road only: a 14 m road gives 1.4, with height and depth
    // unchanged.
    return vec(b.width() / 10, 1, 1);
}

// The free stretch nearest `target` that passes `fits`, else the nearest free one; -1 when none.
template <typename Fits>
float nearFree(const LevelBuild& b, float target, float from, float to, float length, Fits fits) {
    float d = b.slots.nearest(target, from, to, length, fits);
    // This makes `fits` a wish, not a demand: a hollow that finds no free bend may still end up
    // beside a straight.
    if (d < 0) d = b.slots.nearest(target, from, to, length, [](float) { return true; });
    return d;
}

J lapLines(LevelBuild& b) {
    // Levels other than 4, 5 and 6 leave this empty, and trackItems then leaves the group out.
    std::vector<std::pair<const char*, float>> lines;
    if (b.level.number == 4) lines = {{"1stLap", 0.3f}, {"2ndLap", 0.6f}, {"3rdLap", 0.9f}};
    if (b.level.number == 5) lines = {{"1stLap", 0.25f}, {"2ndLap", 0.5f}, {"3rdLap", 0.75f}};
    if (b.level.number == 6)
        lines = {{"6th_Lvl_Lap1", 0.33f}, {"6th_Lvl_Lap2", 0.66f}, {"6th_Lvl_Lap3", 0.9f}};
    J group = object("Lap lines");
    for (auto [tag, at] : lines) {
        // The numbers are shares of the level's length from the start line: 0.3 of 2000 m is 600 m
        // past it. No free stretch is looked for, so these lines must be placed before the groups
        // that search.
        float s = b.course.start + b.level.length * at;
        Place p = placeOn(b.course, s);
        J gate = instance("lap_gate", tag, p.position, {0, p.rotation.y, 0});
        gate = tagged(gate, tag);
        gate["scale"] = gateScale(b);
        addChild(group, gate);
        b.slots.take(s - 8, s + 8);
    }
    return group;
}

J checkpoints(LevelBuild& b) {
    J group = object("Checkpoints");
    const Course& c = b.course;
    int n = b.level.checkpoints;
    for (int i = 1; i <= n; ++i) {
        // n checkpoints cut the level into n + 1 equal parts: three on 2000 m aim at 500, 1000 and
        // 1500 m.
        float target = c.start + b.level.length * static_cast<float>(i) / static_cast<float>(n + 1);
        // The search works with the beginning of a 16 m stretch and the checkpoint stands in its
        // middle, hence 8 m off here and 8 m back on below.
        float s = nearFree(b, target - 8, c.start + 100, c.finish - 60, 16, [](float) { return true; });
        if (s < 0) continue;
        s += 8;
        b.slots.take(s - 8, s + 8);
        // The checkpoint's pose is where a revived bike starts: upright, facing along the road.
        Place p = placeOn(c, s, 0, 1.0f);
        J cp = instance("checkpoint", "Checkpoint " + std::to_string(i), p.position, {0, p.rotation.y, 0});
        cp["scale"] = gateScale(b);
        addChild(group, cp);
    }
    return group;
}

J coin(const LevelBuild& b, const std::string& name, float s, float lateral, float height) {
    Place p = placeOn(b.course, s, lateral, height);
    return instance("coin", name, p.position, {0, p.rotation.y, 0});
}

J ramps(LevelBuild& b, J& coins, int& coinCount) {
    J group = object("Ramps");
    const Course& c = b.course;
    for (int r = 0; r < b.level.ramps; ++r) {
        // Each ramp aims at the middle of its equal share: three on 2400 m aim at 400, 1200 and
        // 2000 m.
        float target = c.start + b.level.length * (r + 0.5f) / static_cast<float>(b.level.ramps);
        float s = -1;
        // A ramp wants a straight run-up and landing.
        for (float radius : {450.0f, 250.0f, 0.0f}) {
            auto straight = [&](float d) { return radius == 0 || sharpestBend(c, d, d + 70) < 1 / radius; };
            // While a gentle road is still being asked for, the ramp stays within its own share,
            // 400 m either way in that example. The last pass takes any bend and looks along the
            // whole course, short of 150 m at both ends.
            float reach = radius == 0 ? 1e9f : b.level.length * 0.5f / b.level.ramps;
            s = b.slots.nearest(target, std::max(c.start + 150, target - reach),
                                std::min(c.finish - 150, target + reach), 70, straight);
            if (s >= 0) break;
        }
        if (s < 0) continue;
        b.slots.take(s, s + 70);
        // The ramp begins 10 m into its 70 m, which leaves about 53 m past the deck for the flight
        // and landing.
        s += 10;
        Place p = placeOn(c, s);
        J ramp = instance("jump_ramp", "Jump ramp " + std::to_string(r + 1), p.position,
                          {p.rotation.x - kRampAngle, p.rotation.y, p.rotation.z});
        addChild(group, ramp);
        // The path spells out the group names "Track" and "Ramps" given in this file, so they must
        // change together.
        if (r == 0)
            addChild(group, jumpCameraZone(b, s + kRampLength, r + 1, "Track/Ramps/Jump 1 slow motion"));
        // Coins along the flight: the deck's lip stands about 1.4 m up; the fourth is the top of it.
        b.jumpApexes.push_back(s + kRampLength + 3 + 4.5f * 3);
        for (int k = 0; k < 7; ++k) {
            float t = static_cast<float>(k) / 6;
            // A sine arch on a falling line: with the 0.6 m added below, the first coin hangs at
            // 2.0 m, the fourth at 4.4 m, and the last would be at 0.8 m but is held at 1.0 m.
            float lift = 1.4f + 3.0f * std::sin(kPi * t) - 1.2f * t;
            addChild(coins, coin(b, "Coin " + std::to_string(++coinCount), s + kRampLength + 3 + 4.5f * k, 0,
                                 std::max(1.0f, lift + 0.6f)));
        }
    }
    return group;
}

J boosters(LevelBuild& b) {
    J group = object("Boosters");
    const Course& c = b.course;
    for (int i = 0; i < b.level.boosters; ++i) {
        // Two boosters on 2000 m aim at 560 and 1360 m, off the even shares that the ramps use.
        float target = c.start + b.level.length * (i + 0.7f) / static_cast<float>(b.level.boosters + 0.5f);
        float s = nearFree(b, target, c.start + 80, c.finish - 80, 20, [](float) { return true; });
        if (s < 0) continue;
        b.slots.take(s, s + 20);
        // The middle of the road or a quarter of its width to either side: -3, 0 or 3 m on a 12 m
        // road.
        float lateral = (b.dice.below(3) - 1) * b.width() / 4;
        Place p = placeOn(c, s + 10, lateral);
        addChild(group, instance("booster", "Booster " + std::to_string(i + 1), p.position, p.rotation));
    }
    return group;
}

void coinLines(LevelBuild& b, J& coins, int& coinCount) {
    const Course& c = b.course;
    for (int i = 0; i < b.level.coinLines; ++i) {
        float target =
            c.start + 60 + (b.level.length - 120) * (i + 0.3f) / static_cast<float>(b.level.coinLines);
        // The count is drawn before the search because the stretch needed depends on it: seven
        // coins 6 m apart, with 5 m free at each end, take 46 m.
        int count = 6 + b.dice.below(3);
        float span = 6.0f * (count - 1) + 10;
        float s = nearFree(b, target, c.start + 60, c.finish - 40, span, [](float) { return true; });
        if (s < 0) continue;
        b.slots.take(s, s + span);
        bool weave = b.dice.unit() < 0.4f;
        float lane = (b.dice.below(3) - 1) * b.width() / 4;
        for (int k = 0; k < count; ++k) {
            // The weave repeats every six coins; on a 12 m road they lie at about 0, 2.6, 2.6, 0,
            // -2.6 and -2.6 m.
            float lateral = weave ? b.width() / 4 * std::sin(k * kPi / 3) : lane;
            addChild(coins, coin(b, "Coin " + std::to_string(++coinCount), s + 5 + 6.0f * k, lateral, 1.0f));
        }
    }
}

J hollows(LevelBuild& b) {
    J group = object("Hazards");
    const Course& c = b.course;
    const bool water = b.level.theme->water;
    game::TerrainField natural(b.terrainSettings(), b.terrainOrigin()); // no roads, no dips yet
    for (int i = 0; i < b.level.hollows; ++i) {
        float target = c.start + b.level.length * (i + 0.6f) / static_cast<float>(b.level.hollows + 0.5f);
        auto bend = [&](float d) {
            // Measured at the middle of the 40 m stretch, where the hollow will lie. With a
            // minRadius of 50 m, bends tighter than 110 m pass.
            return std::abs(c.curve.curvatureAt(d + 20)) > 1.0f / (b.level.minRadius * 2.2f);
        };
        float s = nearFree(b, target, c.start + 200, c.finish - 100, 40, bend);
        if (s < 0) continue;
        b.slots.take(s, s + 40);
        s += 20;
        float k = c.curve.curvatureAt(s);
        float side = k > 0 ? -1.0f : 1.0f; // the outside of the bend, where a rider runs wide
        const float radius = 24;
        // The hollow's 24 m circle stops 2 m short of the road's edge.
        Place centre = placeOn(c, s, side * (b.halfWidth() + radius + 2));
        float road = c.curve.surfaceHeightAt(s, 0);
        float ground = natural.naturalHeight(centre.position.x, centre.position.z);
        // Ground 6 m above the road gives a depth of 16 m, so high ground still ends 10 m below
        // the road; low ground gets at least 10 m.
        float depth = std::max(10.0f, ground - road + 10);
        b.dips.push_back({{centre.position.x, centre.position.z}, radius + 10, depth});
        // The volume's top is the water line (or the gorge's lip), well below the road.
        float top = road - 2.5f;
        const float tall = 8;
        J zone = instance(water ? "water_hazard" : "failed_zone",
                          water ? "Lake " + std::to_string(i + 1) : "Gorge " + std::to_string(i + 1),
                          {centre.position.x, top - tall / 2, centre.position.z}, {0, centre.rotation.y, 0});
        // The box reaches 19.2 m from the centre, 6.8 m clear of the road's edge, and from 2.5 m
        // down to 10.5 m below the road.
        zone["scale"] = vec(radius * 1.6f, tall, radius * 1.6f);
        addChild(group, zone);
    }
    return group;
}

} // namespace

J trackItems(LevelBuild& b) {
    J items = object("Track");
    auto put = [&](J group) {
        if (group.contains("children")) addChild(items, std::move(group));
    };
    // The order matters, as each group takes stretches that later ones must avoid. Ramps and coin
    // lines share `coins` and its counter, which keeps the coin names unique, so that group is
    // added after both.
    put(lapLines(b));
    put(checkpoints(b));
    J coins = object("Coins");
    int coinCount = 0;
    put(ramps(b, coins, coinCount));
    put(boosters(b));
    coinLines(b, coins, coinCount);
    put(coins);
    put(hollows(b));
    put(tunnels(b));
    return items;
}

} // namespace tg::levelgen
