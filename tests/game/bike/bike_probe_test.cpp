/*
 * Rides a bike round a bend and along a straight and prints its motion for reading; the tests make
 * no checks of their own. Bend turns a position into distance along the path and sideways error,
 * and a distance back into a point. The bend test uses both in each step to set the input axes
 * before stepping.
 */
#include "bike_rig.h"
#include <cstdio>
#include <cmath>
// Steering per radian of heading error. At 6 the command reaches a CLAMP of 1 at 1/6 rad, about
// 9.5 degrees.
static float GAIN = getenv("GAIN") ? atof(getenv("GAIN")) : 6;
static float CLAMP = getenv("CLAMP") ? atof(getenv("CLAMP")) : 1;
static float LOOK = getenv("LOOK") ? atof(getenv("LOOK")) : 12;
using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

// Path: straight +z to z=200, right-hand arc radius 60 about (60,200), then straight +x.
struct Bend {
    float R = 60, z0 = 200;
    // Distance along the path and signed lateral error (positive = right of path) of a point.
    void project(Vec2 p, float& s, float& lateral, Vec2& tangent) const {
        if (p.y < z0) { s = p.y; lateral = p.x; tangent = {0, 1}; return; }
        Vec2 c{R, z0};
        Vec2 d = p - c;
        float ang = std::atan2(d.y, -d.x); // 0 at the arc start (point (0,z0)), pi/2 at (60, 260)
        if (ang <= kPi / 2) {
            s = z0 + R * ang;
            float r = glm::length(d);
            lateral = R - r; // inside of the turn is to the right
            tangent = {std::sin(ang), std::cos(ang)};
            return;
        }
        // The arc is about 94.2 m long, so the straight begins at s = 294.2.
        s = z0 + R * kPi / 2 + (p.x - R);
        lateral = -(p.y - (z0 + R));
        tangent = {1, 0};
    }
    Vec2 at(float s) const {
        if (s < z0) return {0, s};
        float a = (s - z0) / R;
        if (a <= kPi / 2) return Vec2{R, z0} + Vec2{-R * std::cos(a), R * std::sin(a)};
        return {R + (s - z0 - R * kPi / 2), z0 + R};
    }
};

TEST_F(BikeRig, ProbeBend) {
    flatRoad();
    BikeControl& b = bike();
    steps(20);
    Bend path;
    RigidBody& body = *b.myRigidbody;
    float worst = 0;
    for (int i = 0; i < 2500; ++i) {
        Vec3 p3 = body.position();
        Vec2 p{p3.x, p3.z};
        float s, lat; Vec2 tan;
        path.project(p, s, lat, tan);
        // Aiming from the bike's own position, not along the tangent, also steers out sideways
        // error.
        Vec2 aim = path.at(s + LOOK) - p;
        Vec3 fwd = b.gameObject().forward();
        float heading = std::atan2(fwd.x, fwd.z);
        float want = std::atan2(aim.x, aim.y);
        // Wraps to the shorter turn: 3.1 - (-3.1) = 6.2 becomes about -0.08.
        float err = std::remainder(want - heading, 2 * kPi);
        float steerCmd = std::clamp(err * GAIN, -CLAMP, CLAMP);
        float v = glm::length(body.velocity());
        float target = 60;
        float accelCmd = std::clamp(v / 172.8f * 1.05f + 0.02f * (target - b.speed), 0.02f, 1.0f);
        // Between 60 and 68 the clamp above keeps a little throttle, so small overshoots do not
        // brake.
        if (b.speed > target + 8) accelCmd = -1;
        axis(AxisName::Horizontal, steerCmd);
        axis(AxisName::Vertical, accelCmd);
        steps(1);
        // Includes some 26 m after the arc, where the bike straightens up.
        if (s > 200 && s < 320) worst = std::max(worst, std::fabs(lat));
        if (i % 25 == 0)
            printf("t %.2f s %.1f lat %.2f speed %.1f steer %.2f angle %.1f gear %d accel %.2f slipS %.2f\n", i * 0.02, s, lat,
                   b.speed, b.steer, b.wheels[0].collider->steerAngle, b.currentGear, accelCmd, 0.0f);
        if (s > 400) break;
    }
    printf("worst lateral in bend %.2f\n", worst);
}

TEST_F(BikeRig, ProbeStraight) {
    flatRoad();
    BikeControl& b = bike();
    steps(20);
    RigidBody& body = *b.myRigidbody;
    key("up", true);
    stepUntil(20, [&] { return b.speed >= 60; });
    key("up", false);
    axis(AxisName::Vertical, 0.14f);
    // A yaw kick at steady throttle and no steering, to show whether the heading settles.
    body.setAngularVelocity({0, 0.3f, 0});
    for (int i = 0; i < 500; ++i) {
        steps(1);
        if (i % 25 == 0) {
            Vec3 fwd = b.gameObject().forward();
            printf("t %.2f x %.3f heading %.3f yawrate %.3f speed %.1f\n", i * 0.02, body.position().x,
                   std::atan2(fwd.x, fwd.z) * 57.3, body.angularVelocity().y, b.speed);
        }
    }
}
