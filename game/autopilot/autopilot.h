#pragma once
// A rider made of code: each frame it finds the player's bike (tag "Mypalyer") and the road, and queues the
// same axis events a player's keys or stick would ("Horizontal" steers, "Vertical" is throttle and brake).
// It steers at a point ahead on the centre line and eases off or brakes where the bend ahead is too tight
// for the speed. Used by --autopilot, --benchmark and the tests; it never touches the bike directly.
#include "engine/core/math.h"
#include "engine/core/service.h"

namespace tg {
class GameObject;
class InputService;
} // namespace tg

namespace tg::game {

class RoadSpline;

// Tuning; the defaults ride the shipped bikes.
struct AutopilotSettings {
    float lookAheadBase = 8;        // m of look-ahead standing still
    float lookAheadPerSpeed = 0.6f; // s: extra look-ahead per m/s of body speed
    float steerGain = 2.5f;         // axis units per radian of heading error
    float lateralGrip = 8;          // m/s² of cornering the bike is trusted with
    float brakeMargin = 1.4f;       // brake when the bend asks more than grip × this; ease off above grip
    float previewSeconds = 2.0f;    // how far ahead (at the current speed) bends are looked for, s
};

// What the autopilot decided last frame (for tests and the log).
struct AutopilotCommand {
    float steer = 0;     // -1 left … 1 right
    float throttle = 0;  // -1 brake … 1 full throttle
    bool riding = false; // a bike and a road were found
};

class Autopilot : public Service {
public:
    explicit Autopilot(AutopilotSettings settings = {}) : settings_(settings) {}

    // Reads the scene after last frame's steps and queues this frame's axis values into the input service;
    // it runs after that service's own start of frame, so they take effect a frame later, as a hand's would.
    void beginFrame(Runtime& runtime, float realDt) override;

    const AutopilotCommand& last() const { return last_; }
    const AutopilotSettings& settings() const { return settings_; }

    // The road to follow: the first RoadSpline on an object named "Road", else the longest one; null when
    // the scene has none.
    static RoadSpline* findRoad(Runtime& runtime);
    // The pure decision for a bike at `position` heading along `forward` at `speed` m/s (body speed).
    static AutopilotCommand decide(const RoadSpline& road, const Vec3& position, const Vec3& forward,
                                   float speed, const AutopilotSettings& settings);

private:
    void send(InputService& input, const AutopilotCommand& command);

    AutopilotSettings settings_;
    AutopilotCommand last_;
    bool sentAny_ = false;
};

} // namespace tg::game
