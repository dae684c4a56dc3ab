#pragma once
// The controller of one race: the countdown and the heads-up display, pause and the panel buttons, the
// audio gating, the opponent catch-up and the traffic ramps, and the race state other components read.
// It sits on the player's bike, so the bike's trigger contacts and the crash message reach it.
//
// One class over several files: race_start.cpp (wake and level start), race_frame.cpp (the per-frame
// steps), race_buttons.cpp (pause, resume, menu, restart, next, the ad moments, the display routines),
// race_results.cpp (what the end panels tell of the ride).
#include "engine/audio/audio_components.h"
#include "engine/core/class_desc.h"
#include "engine/core/missing_refs.h"
#include "engine/core/object.h"
#include "engine/ui/ui_components.h"
#include "game/hooks.h"

#include <optional>

namespace tg {
class PrefsStore;
} // namespace tg

namespace tg::game {

// What the end panels tell of one ride.
struct RideResult {
    float seconds = 0;   // from the level's start to the finish line (or the winning overtake)
    int place = 0;       // at the decision, 1 = first; 0 when it could not be read
    int racers = 0;      // riders in the race, the player included; 0 when unknown
    int coinsEarned = 0; // picked up on this ride, plus the finish reward
    int balance = 0;     // "Coins" once the ride's coins are paid
    bool won = false;
    // Began at a checkpoint after a revival: its time is not the whole course, so it keeps no best time.
    bool revived = false;
    std::optional<float> best; // the level's best time after this ride; empty when none is kept
    bool newBest = false;      // this ride set it
    FailReason failReason = FailReason::None;
};

class gameplay_manger : public Component {
public:
    // Scene references and tuning, in the order designers know them.
    ObjectRef Waringgpannal;
    ObjectRef cam3;
    ObjectRef ContainTrans, ContainerOrig;
    Ref<AudioSource> adsorc;
    Ref<AudioSource> Yahoo;
    Ref<AudioSource> firework;
    ObjectRef game_pnl;
    ObjectRef pause_pnl;
    ObjectRef fail_pnl;
    ObjectRef complete_pnl;
    ObjectRef Ad_pnl;
    float faketimer = 0;
    Ref<Text> timerText;
    ObjectRef Racemanager;
    ObjectRef LapPanel3;
    int currentPosition = 0;
    int temp = 4;
    int count = 0;
    ObjectRef EliminateText;
    float maximum_speed = 10;
    float maximum_speed_2 = 30;
    float t = 0;
    float t1 = 0;
    ObjectRef enemy;
    Ref<Text> Lap1Speed;
    Ref<Text> OvertakeText;
    Ref<Text> Lap2Speed, Lap3Speed;
    ObjectRef Lap1speed;
    ObjectRef Boost;
    ObjectRef OvertakeObject;
    ObjectRef CurrentUpdate;
    Ref<Text> TotalSpeedText, CurrentSpeedText;
    ObjectRef Rotationcam;
    ObjectRef DirectionLight;
    Ref<Text> cointext;
    ObjectRef RevivalPannal;

    // Race state shared for the whole run; it outlives the scene.
    static inline float timer = 0;
    static inline bool isComplete = false;
    static inline bool isFinish = false;
    static inline bool isFailed = false;
    static inline bool isCheck = false;
    static inline Ref<gameplay_manger> instance;
    static inline bool isManu = false;
    static inline bool overtake = true;
    static inline bool FirstPos = true;
    static inline int TotalSpeed = 0;
    static inline bool isLap1 = true;
    static inline bool isLap2 = true;
    static inline bool isLap3 = true;

    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;

    // Failure and revival.
    void LevelFailedDueToCrash();
    void Failedftn();
    void Reveive();
    void FailPannal();
    void RevivleByCoin();
    void Objectof();
    void Rewarded_Video();
    void WatchYes();
    void WatchNO();
    void Restartfromfail();
    // Completion.
    Routine CompleteLevel();
    void complete();
    // The overtaking rule of "level5", once a frame while the clock runs.
    void overtakingRule();
    // Why the race is being lost, for the failure panel: the first reason of a ride stands, and a race
    // already won is not lost.
    void noteFailReason(FailReason why);
    const RideResult& rideResult() const { return ride_; }

