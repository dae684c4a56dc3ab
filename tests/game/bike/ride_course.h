#pragma once
// Courses and a plain rider for the ride tests on the bike rig: a 90° bend of radius 60 m, and a steering
// loop that holds a speed through it. TG_VERBOSE=1 prints the measured figures.
#include "bike_rig.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace tg::game::testing {

inline void figure(const char* what, float value) {
    if (getenv("TG_VERBOSE")) std::printf("    %s: %.2f\n", what, value);
}

// The grass of the shipped levels: grip and rolling resistance of level 1's ground tagged "grass".
inline void shippedGrass(float& grip, float& rollingResistance) {
    std::ifstream in(std::string(TWISTGRIP_CONTENT_DIR) + "/scenes/level1.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    for (const auto& o : scene["objects"]) {
        if (o.value("tag", "") != "grass") continue;
        for (const auto& c : o["components"])
            if (c.value("type", "") == "MeshCollider") {
                grip = c.value("grip", 1.0f);
                rollingResistance = c.value("rollingResistance", 0.0f);
                return;
            }
    }
    ADD_FAILURE() << "level1 has no grass ground with a MeshCollider";
}

inline float headingDegrees(const GameObject& o) {
    const Vec3 f = o.forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
}

// A road along +z to z = 200, a 90° right-hand bend of radius 60 m, then along +x.
struct BendRoad {
    static constexpr float R = 60, z0 = 200;
    // Distance along the road and the signed distance from its centre line (positive: right of it).
    void project(Vec2 p, float& along, float& offCentre) const {
        if (p.y < z0) {
            along = p.y, offCentre = p.x;
            return;
        }
        const Vec2 d = p - Vec2{R, z0};
        const float turned = std::atan2(d.y, -d.x);
        if (turned <= kPi / 2) {
            along = z0 + R * turned, offCentre = R - glm::length(d);
            return;
        }
        along = z0 + R * kPi / 2 + (p.x - R), offCentre = z0 + R - p.y;
    }
    Vec2 at(float along) const {
        if (along < z0) return {0, along};
        const float a = (along - z0) / R;
        if (a <= kPi / 2) return Vec2{R, z0} + Vec2{-R * std::cos(a), R * std::sin(a)};
        return {R + (along - z0 - R * kPi / 2), z0 + R};
    }
};

struct BendRun {
    bool done = false;   // came out of the bend
    float worst = 0;     // m, largest distance from the centre line from 20 m before the bend
    float slowest = 1e9; // shown speed, lowest over the same stretch
};

// Rides the bend from a standstill at the start of the road, steering at a point 20 m ahead on the centre
// line and holding `hold` (shown speed) with the throttle, braking above hold + 8.
inline BendRun rideTheBend(BikeRig& rig, BikeControl& b, float hold = 60) {
    const BendRoad road;
    RigidBody* body = b.myRigidbody.get();
    BendRun run;
    for (int i = 0; i < 3000 && !run.done; ++i) {
        const Vec3 p3 = body->position();
        const Vec2 p{p3.x, p3.z};
        float along = 0, offCentre = 0;
        road.project(p, along, offCentre);
        const Vec2 aim = road.at(along + 20) - p;
        const float error =
            std::remainder(std::atan2(aim.x, aim.y) - headingDegrees(b.gameObject()) * kDeg2Rad, 2 * kPi);
        rig.axis(AxisName::Horizontal, std::clamp(error * 4, -1.0f, 1.0f));
        const float v = glm::length(body->velocity());
        const float throttle = std::clamp(v / 172.8f * 1.05f + 0.02f * (hold - b.speed), 0.02f, 1.0f);
        rig.axis(AxisName::Vertical, b.speed > hold + 8 ? -1.0f : throttle);
        rig.steps(1);
        if (along > BendRoad::z0 - 20) {
            run.worst = std::max(run.worst, std::fabs(offCentre));
            run.slowest = std::min(run.slowest, b.speed);
        }
        run.done = along > BendRoad::z0 + BendRoad::R * kPi / 2 + 60;
    }
    return run;
}

} // namespace tg::game::testing
