#pragma once
// The effect player and its two switches.
//
// PlaySound plays the game's effect clips once at its object's position, while the effects switch
// (MyAudioSettings::soundEffects) is 1. The audio source on the most recently created PlaySound object is
// the background music, played or paused by BgMusicCheck from the background switch
// (MyAudioSettings::background). MyAudioSettings reads both switches from "SFX" and "BackgroundSound" as its
// scene starts (writing them when absent) and toggles them; a toggle of the background switch is heard at
// the next BgMusicCheck, not at once.
#include "engine/audio/audio_components.h"
#include "engine/core/class_desc.h"
#include "engine/core/object.h"

#include <vector>

namespace tg::game {

class PlaySound : public Component {
public:
    // --- Editor fields ---
    AudioClipRef buttonClickSound;
    AudioClipRef BoostSound;
    AudioClipRef ExplosionSound;
    std::vector<AudioClipRef> deathSound; // two clips, played by turns
    std::vector<AudioClipRef> crowSound;  // two calls

    // --- Class-wide ---
    static inline Ref<AudioSource> audioEffect; // the background music: the newest PlaySound's own source
    static inline int deathSoundIndex = 1;      // the death clip played last; the first call plays element 0
    static inline Ref<PlaySound> instance;      // the newest PlaySound

    // Both play nothing while the effects switch is off.
    static void PlayEffect(AudioSource& source, const AudioClipRef& clip, float volume);
    static void PlayClipAtPoint(Runtime& runtime, const AudioClipRef& clip, const Vec3& position,
                                float volume);

    void PlayAirplaneSound();
    void PlayExplosionSound();
    void PlayButtonSound();
    void PlayDeathSound();
    void PlayCrowSound_1();
    void PlayCrowSound_2();

    // Plays (or resumes) the background music while the background switch is 1, pauses it otherwise.
    static void BgMusicCheck();
    static void PauseBgMusic();

    void awake() override;
    void onEnable() override;
    static const ClassDesc& describe();

private:
    // The class-wide operations, for bindings by name.
    void bgMusicCheckOp() { BgMusicCheck(); }
    void pauseBgMusicOp() { PauseBgMusic(); }
    void playHere(const AudioClipRef& clip, const char* field);
    void playElement(const std::vector<AudioClipRef>& clips, size_t index, const char* field);
};

class MyAudioSettings : public Component {
public:
    static inline int background = 1;   // 1: the background music plays; anything else: paused
    static inline int soundEffects = 1; // 1: effect clips play; anything else: silent

    // Stores "SFX" = 1 − soundEffects, flushes the store, flips soundEffects the same way; returns "SFX".
    static int ToggleSaveSoundEffectsSettings(Runtime& runtime);
    // The same for "BackgroundSound" and background; the music follows at the next BgMusicCheck.
    static int ToggleSaveBackgroundSoundSettings(Runtime& runtime);

    // For buttons: the toggles without the result.
    void ToggleSoundEffects();
    void ToggleBackgroundSound();

    void start() override;
    static const ClassDesc& describe();
};

} // namespace tg::game