    void time_scale_zero();
    void pause();
    // The game went to the background: a race being ridden pauses, and stays paused on the way back.
    void OnApplicationPause(bool paused);
    void resume();
    void menu();
    void restart();
    void next();
    void FailAds();
    void CompleteAds();
    void PauseAds();
    Routine Start1();
    Routine Start3();
    Routine Start5();
    Routine overtakeTextShow();
    Routine WaitAndPrint();

    static const ClassDesc& describe();

private:
    // The steps of one frame, in order.
    void showCoins();
    void freezeAtFinish();
    void backKey();
    void gateAudio();
    void countDown();
    void timeOut();
    void catchUp();
    void trafficRamps();
    void rampTraffic(GameObject* traffic);
    void finishSequence();
    void lapReadout(int lap);
    void finishFailure();
    // The race position from Racemanager, or empty (logged once) when it cannot be read.
    std::optional<int> racePosition();
    void unlockThisLevel();
    // Fills the ride's result as it is won: place, balance, and the level's best time kept when beaten.
    void recordWin(std::optional<int> place);

    // Helpers over the scene references: a missing one logs its line once and the step is skipped.
    bool showing(const ObjectRef& panel);
    void setShown(const ObjectRef& panel, bool shown);
    void setText(const Ref<Text>& text, const std::string& value);
    void playSource(const Ref<AudioSource>& source);
    static GameObject& colliderObject(Collider& collider);
    void enableOwnAudio();
    void disableOwnAudio();
    // The race as the player set it to be heard: the own source (the race music) enabled at the music
    // volume and the listener at 0.5, each 0 while its switch is "OFF".
    void playRaceAudio();
    void setOwnVolume(float volume);
    void setListenerVolume(float volume);
    PrefsStore* store();
    template <typename F> void missing(const F& field, std::string_view detail = {}) {
        refs_.report(*this, field, detail);
    }

    MissingRefs refs_;
    RideResult ride_;
};

// Tells the end panel it sits on what the ride came to: its time, place, coins (the balance counting up
// to the new one), the level's best time with a mark when it was just beaten, or why the race was lost.
// Fields left empty show nothing. It reads the running level controller every frame while it shows.
// The count is heard on the AudioSource of its own object: a tick now and then as the number climbs and a
// chime when it lands, while "SoundStatus" is "ON", at the sound slider's share. That source is meant to
// ignore the listener volume, which holds the level silent behind the panel.
class RaceResults : public Component {
public:
    Ref<Text> rideTime;
    Ref<Text> place;
    Ref<Text> coinsEarned;
    Ref<Text> balance;
    Ref<Text> bestTime;
    ObjectRef newBest; // shown only when this ride set the best time
    Ref<Text> failReason;
    float countSeconds = 1.5f; // real seconds the balance takes to count up (time nearly stops behind)
    AudioClipRef countTick;    // as the balance climbs; "" = silent
    AudioClipRef countDone;    // once, when it reaches the new balance; "" = silent
    float tickEvery = 0.15f;   // real seconds at least between two ticks, however many coins go by

    void onEnable() override;
    void update() override;
    static const ClassDesc& describe();

private:
    // The sounds of the count from `from` as it shows `shown` on its way to `target`.
    void soundCount(int from, int shown, int target);
    void playCountSound(const AudioClipRef& clip, const char* field);

    float counted_ = 0;    // real seconds since the panel showed
    int tickedAt_ = 0;     // the balance shown at the last tick, or where the count began
    float lastTick_ = -1;  // counted_ at the last tick; below 0 before the first
    bool started_ = false; // tickedAt_ holds the count's start
    bool landed_ = false;  // the closing chime has sounded
    MissingRefs refs_;
};

// The failure panel's line for a reason ("Time ran out").
std::string failReasonText(FailReason why, int place);

} // namespace tg::game
