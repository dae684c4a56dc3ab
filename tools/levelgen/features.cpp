// The pieces that give a level a feature of its own (level_features.h): the tunnel and the first-arrival
// arch, which take their stretch of road before the track items do; the rings over the jumps, the accident
// notices and the floodlights, placed after; and the widgets they show on the canvas.
#include "tools/levelgen/cameras.h"
#include "tools/levelgen/hud.h"
#include "tools/levelgen/level_build.h"

#include <algorithm>
#include <cmath>

namespace tg::levelgen {

namespace {

constexpr const char* kAccidentTag = "Canvas/AccidentTag";
const Color kConcrete{0.55f, 0.55f, 0.53f, 1};
const Color kGold{0.95f, 0.75f, 0.15f, 1};

// A free, straight stretch of `length` m near `fraction` of the course; -1 when there is none.
float straightStretch(LevelBuild& b, float fraction, float length) {
    const Course& c = b.course;
    const float target = c.start + b.level.length * fraction;
    for (float radius : {500.0f, 300.0f, 180.0f, 0.0f}) {
        auto straight = [&](float d) { return radius == 0 || sharpestBend(c, d, d + length) < 1 / radius; };
        const float reach = radius == 0 ? 1e9f : b.level.length * 0.2f;
        const float s = b.slots.nearest(target, std::max(c.start + 150, target - reach),
                                        std::min(c.finish - 100, target + reach), length, straight);
        if (s >= 0) return s;
    }
    return -1;
}

// An object on the road at `distance`, turned with it (pitch, heading and bank).
J onRoad(const LevelBuild& b, const std::string& name, float distance, float lateral = 0, float height = 0) {
    Place p = placeOn(b.course, distance, lateral, height);
    return placed(name, p.position, p.rotation);
}

// The same, standing upright: turned only to the road's heading.
J uprightOnRoad(const LevelBuild& b, const std::string& name, float distance, float lateral = 0,
                float height = 0) {
    Place p = placeOn(b.course, distance, lateral, height);
    return placed(name, p.position, {0, p.rotation.y, 0});
}

// A trigger across the whole road, `depth` m along it.
J acrossRoad(const LevelBuild& b, float depth, float height = 5) {
    return boxCollider({b.width() + 2, height, depth}, {0, height / 2, 0}, true);
}

// The sun goes out at the way in and comes back at the way out: each switch toggles it once.
void addLightSwitches(const LevelBuild& b, J& group, float in, float out) {
    for (auto [name, d] : {std::pair{"Light switch in", in}, std::pair{"Light switch out", out}}) {
        J light = tagged(onRoad(b, name, d), "LightOff");
        addComponent(light, acrossRoad(b, 2));
        addChild(group, light);
    }
}

J tunnel(LevelBuild& b) {
    const float length = 150;
    const float s = straightStretch(b, 0.55f, length);
    if (s < 0) return nullptr;
    b.slots.take(s, s + length);
    J group = object("Tunnel");
    const float w = b.width(), wallAt = w / 2 + 1.3f, segment = 6;
    int n = 0;
    for (float d = s + 15; d < s + length - 15; d += segment) {
        J piece = onRoad(b, "Section " + std::to_string(++n), d);
        J left = shape("Wall L", "box", {-wallAt, 3, 0}, {0.8f, 6, segment + 0.1f}, kConcrete);
        J right = shape("Wall R", "box", {wallAt, 3, 0}, {0.8f, 6, segment + 0.1f}, kConcrete);
        for (J* wall : {&left, &right})
            addComponent(*wall, boxCollider({1, 1, 1}));
        addChild(piece, left);
        addChild(piece, right);
        addChild(piece,
                 shape("Roof", "box", {0, 6.3f, 0}, {2 * wallAt + 0.8f, 0.6f, segment + 0.1f}, kConcrete));
        if (n % 2 == 0) {
            J lamp = shape("Lamp", "box", {0, 5.95f, 0}, {1.4f, 0.1f, 0.5f}, {1, 0.85f, 0.5f, 1});
            lamp["components"][0]["unlit"] = true;
            lamp["components"][0]["castShadows"] = false;
            addChild(piece, lamp);
        }
        addChild(group, piece);
    }
    addLightSwitches(b, group, s + 12, s + length - 12);
    return group;
}

J firstArrivalArch(LevelBuild& b) {
    const float target = b.course.start + b.level.length * 0.7f;
    const float s =
        b.slots.nearest(target, b.course.start + 200, b.course.finish - 100, 20, [](float) { return true; });
    if (s < 0) return nullptr;
    b.slots.take(s, s + 20);
    J arch = onRoad(b, "Golden arch", s + 10);
    addComponent(arch, acrossRoad(b, 2, 7));
    addComponent(arch, J{{"type", "CheckCollider"}, {"bike", kBike}});
    const float post = b.width() / 2 + 0.8f;
    addChild(arch, shape("Post L", "box", {-post, 3.6f, 0}, {0.5f, 7.2f, 0.5f}, kGold));
    addChild(arch, shape("Post R", "box", {post, 3.6f, 0}, {0.5f, 7.2f, 0.5f}, kGold));
    addChild(arch, shape("Beam", "box", {0, 7.4f, 0}, {2 * post + 0.5f, 0.8f, 0.6f}, kGold));
    return arch;
}

J ringJumps(const LevelBuild& b) {
    J group = object("Rings");
    int n = 0;
    for (float apex : b.jumpApexes) {
        // Beads on a circle round the top of the flight, spinning in the ring's own plane.
        J ring = uprightOnRoad(b, "Ring " + std::to_string(++n), apex, 0, 4.4f);
        addComponent(ring, J{{"type", "RingCircle"}});
        const int beads = 20;
        const float radius = 2.8f;
        for (int k = 0; k < beads; ++k) {
            const float a = 2 * kPi * static_cast<float>(k) / beads;
            const Color colour = k % 2 == 0 ? kGold : Color{0.9f, 0.2f, 0.15f, 1};
            J bead = shape("Bead " + std::to_string(k + 1), "sphere",
                           {radius * std::cos(a), radius * std::sin(a), 0}, {0.55f, 0.55f, 0.55f}, colour);
            bead["components"][0]["castShadows"] = false;
            addChild(ring, bead);
        }
        addChild(group, ring);
    }
    return group;
}

// The sharpest bends, sharpest first, at least 250 m apart: distances of their tightest points.
std::vector<float> sharpestBends(const LevelBuild& b, int most) {
    const Course& c = b.course;
    std::vector<std::pair<float, float>> peaks; // |curvature|, distance
    const float step = 5;
    for (float d = c.start + 180; d < c.finish - 40; d += step) {
        const float k = std::abs(c.curve.curvatureAt(d));
        if (k > std::abs(c.curve.curvatureAt(d - step)) && k >= std::abs(c.curve.curvatureAt(d + step)))
            peaks.push_back({k, d});
    }
    std::sort(peaks.begin(), peaks.end(), [](auto& x, auto& y) { return x.first > y.first; });
    std::vector<float> out;
    for (const auto& peak : peaks) {
        const float d = peak.second;
        if (static_cast<int>(out.size()) == most) break;
        if (std::all_of(out.begin(), out.end(), [&](float o) { return std::abs(o - d) > 250; }))
            out.push_back(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

J accidentNotices(const LevelBuild& b) {
    J group = object("Accidents");
    const Course& c = b.course;
    int n = 0;
    for (float apex : sharpestBends(b, 3)) {
        // The bend begins where it is half as tight as at its apex; the notice comes 70 m before that.
        const float peak = std::abs(c.curve.curvatureAt(apex));
        float entry = apex;
        while (entry > c.start + 100 && std::abs(c.curve.curvatureAt(entry)) > peak / 2)
            entry -= 2;
        const std::string id = std::to_string(++n);
        J notice = onRoad(b, "Accident notice " + id, std::max(c.start + 90, entry - 70));
        addComponent(notice, acrossRoad(b, 3));
        addComponent(notice, J{{"type", "box"}, {"AccidentTag", kAccidentTag}});
        addChild(group, notice);
        // A warning sign on the near side and the wreck on the outside of the bend.
        const float side = c.curve.curvatureAt(apex) > 0 ? -1.0f : 1.0f;
        J sign = uprightOnRoad(b, "Warning sign " + id, std::max(c.start + 95, entry - 50),
                               -side * (b.halfWidth() + 1.5f));
        addChild(sign, shape("Pole", "cylinder", {0, 1.1f, 0}, {0.1f, 1.1f, 0.1f}, {0.4f, 0.4f, 0.4f, 1}));
        J board =
            shape("Board", "box", {0, 2.5f, 0}, {1.1f, 1.1f, 0.08f}, {0.98f, 0.78f, 0.1f, 1}, {0, 0, 45});
        board["components"][0]["unlit"] = true;
        addChild(sign, board);
        addChild(group, sign);
        Place wreck = placeOn(c, apex, side * (b.halfWidth() + 3.5f));
        J car = instance("car_body", "Wreck " + id, wreck.position + Vec3(0, 0.4f, 0),
                         {0, wreck.rotation.y + 35 * side, 80 * side});
        addChild(group, car);
    }
    return group;
}

J floodlights(const LevelBuild& b) {
    // Ahead of the grid, where the player rides at them while they brighten over the first seconds.
    J group = uprightOnRoad(b, "Floodlights", b.course.start + 160);
    addComponent(
        group,
        J{{"type", "flares"}, {"flarer", "Floodlights/Right/Head"}, {"flarel", "Floodlights/Left/Head"}});
    for (float side : {-1.0f, 1.0f}) {
        J tower = placed(side < 0 ? "Left" : "Right", {side * (b.halfWidth() + 5), 0, 0});
        addChild(tower, shape("Mast", "cylinder", {0, 5, 0}, {0.3f, 5, 0.3f}, {0.35f, 0.35f, 0.38f, 1}));
        J head = shape("Head", "box", {0, 10.2f, 0}, {2.2f, 1, 0.5f}, {1, 0.97f, 0.85f, 1}, {-15, 0, 0});
        head["components"][0]["unlit"] = true;
        addComponent(head, J{{"type", "LensFlare"}, {"brightness", 0.35}, {"color", "#fff1cc"}});
        addChild(tower, head);
        addChild(group, tower);
    }
    return group;
}

void put(J& list, J group) {
    if (!group.is_null() && (!group.contains("children") || !group["children"].empty()))
        list.push_back(std::move(group));
}

} // namespace

J featuresBeforeTrack(LevelBuild& b) {
    J out = J::array();
    // A level whose tunnel comes with its own camera gets only the light switches, once it is placed.
    if (b.features.tunnel && !levelHasTunnel(b.level.number)) put(out, tunnel(b));
    if (b.features.firstArrival) put(out, firstArrivalArch(b));
    return out;
}

J featuresAfterTrack(LevelBuild& b) {
    J out = J::array();
    if (b.features.ringJumps) put(out, ringJumps(b));
    if (b.features.accidents) put(out, accidentNotices(b));
    if (b.features.floodlights) put(out, floodlights(b));
    if (b.features.tunnel && levelHasTunnel(b.level.number) && b.tunnelFrom >= 0) {
        J switches = object("Tunnel lights");
        addLightSwitches(b, switches, b.tunnelFrom + 3, b.tunnelTo - 3);
        put(out, switches);
    }
    return out;
}

float LevelBuild::fuelSeconds() const {
    // Between a good ride's time and the level's clock: a ride well below par runs dry.
    return std::ceil(level.parTime() * (1 + level.spare * 0.5f) / 5) * 5;
}

} // namespace tg::levelgen
