/*
 * Moves an object along a path of waypoints, one tween segment at a time, with messages, stops and
 * animation clips at the waypoints. StartMove checks the path and starts the Move routine, which
 * builds a paused tween, plays it from point to point and awaits each segment. Calls from outside
 * steer it through shared state: waiting holds the walk, and a raised run_ makes an older routine
 * quit at its next check. The order throughout is to raise run_ before killing the tween, because
 * a killed tween wakes the routine as if the segment had finished.
 */
#include "game/track/ho_move.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tg::game {
namespace {

// a / b with the IEEE answers for b = 0 spelled out: ±infinity, or NaN for 0 / 0.
float divide(float a, float b) {
    if (b != 0.0f) return a / b;
    // 0 / 0 and NaN / 0 have no direction, so they can't become an infinity.
    if (a == 0.0f || std::isnan(a)) return std::numeric_limits<float>::quiet_NaN();
    // The sign of the zero counts: 5 / +0 gives +infinity and 5 / -0 gives -infinity. A plain
    // comparison can't tell the two zeros apart, hence signbit.
    return (a > 0.0f) == !std::signbit(b) ? std::numeric_limits<float>::infinity()
                                          : -std::numeric_limits<float>::infinity();
}

// Seeds each mover's generator from its place in the scene, so a replay wanders the same way.
uint32_t seedFrom(const std::string& path) {
    // Bytes are mixed in order with unsigned arithmetic, which wraps in a defined way, so a path
    // gives the same seed on each run and platform; std::hash doesn't promise that.
    uint32_t h = 2166136261u;
    for (unsigned char c : path)
        h = (h ^ c) * 16777619u;
    return h;
}

} // namespace

TweenService& hoMove::service() {
    // Cached on first use; killTween relies on the cached pointer and doesn't look the service up
    // itself.
    if (!service_) service_ = &TweenService::of(runtime());
    return *service_;
}

void hoMove::awake() {
    // The seed depends on the object's path, so renaming or reparenting the object changes its
    // random order.
    rand.seed(seedFrom(gameObject().path()));
    // Found (or added) now rather than in the middle of some later service callback.
    service();
}

void hoMove::start() {
    // Class-wide: with several movers, the last one to start is the one kept.
    instance = this;
    // Searched for only when no player was assigned.
    if (!anim) anim = gameObject().getComponentInChildren<AnimationPlayer>();
    if (onStart) StartMove();
}

void hoMove::onDisable() {
    // Hidden: the runtime ended the walk; the tween goes with it. A disabled mover on a showing object
    // keeps moving, as its walk keeps running.
    if (!gameObject().showing()) {
        // Raised before the kill, so a Move that still wakes up sees it is outdated.
        ++run_;
        killTween();
    }
}

void hoMove::onDestroy() {
    // Unlike onDisable this has no condition: the object is going, so the tween must go too.
    ++run_;
    killTween();
}

void hoMove::StartMove() {
    // The path and its waypoints are checked before the current walk is touched, so a call with an
    // unusable path leaves that walk running.
    PathManager* path = pathContainer.get();
    if (!path) {
        log::errorf("{} has no path! Please set Path Container. (hoMove.pathContainer)", gameObject().name());
        return;
    }
    std::vector<ObjectRef> found = path->resolvedWaypoints();
    if (found.empty()) {
        log::errorf("{}: the path {} has no waypoints; give PathManager.waypoints or child objects",
                    gameObject().path(), path->gameObject().path());
        return;
    }
    // A walk already running ends first, so two never fight over the object.
    ++run_;
    // The running Move is outdated by now, so killing its tween can't send it on to the next
    // waypoint.
    stopAllRoutines();
    killTween();

    waypoints = std::move(found);
    // The base that rates are measured against, fixed for the whole walk. Later changes to speed
    // alter the rate, not this value.
    originSpeed = speed;
    const size_t count = waypoints.size();
    // StopAtPoint is only ever lengthened, with zeros meaning no stop; extra entries stay unused.
    // _messages is cut or filled to the exact count, so moving to a shorter path drops the
    // messages of the surplus waypoints.
    if (StopAtPoint.size() < count) StopAtPoint.resize(count, 0.0f);
    if (!_messages.empty()) _messages.resize(count);
    startRoutine(Move(), "Move");
}

