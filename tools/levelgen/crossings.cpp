// Roads and railways that cross the course: "level2" has three crossing roads, each with one traffic group
// held by a signal, and a railway; "level3" has two railways. Each crossing is a road of its own (so the
// ground is flattened along it), with a path the vehicles ride back and forth across the course.
#include "tools/levelgen/level_build.h"

#include <algorithm>
#include <cmath>

namespace tg::levelgen {

namespace {

struct Crossing {
    float distance; // along the course
    Vec3 centre;    // on the course's centre line
    Vec3 across;    // unit, level, pointing to the course's right
    float heading;  // of `across`, degrees
};

// A crossing near `fraction` of the course, on a straight stretch.
bool findCrossing(LevelBuild& b, float fraction, Crossing& out) {
    const Course& c = b.course;
    float target = c.start + b.level.length * fraction;
    float s = -1;
    // As straight a stretch as there is near the target: a crossing on a bend is hard to see coming.
    for (float radius : {400.0f, 250.0f, 150.0f, 0.0f}) {
        auto straight = [&](float d) { return radius == 0 || sharpestBend(c, d, d + 60) < 1 / radius; };
        // Near the target first; anywhere only when nothing near is free.
        float reach = radius == 0 ? 1e9f : b.level.length * 0.12f;
        s = b.slots.nearest(target - 30, std::max(c.start + 150, target - reach),
                            std::min(c.finish - 120, target + reach), 60, straight);
        if (s >= 0) break;
    }
    if (s < 0) return false;
    b.slots.take(s, s + 60);
    s += 30;
    game::RoadFrame f = c.curve.frameAt(s);
    out.distance = s;
    out.centre = f.position;
    out.across = glm::normalize(Vec3(f.right.x, 0, f.right.z));
    out.heading = std::atan2(out.across.x, out.across.z) * kRad2Deg;
    return true;
}

// A straight level road (or railway bed) across the course, a little below its surface.
J crossRoad(LevelBuild& b, const std::string& name, const Crossing& x, float halfLength, float width,
            bool railway) {
    Vec3 base = x.centre + Vec3(0, railway ? -0.06f : -0.04f, 0);
    std::vector<game::RoadPoint> points = {
        {base - x.across * halfLength, 0}, {base, 0}, {base + x.across * halfLength, 0}};
    b.extraRoads.push_back({name, game::RoadCurve(points, false), width});
    J o = object(name);
    o = surface(o, railway ? "gravel" : "street");
    J road{{"type", "RoadSpline"}, {"points", J::array()}, {"width", width}, {"segmentLength", 4}};
    for (const auto& p : points)
        road["points"].push_back(J{{"position", vec(p.position)}});
    if (railway) {
        road["lanes"] = 1;
        road["edgeWidth"] = 0;
        road["skirtDepth"] = 0.6;
        road["surfaceColor"] = "#6d6258";
    } else {
        road["surfaceColor"] = hex(b.level.theme->road);
    }
    addComponent(o, road);
    return o;
}

// Two waypoints across the course, `from` m on its left to `to` m on its right, `offset` m along it.
J crossPath(const std::string& name, const Crossing& x, float from, float to, float offset, float lift) {
    J path = object(name);
    addComponent(path, J{{"type", "PathManager"}});
    Vec3 along(-x.across.z, 0, x.across.x); // the course's forward
    for (int end = 0; end < 2; ++end) {
        Vec3 p = x.centre + x.across * (end == 0 ? -from : to) + along * offset + Vec3(0, lift, 0);
        addChild(path, placed("P" + std::to_string(end), p));
    }
    return path;
}

// A signal beside the crossing road, `along` m before the course on the traffic's way in: it holds the group
// that drives into it (tagged "signal", which the rider's crash probe passes through).
J trafficSignal(const std::string& name, const Crossing& x, float along) {
    Vec3 at = x.centre - x.across * along;
    J signal = placed(name, at, {0, x.heading, 0});
    signal = tagged(signal, "signal");
    addComponent(signal, boxCollider({8, 4, 3}, {0, 2, 0}, true));
    addComponent(signal, J{{"type", "TrafficSignalScript"},
                           {"TrraficPanel", "Canvas/TrafficPanel"},
                           {"T_GreenPanel", "Canvas/GreenPanel"},
                           {"lamp", "Crossings/" + name + "/Lamp"}});
    addChild(signal, shape("Pole", "cylinder", {-5, 2, 0}, {0.2f, 2, 0.2f}, {0.3f, 0.3f, 0.3f, 1}));
    J lamp = shape("Lamp", "sphere", {-5, 4.3f, 0}, {0.6f, 0.6f, 0.6f}, {0.95f, 0.7f, 0.1f, 1});
    lamp["components"][0]["unlit"] = true;
    addChild(signal, lamp);
    return signal;
}

J railway(LevelBuild& b, J& group, int index, float fraction, float speed) {
    Crossing x;
    if (!findCrossing(b, fraction, x)) return nullptr;
    std::string n = std::to_string(index);
    const float half = 260;
    addChild(group, crossRoad(b, "Railway bed " + n, x, half, 5, true));
    J rails = object("Rails " + n);
    for (float d = -half + 5; d <= half - 5; d += 10) {
        Vec3 p = x.centre + x.across * d + Vec3(0, -0.06f, 0);
        addChild(rails, instance("rail_track", "Rails", p, {0, x.heading, 0}));
    }
    addChild(group, rails);
    std::string pathName = "Crossings/Railway path " + n;
    addChild(group, crossPath("Railway path " + n, x, half - 20, half - 20, 0, -0.06f));
    J train = instance("train", b.level.number == 2 ? "Train" : "Train " + n,
                       x.centre - x.across * (half - 20) + Vec3(0, -0.06f, 0), {0, x.heading, 0});
    addComponent(train, J{{"type", "hoMove"}, {"pathContainer", pathName}, {"speed", speed}});
    return train;
}

} // namespace

J crossings(LevelBuild& b) {
    J group = object("Crossings");
    std::vector<J> movers;
    if (b.level.number == 2) {
        struct Group {
            const char* name;
            const char* prefab;
            float fraction, speed;
            bool convoy;
        };
        const Group groups[] = {{"Model_Cars_Passied", "traffic_car", 0.3f, 10, true},
                                {"Model_Cars_Lingo", "traffic_car", 0.58f, 11, true},
                                {"Model_Trucks_Doser", "traffic_truck", 0.82f, 8, false}};
        const float signalAt = 35; // m before the course's centre line
        int index = 0;
        for (const Group& g : groups) {
            Crossing x;
            if (!findCrossing(b, g.fraction, x)) continue;
            std::string n = std::to_string(++index);
            // Each group reaches its signal when a ride at par would reach the crossing (the first, held
            // 10 s, a second sooner). A real ride gets there a few seconds later, from the standing start,
            // and finds the group held; a much slower rider finds it moving again. The first group rides the
            // level controller's traffic ramp, which soon makes it 30% faster.
            const float arrival = (x.distance - b.course.start) / b.level.par;
            const float pace = g.speed * (index == 1 ? 1.2f : 1.0f);
            const float early = index == 1 ? 1.0f : 0.0f;
            const float approach = signalAt + 3 + pace * std::max(2.0f, arrival - early);
            const float half = std::max(130.0f, approach + 20);
            addChild(group, crossRoad(b, "Cross road " + n, x, half, 8, false));
            std::string pathName = "Crossings/Traffic path " + n;
            addChild(group, crossPath("Traffic path " + n, x, approach, half - 20, 2, -0.04f));
            addChild(group, trafficSignal("Signal " + n, x, signalAt));
            J v = instance(g.prefab, g.name, x.centre - x.across * approach + Vec3(0, -0.04f, 0),
                           {0, x.heading, 0});
            addComponent(v, J{{"type", "hoMove"}, {"pathContainer", pathName}, {"speed", g.speed}});
            if (g.convoy) {
                addComponent(v, boxCollider({2.1f, 1.7f, 11.5f}, {0, 0.85f, -3.5f}, true));
                J second{{"prefab", "car_body"}, {"name", "Second car"}, {"position", vec(0, 0, -7)}};
                addChild(v, second);
            }
            movers.push_back(v);
        }
        b.traffic = true;
        b.trafficSpeed = groups[0].speed;
        if (J t = railway(b, group, 1, 0.45f, 22); !t.is_null()) movers.push_back(t);
    }
    if (b.level.number == 3) {
        if (J t = railway(b, group, 1, 0.35f, 20); !t.is_null()) movers.push_back(t);
        if (J t = railway(b, group, 2, 0.7f, 24); !t.is_null()) movers.push_back(t);
    }
    // The later levels' own crossings: trains spread along the course, cars driving across it unheld.
    const LevelFeatures& f = b.features;
    for (int i = 0; i < f.railways; ++i) {
        const float fraction = static_cast<float>(i + 1) / static_cast<float>(f.railways + 1);
        if (J t = railway(b, group, i + 1, fraction, 20 + 3.0f * i); !t.is_null()) movers.push_back(t);
    }
    for (int i = 0; i < f.trafficRoads; ++i) {
        Crossing x;
        const float fraction = static_cast<float>(i + 1) / static_cast<float>(f.trafficRoads + 1);
        if (!findCrossing(b, fraction, x)) continue;
        const std::string n = std::to_string(i + 1);
        const float half = 130, speed = 10;
        addChild(group, crossRoad(b, "Cross road " + n, x, half, 8, false));
        addChild(group, crossPath("Traffic path " + n, x, half - 20, half - 20, 2, -0.04f));
        J v = instance("traffic_car", "Traffic " + n, x.centre - x.across * (half - 20) + Vec3(0, -0.04f, 0),
                       {0, x.heading, 0});
        addComponent(
            v, J{{"type", "hoMove"}, {"pathContainer", "Crossings/Traffic path " + n}, {"speed", speed}});
        addComponent(v, boxCollider({2.1f, 1.7f, 11.5f}, {0, 0.85f, -3.5f}, true));
        addChild(v, J{{"prefab", "car_body"}, {"name", "Second car"}, {"position", vec(0, 0, -7)}});
        movers.push_back(v);
        b.traffic = true;
        b.trafficSpeed = speed;
    }
    // The vehicles come first in the scene: the level controller's traffic ramp takes the first "Traffic".
    if (movers.empty()) return nullptr;
    J out = J::array();
    for (auto& m : movers)
        out.push_back(std::move(m));
    out.push_back(std::move(group));
    return out;
}

} // namespace tg::levelgen
