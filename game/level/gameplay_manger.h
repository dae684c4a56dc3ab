#pragma once
// The controller of one race: the countdown and the heads-up display, pause and the panel buttons, the
// audio gating, the opponent catch-up and the traffic ramps, and the race state other components read.
// It sits on the player's bike, so the bike's trigger contacts and the crash message reach it.
//
// One class over several files: race_start.cpp (wake and level start), race_frame.cpp (the per-frame
// steps), race_buttons.cpp (pause, resume, menu, restart, next, the ad moments, the display routines).
#include "engine/audio/audio_components.h"
#include "engine/core/class_desc.h"
#include "engine/core/missing_refs.h"
#include "engine/core/object.h"
#include "engine/ui/ui_components.h"

#include <optional>

namespace tg {
class PrefsStore;
} // namespace tg

namespace tg::game {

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
};

} // namespace tg::game