void hoMove::Stop() {
    // Ends the walk but keeps currentPoint, waiting and the object's place; going back to the
    // start is left to Reset.
    ++run_;
    stopAllRoutines();
    killTween();
    playClip(idleAnim);
}

void hoMove::Reset() {
    // Stopped first, or the tween would move the object away again. The walk isn't restarted: that
    // takes a StartMove.
    Stop();
    currentPoint = 0;
    if (PathManager* path = pathContainer.get()) {
        std::vector<ObjectRef> found = path->resolvedWaypoints();
        if (found.empty()) return;
        placeAt(pathPosition(*found.front()));
    }
}

void hoMove::Pause() {
    // Both steps are needed: the flag holds Move before its next segment, and pausing the tween
    // halts the segment now playing.
    waiting = true;
    service().tweens().pause(tween);
    playClip(idleAnim);
}

void hoMove::Resume() {
    waiting = false;
    // Only a segment the pause caught mid-way plays on; a tween waiting at a waypoint is the walk's to start.
    if (segmentPlaying_) service().tweens().play(tween);
    playClip(walkAnim);
}

float hoMove::rateFor(float v) const {
    // Only the part of v above 15 counts. Speed-based with originSpeed 20: 25 gives 10 / 20 = 0.5.
    // Timed with 20 s: 25 gives 20 / 10 = 2, twice as fast. At 15 the first gives 0 and the second
    // infinity.
    return timeValue == TimeValue::speed ? divide(v - 15.0f, originSpeed) : divide(originSpeed, v - 15.0f);
}

void hoMove::ChangeSpeed(float v) {
    // Stored as well as applied, because a tween built later takes its rate from speed.
    speed = v;
    // An infinite or NaN rate is the tween's to handle: infinite finishes each segment at once (one
    // waypoint per frame), NaN holds; neither ever gives the object a non-finite place.
    service().tweens().setRate(tween, rateFor(v));
}

void hoMove::speedZero() {
    // The running tween isn't told and keeps its rate; the zero is read when the next tween is
    // built.
    speed = 0;
}

void hoMove::SetPath(PathManager* path) {
    // StartMove returns early on a null or empty path without ending the old walk, so it is ended
    // here first.
    Stop();
    pathContainer = path;
    currentPoint = 0;
    StartMove();
}

Vec3 hoMove::pathPosition(const GameObject& waypoint) const {
    // The point is brought into the parent's space before sizeToAdd is added, so the offset runs
    // along the parent's y axis for a local mover and the world's otherwise. Without a parent,
    // local and world places are the same.
    Vec3 p = waypoint.position();
    if (local)
        if (GameObject* parent = gameObject().parent()) p = parent->inverseTransformPoint(p);
    return p + Vec3(0.0f, sizeToAdd, 0.0f);
}

void hoMove::computeWpPos(bool reversed) {
    const size_t count = waypoints.size();
    wpPos.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Reversed with four waypoints, slot 0 takes waypoint 3 and slot 3 takes waypoint 0.
        const ObjectRef& w = waypoints[reversed ? count - 1 - i : i];
        // A waypoint destroyed since the start keeps the place it had.
        if (const GameObject* o = w.get()) wpPos[i] = pathPosition(*o);
    }
}

void hoMove::placeAt(const Vec3& p) {
    GameObject& self = gameObject();
    // The place goes through TweenOutput, so lockPosition is applied by the same kind of object
    // that describes a tween's output, and not by a second set of rules.
    TweenOutput held;
    held.position = p;
    held.lockPosition = lockPosition;
    if (local)
        self.setLocalPosition(held.positionFor(self.localPosition()));
    else
        self.setPosition(held.positionFor(self.position()));
}

