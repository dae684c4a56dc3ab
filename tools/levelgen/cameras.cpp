// Cameras along a level: a slow-motion zone with its own camera over the first jump, and tunnels on a
// straight of the levels that have one, each with a camera inside.
#include "tools/levelgen/cameras.h"

#include <cmath>
#include <string>

namespace tg::levelgen {

namespace {

constexpr float kTunnelLength = 60; // m, in three pieces that follow the road
constexpr float kTunnelHeight = 6;  // m inside
const Color kTunnelWall{0.42f, 0.4f, 0.38f, 1};
const Color kTunnelRoof{0.3f, 0.29f, 0.28f, 1};

J zoneCamera(const std::string& name, const Vec3& at, const Vec3& lookAt, const LevelBuild& b) {
    J o = placed(name, at, lookRotation(lookAt - at));
    addComponent(o, J{{"type", "Camera"},
                      {"enabled", false},
                      {"fieldOfView", 55},
                      {"depth", 1},
                      {"farClipPlane", b.level.theme->fogEnd + 200}});
    return o;
}

} // namespace

J jumpCameraZone(const LevelBuild& b, float lip, int number, const std::string& groupPath) {
    const std::string n = std::to_string(number);
    const float w = b.width();
    // The flight from the ramp's lip to the landing some 30 m on, as wide as the ramp: a bike that rides past
    // beside the ramp stays at full speed.
    Place middle = placeOn(b.course, lip + 15);
    J zone = placed("Jump zone " + n, middle.position + Vec3(0, 5, 0), {0, middle.rotation.y, 0});
    addComponent(zone, boxCollider({5, 8, 30}, Vec3(0.0f), true));
    const std::string camera = "Jump camera " + n;
    addComponent(zone, J{{"type", "CameraSwitchScene"},
                         {"MyCameras", J::array({"Main Camera", groupPath + "/" + camera})}});
    J group = object("Jump " + n + " slow motion");
    addChild(group, zone);
    Place side = placeOn(b.course, lip + 22, w / 2 + 9, 2.5f);
    addChild(group, zoneCamera(camera, side.position, middle.position + Vec3(0, 3, 0), b));
    return group;
}

bool levelHasTunnel(int level) {
    return level == 6 || level == 12 || level == 18;
}

J tunnels(LevelBuild& b) {
    J group = object("Tunnels");
    if (!levelHasTunnel(b.level.number)) return group;
    const Course& c = b.course;
    const float target = c.start + b.level.length * 0.45f;
    float s = -1;
    for (float radius : {400.0f, 250.0f, 150.0f}) {
        auto straight = [&](float d) { return sharpestBend(c, d - 10, d + kTunnelLength + 10) < 1 / radius; };
        s = b.slots.nearest(target, c.start + 200, c.finish - 200, kTunnelLength, straight);
        if (s >= 0) break;
    }
    if (s < 0) return group;
    b.slots.take(s, s + kTunnelLength);
    b.tunnelFrom = s;
    b.tunnelTo = s + kTunnelLength;
    const float w = b.width();
    J tunnel = object("Tunnel");
    const float piece = kTunnelLength / 3;
    for (int k = 0; k < 3; ++k) {
        Place p = placeOn(c, s + piece * (k + 0.5f));
        const std::string n = std::to_string(k + 1);
        J part = placed("Piece " + n, p.position, p.rotation);
        for (float side : {-1.0f, 1.0f}) {
            J wall = shape(side < 0 ? "Left wall" : "Right wall", "box",
                           {side * (w / 2 + 1.5f), kTunnelHeight / 2 - 0.5f, 0},
                           {1.2f, kTunnelHeight + 1, piece + 0.05f}, kTunnelWall);
            addComponent(wall, boxCollider({1, 1, 1}));
            addChild(part, wall);
        }
        addChild(part, shape("Roof", "box", {0, kTunnelHeight + 0.4f, 0}, {w + 4.2f, 0.8f, piece + 0.05f},
                             kTunnelRoof));
        addChild(tunnel, part);
    }
    // Inside: the race slows and a camera by the exit watches the bike come through.
    Place middle = placeOn(c, s + kTunnelLength / 2);
    J zone =
        placed("Tunnel zone", middle.position + Vec3(0, kTunnelHeight / 2, 0), {0, middle.rotation.y, 0});
    addComponent(zone, boxCollider({w, kTunnelHeight, kTunnelLength - 4}, Vec3(0.0f), true));
    addComponent(zone, J{{"type", "tunnelcamera"},
                         {"MyCameras", J::array({"Main Camera", "Track/Tunnels/Tunnel/Tunnel camera"})}});
    addChild(tunnel, zone);
    Place exit = placeOn(c, s + kTunnelLength - 4, w / 2 - 1.2f, 3.5f);
    Place entry = placeOn(c, s + 6, 0, 1);
    addChild(tunnel, zoneCamera("Tunnel camera", exit.position, entry.position, b));
    addChild(group, tunnel);
    return group;
}

} // namespace tg::levelgen
