/*
 * Plays effect clips through the audio system and keeps one background music source in step with
 * its switch. Both switches are class-wide ints shared by the two classes: effects test theirs at
 * the moment of playing, while the music changes only when BgMusicCheck runs. The music is reached
 * through the class-wide audioEffect, which awake fills, so the static music functions need no
 * PlaySound at hand and do nothing while that reference is empty. MyAudioSettings loads the stored
 * switches in start and then calls BgMusicCheck again, since an earlier check may have used the
 * values from before loading.
 */
#include "game/audio/play_sound.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/prefs/prefs_service.h"
#include "game/progress/progress.h"

namespace tg::game {

const ClassDesc& PlaySound::describe() {
    using P = PlaySound;
    static const ClassDesc d = ClassBuilder<P>("PlaySound")
                                   .field("buttonClickSound", &P::buttonClickSound)
                                   .field("BoostSound", &P::BoostSound)
                                   .field("ExplosionSound", &P::ExplosionSound)
                                   .field("deathSound", &P::deathSound)
                                   .field("crowSound", &P::crowSound)
                                   .op("PlayAirplaneSound", &P::PlayAirplaneSound)
                                   .op("PlayExplosionSound", &P::PlayExplosionSound)
                                   .op("PlayButtonSound", &P::PlayButtonSound)
                                   .op("PlayDeathSound", &P::PlayDeathSound)
                                   .op("PlayCrowSound_1", &P::PlayCrowSound_1)
                                   .op("PlayCrowSound_2", &P::PlayCrowSound_2)
                                   .op("BgMusicCheck", &P::bgMusicCheckOp)
                                   .op("PauseBgMusic", &P::pauseBgMusicOp)
                                   .classWide("audioEffect", &P::audioEffect)
                                   .classWide("deathSoundIndex", &P::deathSoundIndex)
                                   .classWide("instance", &P::instance)
                                   .build();
    return d;
}

// The clip goes to a source the caller supplies; PlayClipAtPoint is the variant for callers that
// have only a position.
void PlaySound::PlayEffect(AudioSource& source, const AudioClipRef& clip, float volume) {
    if (MyAudioSettings::soundEffects != 1) return;
    source.playOneShot(clip, volume);
}

void PlaySound::PlayClipAtPoint(Runtime& runtime, const AudioClipRef& clip, const Vec3& position,
                                float volume) {
    // An empty clip is turned away before the service lookup, and without an AudioService the call
    // ends silently, because resolving a clip needs that service.
    if (MyAudioSettings::soundEffects != 1 || clip.empty()) return;
    if (auto* audio = runtime.service<AudioService>())
        audio->system().playClipAtPoint(clip.resolve(*audio), position, volume);
}

void PlaySound::playHere(const AudioClipRef& clip, const char* field) {
    if (MyAudioSettings::soundEffects != 1) return;
    auto* audio = runtime().service<AudioService>();
    if (!audio || clip.empty()) return;
    // Past the guard the switch can only be 1, so the volume passed here is 1.0.
    audio->system().playClipAtPoint(clip.resolve(*audio, this, field), gameObject().position(),
                                    static_cast<float>(MyAudioSettings::soundEffects));
}

// A scene may fill a list with fewer clips than the code asks for. With one clip in crowSound,
// PlayCrowSound_2 asks for element 1, the test 1 < 1 fails and a warning is logged instead of
// reading past the end. With effects off the warning is skipped too.
void PlaySound::playElement(const std::vector<AudioClipRef>& clips, size_t index, const char* field) {
    if (index < clips.size())
        playHere(clips[index], field);
    else if (MyAudioSettings::soundEffects == 1)
        log::warningf("{}: PlaySound.{} has no element {}", gameObject().path(), field, index);
}

void PlaySound::PlayAirplaneSound() {
    playHere(BoostSound, "BoostSound");
}
void PlaySound::PlayExplosionSound() {
    playHere(ExplosionSound, "ExplosionSound");
}
void PlaySound::PlayButtonSound() {
    playHere(buttonClickSound, "buttonClickSound");
}
void PlaySound::PlayCrowSound_1() {
    playElement(crowSound, 0, "crowSound");
}
void PlaySound::PlayCrowSound_2() {
    playElement(crowSound, 1, "crowSound");
}

void PlaySound::PlayDeathSound() {
    if (MyAudioSettings::soundEffects != 1) return;
    // The guard comes first so that a silent death does not use up a turn. From 1 the index goes
    // to 0, then back to 1. It has to stay 0 or 1: a 2 would become -1, which the cast to size_t
    // turns into a huge index that playElement rejects.
    deathSoundIndex = 1 - deathSoundIndex;
    playElement(deathSound, static_cast<size_t>(deathSoundIndex), "deathSound");
}

void PlaySound::BgMusicCheck() {
    AudioSource* music = audioEffect.get();
    if (!music) return;
    // Paused music is resumed, and Play is kept for music that is neither paused nor playing.
    // Music already playing is left alone, so repeated calls do not restart it.
    if (MyAudioSettings::background != 1)
        music->Pause();
    else if (music->isPaused())
        music->UnPause();
    else if (!music->isPlaying())
        music->Play();
}

void PlaySound::PauseBgMusic() {
    // The background switch is not touched, so the next BgMusicCheck resumes the music if the
    // switch is still 1.
    if (AudioSource* music = audioEffect.get()) music->Pause();
}

void PlaySound::awake() {
    // Has to precede BgMusicCheck, which works on this reference. On an object without an
    // AudioSource it becomes empty, and the music functions then do nothing until another
    // PlaySound wakes.
    audioEffect = gameObject().getComponent<AudioSource>();
    BgMusicCheck();
    instance = this;
}

void PlaySound::onEnable() {
    // This acts on audioEffect, which belongs to the newest PlaySound and not necessarily to this
    // object.
    BgMusicCheck();
}

const ClassDesc& MyAudioSettings::describe() {
    using M = MyAudioSettings;
    static const ClassDesc d = ClassBuilder<M>("MyAudioSettings")
                                   .op("ToggleSoundEffects", &M::ToggleSoundEffects)
                                   .op("ToggleBackgroundSound", &M::ToggleBackgroundSound)
                                   .classWide("background", &M::background)
                                   .classWide("soundEffects", &M::soundEffects)
                                   .build();
    return d;
}

namespace {

// Stores 1 − switch, flushes, and flips the switch the same way; the stored value. Without a store the
// switch still flips, so the game goes on with what the player chose.
int toggleSaved(Runtime& runtime, std::string_view key, int& value) {
    // Expects 0 or 1, which swap into each other; a 3 would become -2, which the readers also
    // treat as off.
    value = 1 - value;
    if (auto* prefs = runtime.service<PrefsService>()) {
        prefs->store().setInt(key, value);
        prefs->store().flush();
    }
    return value;
}

// The stored switch when there is one; otherwise the current one is stored.
void loadOrSeed(PrefsStore& store, std::string_view key, int& value) {
    // The presence of the key decides, not its value, so a stored 0 is kept as a real choice. A
    // seeded value is set without the flush that a toggle does.
    if (store.hasKey(key))
        value = store.getInt(key);
    else
        store.setInt(key, value);
}

} // namespace

int MyAudioSettings::ToggleSaveSoundEffectsSettings(Runtime& runtime) {
    // No follow-up call is needed, because the effect methods read soundEffects each time they
    // play.
    return toggleSaved(runtime, keys::kSFX, soundEffects);
}

int MyAudioSettings::ToggleSaveBackgroundSoundSettings(Runtime& runtime) {
    return toggleSaved(runtime, keys::kBackgroundSound, background);
}

void MyAudioSettings::ToggleSoundEffects() {
    ToggleSaveSoundEffectsSettings(runtime());
}
void MyAudioSettings::ToggleBackgroundSound() {
    ToggleSaveBackgroundSoundSettings(runtime());
}

void MyAudioSettings::start() {
    if (auto* prefs = runtime().service<PrefsService>()) {
        loadOrSeed(prefs->store(), keys::kSFX, soundEffects);
        loadOrSeed(prefs->store(), keys::kBackgroundSound, background);
    }
    // The switches are loaded before this lookup, so they hold the stored values even when the
    // scene has no music and the method returns early.
    AudioSource* music = PlaySound::audioEffect.get();
    if (!music) {
        log::warningf("{}: MyAudioSettings finds no PlaySound with an AudioSource in this scene",
                      gameObject().path());
        return;
    }
    // Pausing or playing is settled before the mute is lifted, so music that is switched off is
    // already paused when its source becomes audible again.
    PlaySound::BgMusicCheck();
    music->setMute(false);
}

} // namespace tg::game