void hoMove::placeOnPath() {
    // Also protects the clamp below, whose upper bound would be -1, under its lower bound, for an
    // empty list.
    if (wpPos.empty()) return;
    // currentPoint is a described field and can hold a value that doesn't fit this path.
    currentPoint = std::clamp(currentPoint, 0, static_cast<int>(wpPos.size()) - 1);
    GameObject& self = gameObject();
    const Vec3 here = wpPos[currentPoint];
    placeAt(here);
    // The last waypoint has no next one to face, so the object keeps its rotation there.
    if (!orientToPath || currentPoint + 1 >= static_cast<int>(wpPos.size())) return;
    const Vec3 toNext = wpPos[currentPoint + 1] - here;
    // Two waypoints in one place give no direction. Written as a negated test so that a NaN length
    // is turned away too.
    if (!(glm::length(toNext) > 1e-6f)) return;
    TweenOutput facing;
    facing.orient = true;
    facing.rotation = lookRotation(toNext);
    facing.lockRotation = lockAxis;
    const Quat q = facing.rotationFor(local ? self.localRotation() : self.rotation());
    if (local)
        self.setLocalRotation(q);
    else
        self.setRotation(q);
}

void hoMove::buildTween(const std::vector<Vec3>& points, bool closed) {
    playClip(walkAnim);
    PathTweenSettings s;
    s.points = points;
    s.type = pathtype;
    s.closed = closed;
    // originSpeed is read in two ways: as a pace for a speed-based mover and as the duration of
    // the path for a timed one. easetype counts only for the timed one; the other is linear.
    if (timeValue == TimeValue::speed) {
        s.timing = TweenTiming::speed;
        s.speed = originSpeed;
        s.ease = Ease::linear;
    } else {
        s.timing = TweenTiming::duration;
        s.duration = originSpeed;
        s.ease = easetype;
    }
    // A speed changed without ChangeSpeed (a speed-up volume) takes effect with the new tween.
    s.rate = speed != originSpeed ? rateFor(speed) : 1.0f;
    // A locked rotation axis turns orientation on even when orientToPath is off.
    s.orient = orientToPath || lockAxis.any();
    s.lookAhead = lookAhead;
    s.lookAheadMode = LookAhead::fraction;
    s.lockRotation = lockAxis;
    s.lockPosition = lockPosition;
    // Nothing may move yet: Move first sends the messages and keeps the stop of the first
    // waypoint, then starts a segment with playBetween.
    s.paused = true;
    TweenService& tweens = service();
    tween = tweens.tweens().createPath(std::move(s));
    tweens.attach(tween, gameObject(), local ? TweenSpace::local : TweenSpace::world);
}

void hoMove::killTween() {
    // Cleared so that a later Resume doesn't try to play a tween that is gone.
    segmentPlaying_ = false;
    // Uses the pointer and not service(), so a mover that never fetched the service doesn't fetch
    // or add it while being destroyed.
    if (service_) service_->kill(tween);
    tween = {};
}

void hoMove::startRandomRound() {
    rndIndex = 0;
    computeWpPos();
    // The old tween follows the previous order and has to go before buildTween overwrites its
    // handle.
    killTween();
    const int count = static_cast<int>(wpPos.size());
    rndArray.resize(count);
    for (int k = 0; k < count; ++k)
        rndArray[k] = k;
    // The round begins at the waypoint the mover stands on, so it never jumps; the others follow in
    // random order, each once.
    const int here = std::clamp(currentPoint, 0, count - 1);
    // With four waypoints and the mover at 2, the order 0 1 2 3 becomes 2 1 0 3 before the
    // shuffle.
    std::swap(rndArray[0], rndArray[here]);
    // A Fisher-Yates shuffle over slots 1 and up; slot 0 is never picked and keeps the current
    // waypoint. It stops at 2 because slot 1 would have only itself to swap with.
    for (int k = count - 1; k > 1; --k) {
        std::uniform_int_distribution<int> pick(1, k);
        std::swap(rndArray[k], rndArray[pick(rand)]);
    }
    std::vector<Vec3> shuffled(count);
    for (int k = 0; k < count; ++k)
        shuffled[k] = wpPos[rndArray[k]];
    // From here wpPos is in visiting order, while rndArray[k] still tells which waypoint slot k
    // came from. Messages and stops are looked up by that original index.
    wpPos = std::move(shuffled);
    currentPoint = rndArray[0];
    buildTween(wpPos, closePath);
}

