#pragma once
// A rider made of code: each frame it looks at the player's bike (tag "Mypalyer"), the road and what moves
// on it, and queues the same axis events a player's keys or stick would ("Horizontal" steers, "Vertical" is
// throttle and brake, the "Jump" button is the hand brake). It steers at a point ahead on the centre line,
// or beside it to pass a racer or a car, sets its speed from the bends ahead, waits for trains and crossing
// traffic, and backs out when it is stuck. Used by --autopilot, --benchmark and the tests; it never touches
// the bike directly.
//
// The scene is read in beginFrame into an AutopilotView; decide() is a pure function of that view, the road,
// the settings and a small memory carried between frames, so tests can drive it without a scene.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/service.h"

#include <string>
#include <vector>

namespace tg {
class GameObject;
class InputService;
} // namespace tg

namespace tg::game {

class RoadSpline;

// Tuning; the defaults ride the shipped bikes.
struct AutopilotSettings {
    float lookAheadBase = 7;         // m of look-ahead standing still
    float lookAheadPerSpeed = 0.55f; // s: extra look-ahead per m/s of body speed
    float steerGain = 2.5f;          // axis units per radian of heading error
    float lineGain = 0.08f;          // axis units per metre off the chosen line
    float wideFrom = 1.5f;           // m towards the outside of a bend before easing off
    float leanSlip = 0.03f;          // the traction control's allowance while leaning hard
    float brakeLean = 0.6f;          // no brakes while the bend here asks more than grip × this
    float lateralGrip = 10;          // m/s² of cornering the bike is trusted with
    float gripFadeFrom = 30;         // m/s above which the grip trusted with fades...
    float gripFade = 0.2f;           // ...by this many m/s² per m/s
    float brakeDecel = 4.5f;         // m/s² the brakes are trusted with when planning ahead
    float brakeOver = 1.5f;          // m/s over the planned speed before the brakes go on (coast below)
    float topSpeed = 70;             // m/s; the planned speed never asks for more
    float offRoadSpeed = 12;         // m/s to ride at while off the surface, back towards it
    float coastThrottle = 0.05f;     // axis value that neither drives nor brakes (0 brakes the wheels)
    float wheelSlip = 0.2f;          // traction control: the driven wheel may turn this much faster than
                                     // the road, plus launchRpm; 0 switches it off
    float launchRpm = 900;           // wheel rpm always allowed, so the bike gets going from rest
    float stuckAfter = 1.5f;         // s at a standstill with the throttle open before backing out
    float reverseFor = 1.6f;         // s of backing out
    float passGap = 2.2f;            // s ahead (at the closing speed) where a racer is passed, not followed
    float passClearance = 1.4f;      // m between the bike's line and an obstacle's side
    float offsetRate = 2.5f;         // m/s the chosen line moves sideways
    float yieldDecel = 3;            // m/s² planned for stopping short of a crossing
    float yieldMargin = 1.5f;        // s kept between the bike and a train or a crossing car at a crossing
};

// Something on or near the road, as the rider sees it this frame.
struct AutopilotObstacle {
    enum class Kind { racer, traffic, train, ramp };
    Kind kind = Kind::racer;
    Vec3 position{0.0f};    // world, centre of its box, m
    Vec3 velocity{0.0f};    // world, m/s
    float halfWidth = 0.6f; // across its heading, m
    float halfLength = 1;   // along its heading, m
    Vec3 forward{0, 0, 1};  // its heading, world, unit
};

// What the rider sees of its bike and the level this frame.
struct AutopilotView {
    Vec3 position{0.0f};
    Vec3 forward{0, 0, 1};
    Vec3 up{0, 1, 0};
    float speed = 0;          // body speed, m/s (never negative)
    float dt = 1.0f / 60;     // scaled seconds since the last decision
    bool grounded = true;     // the rear wheel touches something
    bool crashed = false;     // the rider is off the bike
    float wheelRadius = 0.3f; // m, for the traction control
    float finishAlong = -1;   // m along the road of the finish line ("Finish"); negative when there is none
    std::vector<AutopilotObstacle> obstacles;
};

// What the rider carries from one frame to the next.
struct AutopilotMemory {
    float stillFor = 0;    // s at a standstill while trying to go
    float reverseLeft = 0; // s of backing out still to do
    int attempts = 0;      // back-outs since the bike last moved freely
    float offset = 0;      // m right of the centre line the bike is riding on (moves at offsetRate)
};

// What the autopilot decided (for tests and the log).
struct AutopilotCommand {
    float steer = 0;         // -1 left … 1 right
    float throttle = 0;      // -1 brake or reverse … 1 full throttle
    bool handBrake = false;  // the "Jump" button
    bool riding = false;     // a bike and a road were found
    bool recovering = false; // backing out of a standstill
    float targetSpeed = 0;   // m/s it is aiming for
    float offset = 0;        // m right of the centre line it is aiming for
};

class Autopilot : public Service {
public:
    explicit Autopilot(AutopilotSettings settings = {}) : settings_(settings) {}

    // Reads the scene after last frame's steps and queues this frame's input into the input service; it
    // runs after that service's own start of frame, so it takes effect a frame later, as a hand's would.
    void beginFrame(Runtime& runtime, float realDt) override;

    const AutopilotCommand& last() const { return last_; }
    const AutopilotSettings& settings() const { return settings_; }
    const AutopilotMemory& memory() const { return memory_; }

    // The road to follow: the first RoadSpline on an object named "Road", else the longest one; null when
    // the scene has none. Walks the whole scene: call it once per scene.
    static RoadSpline* findRoad(Runtime& runtime);
    // The decision for one frame: pure, apart from the memory it carries on.
    static AutopilotCommand decide(const RoadSpline& road, const AutopilotView& view,
                                   const AutopilotSettings& settings, AutopilotMemory& memory);
    // The speed the bends and stops within reach allow here, m/s (no obstacles).
    // stopAt: distance along the road to be stopped by, m; negative for the road's end, beyond it for none.
    static float plannedSpeed(const RoadSpline& road, float along, float speed, const AutopilotSettings& s,
                              float stopAt = -1);

private:
    RoadSpline* road(Runtime& runtime);
    void look(Runtime& runtime, const RoadSpline& road, AutopilotView& view);
    void send(InputService& input, const AutopilotCommand& command);

    AutopilotSettings settings_;
    AutopilotCommand last_;
    AutopilotMemory memory_;
    bool sentAny_ = false;
    // The road of the current scene, found once per scene.
    Ref<RoadSpline> road_;
    std::string roadScene_;
    ObjectRef finish_; // the finish line of the road's scene
    float finishAlong_ = -1;
    int roadSceneIndex_ = -2;
    // Where each moving thing was last frame, for its velocity.
    struct Seen {
        ObjectRef object;
        Vec3 position;
    };
    std::vector<Seen> seen_;
    double lastTime_ = -1;
};

} // namespace tg::game
