#pragma once
// The path mover: moves its object along a PathManager's waypoints at a set speed, stopping at waypoints
// when told to, and at the end stops, loops, ping-pongs or wanders in random order. Trains, traffic and
// opponents carry one; the level controller and the track elements slow, pause, resume and re-time them.
//
// The movement is one path tween over the waypoint positions, played a segment at a time by the walk
// routine, so that stops, messages and pauses fall exactly on waypoints.
#include "engine/anim/animation_player.h"
#include "engine/core/class_desc.h"
#include "engine/tween/tween_service.h"
#include "game/track/path_manager.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tg::game {

// A message argument as a scene file writes it: absent or null for none, true / false, a whole number,
// a number or a string.
struct MessageValue {
    Value value;
};

// One named message a waypoint sends when the mover reaches it.
struct WaypointMessage {
    // Receiver; none (or one that is gone) means the mover's own object.
    ObjectRef target;
    // Name of the message or operation, e.g. "Pause".
    std::string message;
    MessageValue value;
    // Also reach everything below the receiver.
    bool broadcast = false;
    static void describe(RecordBuilder<WaypointMessage>& b);
};

// The messages of one waypoint.
struct MessageOptions {
    std::vector<WaypointMessage> messages;
    static void describe(RecordBuilder<MessageOptions>& b);
};

class hoMove : public Component {
public:
    enum class TimeValue { time, speed };
    enum class LoopType { none, loop, pingPong, random };

    // --- Scene content.
    // The path to follow; none logs one error at StartMove and the mover stays put.
    Ref<PathManager> pathContainer;
    // Straight segments or a smooth curve through the waypoints.
    PathType pathtype = PathType::curved;
    // Start moving when the scene starts.
    bool onStart = false;
    // First travel from where the object stands onto the path (cleared once it arrived).
    bool moveToPath = false;
    // The last waypoint joins the first.
    bool closePath = false;
    // Face along the path while moving.
    bool orientToPath = false;
    // Move the parent-relative position (the path is then read in the parent's space).
    bool local = false;
    // How far ahead the object looks when oriented, as a fraction of the path's length (0.01 looks 1%
    // ahead); 0 looks along the path.
    float lookAhead = 0;
    // Height in units added to every waypoint's y.
    float sizeToAdd = 0;
    // Seconds to wait at each waypoint; 0 or less does not stop. Lengthened with 0 to the waypoint count.
    std::vector<float> StopAtPoint;
    // The mover whose scene start ran last.
    static inline Ref<hoMove> instance;
    // Messages per waypoint (entry i belongs to waypoint i), sent when the mover reaches it.
    std::vector<MessageOptions> _messages;
    // time: `speed` is the duration of the whole path in seconds; speed: `speed` is units per second.
    TimeValue timeValue = TimeValue::speed;
    // Units per second or seconds for the path, as timeValue says. Usual 5..30.
    float speed = 5;
    // Easing of timed movement; speed-based movement is always linear.
    Ease easetype = Ease::linear;
    LoopType looptype = LoopType::loop;

    // --- State (written while moving; shown in the state dump).
    // Copied from the path at StartMove.
    std::vector<ObjectRef> waypoints;
    // The waypoint the object is at or heading from.
    int currentPoint = 0;
    // Set while travelling the reversed path of a ping-pong.
    bool repeat = false;

    // --- Scene content.
    // Rotation axes kept fixed while orienting (x and z keep a vehicle level); any lock also orients.
    Axes lockAxis;
    // Position axes kept fixed.
    Axes lockPosition;
    // The object's animation player; taken from the object (or below it) at start when not set.
    Ref<AnimationPlayer> anim;
    // Clips played while moving and while standing; "" plays nothing.
    std::string walkAnim;
    std::string idleAnim;
    // Blend to the clips over 0.2 s instead of switching.
    bool crossfade = false;

    // --- State.
    // The path tween being played; null while idle.
    TweenHandle tween;
    // Waypoint positions the tween runs through (world, or the parent's space when local).
    std::vector<Vec3> wpPos;
    // The mover's own generator for the random order.
    std::mt19937 rand;
    // Random visiting order (rndArray[k] is the waypoint at place k) and the place reached in it.
    std::vector<int> rndArray;
    int rndIndex = 0;
    // The mover is paused.
    bool waiting = false;
    // `speed` as it was when the movement started: the reference of every ChangeSpeed.
    float originSpeed = 0;

    // Begins moving along pathContainer (from currentPoint).
    void StartMove();
    // Ends the walk and kills the tween; plays the idle clip.
    void Stop();
    // Stop, back to waypoint 0, and placed on it when there is a path.
    void Reset();
    // Holds the mover (a waypoint stop in progress ends at once) until Resume.
    void Pause();
    void Resume();
    // speed = v and the tween's rate becomes (v − 15) / originSpeed (speed-based) or originSpeed / (v − 15)
    // (timed). Trap: the rate is 1 only at originSpeed + 15; below 15 it plays backwards, at 15 a timed mover
    // jumps a waypoint per frame and a speed-based one holds.
    void ChangeSpeed(float v);
    // speed = 0; the running tween keeps its rate.
    void speedZero();
    // Stop, follow this path from its first waypoint.
    void SetPath(PathManager* path);

    void awake() override;
    void start() override;
    void onDisable() override;
    void onDestroy() override;

    static const ClassDesc& describe();

private:
    TweenService& service();
    Routine Move();
    // A waypoint stop: pauses the tween, plays the idle clip, and waits the seconds or until paused.
    WaitUntil stopAtWaypoint(float seconds);
    WaitUntil resumed();
    // The waypoint's position in the space the mover moves in, raised by sizeToAdd.
    Vec3 pathPosition(const GameObject& waypoint) const;
    void computeWpPos(bool reversed = false);
    // Puts the object there, keeping its own coordinate on the locked position axes.
    void placeAt(const Vec3& p);
    void placeOnPath();
    void buildTween(const std::vector<Vec3>& points, bool closed);
    void startRandomRound();
    void killTween();
    void sendMessages(int point);
    void playClip(const std::string& clip);
    float stopTime(int point) const;
    float rateFor(float v) const;
    bool stale(uint32_t run) const { return run != run_; }

    TweenService* service_ = nullptr;
    // Goes up whenever the walk is ended, so a walk that was stopped from inside (a message handler
    // calling Stop or SetPath) notices and ends.
    uint32_t run_ = 0;
    // A segment is playing (or paused mid-way), so Resume may play the tween on.
    bool segmentPlaying_ = false;
};

} // namespace tg::game

template <> struct tg::EnumNames<tg::game::hoMove::TimeValue> {
    static constexpr const char* names[] = {"time", "speed"};
};
template <> struct tg::EnumNames<tg::game::hoMove::LoopType> {
    static constexpr const char* names[] = {"none", "loop", "pingPong", "random"};
};
template <> struct tg::Codec<tg::game::MessageValue> {
    static std::string typeName() { return "value"; }
    static Json toJson(const tg::game::MessageValue& v);
    static bool fromJson(const Json& j, tg::game::MessageValue& v, const LoadContext&, std::string& error);
};