void hoMove::sendMessages(int point) {
    // Also the way out when no messages are set, as the list is then empty.
    if (point < 0 || point >= static_cast<int>(_messages.size())) return;
    // A handler may change this mover (SetPath resizes _messages), so the list is copied first.
    const std::vector<WaypointMessage> batch = _messages[point].messages;
    for (const WaypointMessage& m : batch) {
        if (m.message.empty()) continue;
        // A message without a target goes to the mover's own object.
        GameObject* target = m.target ? m.target.get() : &gameObject();
        if (m.broadcast)
            runtime().broadcastMessage(*target, m.message, m.value.value);
        else
            runtime().sendMessage(*target, m.message, m.value.value);
    }
}

void hoMove::playClip(const std::string& clip) {
    AnimationPlayer* player = anim.get();
    if (clip.empty() || !player) return;
    if (crossfade)
        player->crossFade(clip, 0.2f);
    else
        player->play(clip);
}

float hoMove::stopTime(int point) const {
    // Points outside the list count as having no stop.
    return point >= 0 && point < static_cast<int>(StopAtPoint.size()) ? StopAtPoint[point] : 0.0f;
}

WaitUntil hoMove::stopAtWaypoint(float seconds) {
    service().tweens().pause(tween);
    playClip(idleAnim);
    // The end is taken on the scaled clock, so the stop lasts as long as that clock needs to
    // advance, not a fixed real time.
    const double end = runtime().scaledClock() + seconds;
    // Pause ends the stop early; Move then holds in resumed(), and the rest of the stop is not
    // made up after Resume.
    return until([this, end] { return waiting || runtime().scaledClock() >= end; });
}

WaitUntil hoMove::resumed() {
    return until([this] { return !waiting; });
}

Routine hoMove::Move() {
    // This walk's own number. Each await and each batch of messages below is followed by a
    // comparison with it, since other code can stop or restart the mover in between.
    const uint32_t run = run_;
    TweenService& tweens = service();
    TweenSystem& system = tweens.tweens();

    if (moveToPath) {
        // Lead-in: a short path from where the object stands through the first waypoints, played up to
        // the first waypoint only, so the object joins the path along its curve.
        const int count = static_cast<int>(waypoints.size());
        // The number of waypoints in the lead-in: one for a path of 1 or 2, two for 3, and three
        // for 4 or more. The later ones only shape the curve.
        const int joined = std::max(std::min(count, 4) - 1, 1);
        // Taken in the same space as pathPosition returns, so the start and the waypoints can
        // share one tween.
        std::vector<Vec3> lead{local ? gameObject().localPosition() : gameObject().position()};
        for (int k = 0; k < joined; ++k)
            if (const GameObject* w = waypoints[k].get()) lead.push_back(pathPosition(*w));
        buildTween(lead, false);
        system.playBetween(tween, 0, 1);
        // playBetween has just started the tween, so a pause asked for earlier must be applied
        // again. With segmentPlaying_ set below, Resume will play it on.
        if (waiting) system.pause(tween);
        segmentPlaying_ = true;
        co_await tweenFinished(tweens, tween);
        segmentPlaying_ = false;
        // Checked before killTween: if a newer walk has begun, the tween belongs to that walk.
        if (stale(run)) co_return;
        // The lead-in happens once; a later StartMove puts the object straight on the path unless
        // the flag is set again.
        moveToPath = false;
        killTween();
        // Computed after the lead-in, so waypoints that moved meanwhile are taken where they are
        // now.
        computeWpPos();
    } else {
        computeWpPos();
        placeOnPath();
    }

    if (looptype == LoopType::random)
        startRandomRound();
    else
        buildTween(wpPos, closePath);

    for (;;) {
        // The index of the last point, and so the number of segments: four waypoints give 3,
        // played as 0-1, 1-2 and 2-3.
        const int last = static_cast<int>(wpPos.size()) - 1;
        for (int i = 0; i < last; ++i) {
            sendMessages(currentPoint);
            // A handler may have called Stop or SetPath, so the walk may be over by now.
            if (stale(run)) co_return;
            if (const float pause = stopTime(currentPoint); pause > 0.0f) {
                co_await stopAtWaypoint(pause);
                if (stale(run)) co_return;
            }
            // Comes after the stop because Pause cuts the stop short; it also catches a handler
            // that paused the mover.
            if (waiting) {
                co_await resumed();
                if (stale(run)) co_return;
            }
            // Needed again for each segment, as a stop or a pause may have switched to the idle
            // clip.
            playClip(walkAnim);
            // Segments go by i, not currentPoint: the tween's points already lie in visiting
            // order, while currentPoint names the waypoint in the original order.
            system.playBetween(tween, i, i + 1);
            tweens.applyNow(tween);
            segmentPlaying_ = true;
            co_await tweenFinished(tweens, tween);
            segmentPlaying_ = false;
            // A killed tween reads as finished; without this check the walk would race through the
            // remaining waypoints inside one frame.
            if (stale(run) || !system.isAlive(tween)) co_return;

            // On the way back of a ping-pong the points are reversed, so the waypoint number
            // falls: 3, 2, 1, 0. In a random round the first segment ends at rndArray[1], hence
            // the increment before the lookup.
            if (repeat)
                --currentPoint;
            else if (looptype == LoopType::random)
                currentPoint = rndArray[std::min(++rndIndex, last)];
            else
                ++currentPoint;
        }

        // The end waypoint gets its messages and stop here. Ping-pong and random begin their next
        // round at this same waypoint, so doing it here for them would do it twice.
        if (looptype != LoopType::pingPong && looptype != LoopType::random) {
            sendMessages(currentPoint);
            if (stale(run)) co_return;
            if (const float pause = stopTime(currentPoint); pause > 0.0f) {
                co_await stopAtWaypoint(pause);
                if (stale(run)) co_return;
            }
        }

        // One waypoint has nowhere to go: every loop type ends like none.
        if (looptype == LoopType::none || last < 1) {
            // The object stays where the last segment left it; only the tween is removed.
            killTween();
            playClip(idleAnim);
            co_return;
        }
        switch (looptype) {
        case LoopType::loop:
            if (closePath) {
                if (waiting) {
                    co_await resumed();
                    if (stale(run)) co_return;
                }
                playClip(walkAnim);
                // The closing segment from the last waypoint to the first: with four waypoints,
                // from point 3 to point 4 of the closed path.
                system.playBetween(tween, last, last + 1);
                tweens.applyNow(tween);
                segmentPlaying_ = true;
                co_await tweenFinished(tweens, tween);
                segmentPlaying_ = false;
                if (stale(run) || !system.isAlive(tween)) co_return;
            } else {
                // An open path jumps back to its start before the first waypoint's messages and stop.
                system.gotoDistance(tween, 0.0f, false);
                tweens.applyNow(tween);
            }
            // Changed only after the closing segment, so the first waypoint's messages go out at
            // the top of the next round, on arrival.
            currentPoint = 0;
            break;
        case LoopType::pingPong:
            // Turning round means a new tween over reversed points. currentPoint is left alone:
            // after a forward run over four waypoints it is 3, which is point 0 of the reversed
            // list.
            killTween();
            repeat = !repeat;
            computeWpPos(repeat);
            buildTween(wpPos, closePath);
            break;
        case LoopType::random:
            // The new round starts from currentPoint, where the last one ended, so the object
            // doesn't jump.
            startRandomRound();
            break;
        case LoopType::none:
            break;
        }
    }
}

void WaypointMessage::describe(RecordBuilder<WaypointMessage>& b) {
    b.field("target", &WaypointMessage::target)
        .field("message", &WaypointMessage::message)
        .field("value", &WaypointMessage::value)
        .field("broadcast", &WaypointMessage::broadcast);
}

void MessageOptions::describe(RecordBuilder<MessageOptions>& b) {
    b.field("messages", &MessageOptions::messages);
}

const ClassDesc& hoMove::describe() {
    static const ClassDesc d = ClassBuilder<hoMove>("hoMove")
                                   .field("pathContainer", &hoMove::pathContainer)
                                   .field("pathtype", &hoMove::pathtype)
                                   .field("onStart", &hoMove::onStart)
                                   .field("moveToPath", &hoMove::moveToPath)
                                   .field("closePath", &hoMove::closePath)
                                   .field("orientToPath", &hoMove::orientToPath)
                                   .field("local", &hoMove::local)
                                   .field("lookAhead", &hoMove::lookAhead)
                                   .field("sizeToAdd", &hoMove::sizeToAdd)
                                   .field("StopAtPoint", &hoMove::StopAtPoint)
                                   .field("_messages", &hoMove::_messages)
                                   .field("timeValue", &hoMove::timeValue)
                                   .field("speed", &hoMove::speed)
                                   .field("easetype", &hoMove::easetype)
                                   .field("looptype", &hoMove::looptype)
                                   .field("waypoints", &hoMove::waypoints)
                                   .field("currentPoint", &hoMove::currentPoint)
                                   .field("repeat", &hoMove::repeat)
                                   .field("lockAxis", &hoMove::lockAxis)
                                   .field("lockPosition", &hoMove::lockPosition)
                                   .field("anim", &hoMove::anim)
                                   .field("walkAnim", &hoMove::walkAnim)
                                   .field("idleAnim", &hoMove::idleAnim)
                                   .field("crossfade", &hoMove::crossfade)
                                   .field("wpPos", &hoMove::wpPos)
                                   .field("rndArray", &hoMove::rndArray)
                                   .field("rndIndex", &hoMove::rndIndex)
                                   .field("waiting", &hoMove::waiting)
                                   .field("originSpeed", &hoMove::originSpeed)
                                   .op("StartMove", &hoMove::StartMove)
                                   .op("Stop", &hoMove::Stop)
                                   .op("Reset", &hoMove::Reset)
                                   .op("Pause", &hoMove::Pause)
                                   .op("Resume", &hoMove::Resume)
                                   .op("ChangeSpeed", &hoMove::ChangeSpeed)
                                   .op("speedZero", &hoMove::speedZero)
                                   .classWide("instance", &hoMove::instance)
                                   .build();
    return d;
}

} // namespace tg::game

namespace tg {

Json Codec<game::MessageValue>::toJson(const game::MessageValue& v) {
    // Each stored type is written as its own kind of JSON value. NoValue needs its own branch
    // because it stands for null.
    return std::visit(
        [](const auto& x) -> Json {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, NoValue>)
                return nullptr;
            else
                return x;
        },
        v.value);
}

bool Codec<game::MessageValue>::fromJson(const Json& j, game::MessageValue& v, const LoadContext&,
                                         std::string& error) {
    // The order decides the type: 3 becomes an int and 3.0 a float. An integer jsonToInt refuses
    // isn't turned into a float but ends in the error, which leaves v as it was.
    if (j.is_null())
        v.value = NoValue{};
    else if (j.is_boolean())
        v.value = j.get<bool>();
    else if (int i = 0; j.is_number_integer() && jsonToInt(j, i))
        v.value = i;
    else if (float f = 0; !j.is_number_integer() && jsonToFloat(j, f))
        v.value = f;
    else if (j.is_string())
        v.value = j.get<std::string>();
    else
        return (error = "expected null, true or false, a number or a string"), false;
    return true;
}

} // namespace tg
