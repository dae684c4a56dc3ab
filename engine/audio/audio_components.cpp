/*
 * Connects scene objects to the sound system that AudioService holds. A source gets its handle in
 * awake, and the other methods test that handle before touching `audio_`, so an empty handle turns
 * them into no-ops or default answers. Public fields are the wanted state and `sent_` is the state
 * last passed on; push compares the two and forwards the differences. Setters store a field and
 * then push, while starting a sound also pushes and places first. Listeners hold no state here:
 * they add and remove themselves in the service, which also keeps the listener volume.
 */
#include "engine/audio/audio_components.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"

#include <algorithm>

namespace tg {

// --- AudioSource ---

const ClassDesc& AudioSource::describe() {
    // Built once, on the first call. The strings are the names that scene files and calls by name
    // use, so renaming one breaks the data that refers to it.
    static const ClassDesc d = ClassBuilder<AudioSource>("AudioSource")
                                   .field("clip", &AudioSource::clip)
                                   .field("volume", &AudioSource::volume)
                                   .field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume)
                                   .field("pitch", &AudioSource::pitch)
                                   .field("loop", &AudioSource::loop)
                                   .field("mute", &AudioSource::mute)
                                   .field("playOnAwake", &AudioSource::playOnAwake)
                                   .field("spatialBlend", &AudioSource::spatialBlend)
                                   .field("minDistance", &AudioSource::minDistance)
                                   .field("maxDistance", &AudioSource::maxDistance)
                                   .op("Play", &AudioSource::Play)
                                   .op("Pause", &AudioSource::Pause)
                                   .op("UnPause", &AudioSource::UnPause)
                                   .op("Stop", &AudioSource::Stop)
                                   .build();
    return d;
}

void AudioSource::awake() {
    audio_ = runtime().service<AudioService>();
    if (!audio_) {
        log::warningf("{}: AudioSource has no AudioService in this runtime; it keeps its settings and plays "
                      "nothing",
                      gameObject().path());
        return;
    }
    handle_ = audio_->system().createSource();
    // Silent until onEnable: a source that starts disabled must not play.
    audio_->system().setEnabled(handle_, false);
    // A full push is needed because `sent_` starts with default values: a field that equals its
    // default would look already sent, though the new source has been told nothing.
    push(true);
}

void AudioSource::onEnable() {
    if (handle_.empty()) return;
    // Enabling has to come before Play, which is ignored while the source is not live.
    audio_->system().setEnabled(handle_, true);
    audio_->addSource(*this);
    place();
    if (playOnAwake) Play();
}

void AudioSource::onDisable() {
    if (handle_.empty()) return;
    audio_->system().setEnabled(handle_, false);
    audio_->removeSource(*this);
}

void AudioSource::onDestroy() {
    if (handle_.empty()) return;
    audio_->system().destroySource(handle_);
    // Emptying the handle makes later calls on this component do nothing instead of reaching a
    // freed source.
    handle_ = {};
}

// Dereferences `audio_` unchecked, so callers must first make sure that `handle_` is not empty.
void AudioSource::push(bool all) {
    AudioSystem& s = audio_->system();
    // Clips are compared by name, so resolve runs only when the name changes. The name is recorded
    // whatever resolve returns, so a missing clip is not looked up again on each push.
    if (all || clip.name() != sent_.clip) {
        s.setClip(handle_, clip.resolve(*audio_, this, "clip"));
        sent_.clip = clip.name();
    }
    if (all || volume != sent_.volume) s.setVolume(handle_, sent_.volume = volume);
    // Bad values from a file or a direct write log once per change, not once per frame.
    if (all || pitch != sent_.pitch) {
        // Recorded even when rejected. If 1.5 is in use and 0 is written, `sent_` holds 0 and the
        // sound stays at 1.5; writing 1.5 again differs from 0 and is sent.
        sent_.pitch = pitch;
        if (pitch > 0)
            s.setPitch(handle_, pitch);
        else
            log::errorf("{}: AudioSource.pitch must be above 0 (got {}); it keeps its last pitch",
                        gameObject().path(), pitch);
    }
    if (all || loop != sent_.loop) s.setLoop(handle_, sent_.loop = loop);
    if (all || mute != sent_.mute) s.setMute(handle_, sent_.mute = mute);
    if (all || ignoreListenerVolume != sent_.ignoreListenerVolume)
        s.setIgnoreListenerVolume(handle_, sent_.ignoreListenerVolume = ignoreListenerVolume);
    if (all || spatialBlend != sent_.spatialBlend)
        s.setSpatialBlend(handle_, sent_.spatialBlend = spatialBlend);
    // The two distances are checked and sent as a pair, since the validity of one depends on the
    // other.
    if (all || minDistance != sent_.minDistance || maxDistance != sent_.maxDistance) {
        sent_.minDistance = minDistance;
        sent_.maxDistance = maxDistance;
        if (minDistance > 0 && maxDistance >= minDistance)
            s.setDistances(handle_, minDistance, maxDistance);
        else
            log::errorf(
                "{}: AudioSource distances need 0 < minDistance <= maxDistance (got {} and {}); it keeps "
                "its last ones",
                gameObject().path(), minDistance, maxDistance);
    }
}

void AudioSource::place() {
    audio_->system().setPosition(handle_, gameObject().position());
}

void AudioSource::Play() {
    if (handle_.empty()) return;
    // Fields written directly since the last push must arrive before the sound starts, or it would
    // begin with old settings or the old clip.
    push(false);
    place();
    audio_->system().play(handle_);
}

void AudioSource::Pause() {
    if (!handle_.empty()) audio_->system().pause(handle_);
}

void AudioSource::UnPause() {
    // The paused test matters because play would restart a playing source and start a stopped one.
    if (!handle_.empty() && audio_->system().isPaused(handle_)) audio_->system().play(handle_);
}

void AudioSource::Stop() {
    if (!handle_.empty()) audio_->system().stop(handle_);
}

bool AudioSource::isPlaying() const {
    return !handle_.empty() && audio_->system().isPlaying(handle_);
}

bool AudioSource::isPaused() const {
    return !handle_.empty() && audio_->system().isPaused(handle_);
}

double AudioSource::time() const {
    return handle_.empty() ? 0.0 : audio_->system().time(handle_);
}

void AudioSource::setTime(double seconds) {
    if (!handle_.empty()) audio_->system().setTime(handle_, seconds);
}

void AudioSource::playOneShot(const AudioClipRef& oneShot, float volumeScale) {
    // This test cannot be left to the other overload, because resolve below already dereferences
    // `audio_`.
    if (handle_.empty()) return;
    playOneShot(oneShot.resolve(*audio_, this, "playOneShot"), volumeScale);
}

void AudioSource::playOneShot(AudioClipHandle oneShot, float volumeScale) {
    if (handle_.empty()) return;
    push(false);
    place();
    audio_->system().playOneShot(handle_, oneShot, volumeScale);
}

AudioClipHandle AudioSource::clipHandle() const {
    // Asks the sound system, so a `clip` written directly does not show here until it is pushed.
    return handle_.empty() ? AudioClipHandle{} : audio_->system().clip(handle_);
}

void AudioSource::setClip(AudioClipRef newClip) {
    clip = std::move(newClip);
    // With an empty handle only the field changes, and the full push in awake sends it later. A
    // clip with the name already sent is not sent again.
    if (!handle_.empty()) push(false);
}

void AudioSource::setVolume(float newVolume) {
    volume = std::clamp(newVolume, 0.0f, 1.0f);
    if (!handle_.empty()) push(false);
}

void AudioSource::setPitch(float newPitch) {
    // Written as a negated test so that NaN is refused too; `newPitch <= 0` would let it through.
    if (!(newPitch > 0)) {
        log::errorf("{}: AudioSource pitch must be above 0 (got {}); keeping {}", gameObject().path(),
                    newPitch, pitch);
        return;
    }
    pitch = newPitch;
    if (!handle_.empty()) push(false);
}

void AudioSource::setLoop(bool on) {
    loop = on;
    if (!handle_.empty()) push(false);
}

void AudioSource::setMute(bool on) {
    mute = on;
    if (!handle_.empty()) push(false);
}

void AudioSource::setIgnoreListenerVolume(bool on) {
    ignoreListenerVolume = on;
    if (!handle_.empty()) push(false);
}

void AudioSource::setSpatialBlend(float blend) {
    spatialBlend = std::clamp(blend, 0.0f, 1.0f);
    if (!handle_.empty()) push(false);
}

void AudioSource::setDistances(float newMinDistance, float newMaxDistance) {
    // Both fields are stored before the push so they are judged together: going from 1 and 500 to
    // 600 and 800 one at a time would pass through 600 and 500, which is refused.
    minDistance = newMinDistance;
    maxDistance = newMaxDistance;
    if (!handle_.empty()) push(false);
}

// --- AudioListener ---

const ClassDesc& AudioListener::describe() {
    static const ClassDesc d = ClassBuilder<AudioListener>("AudioListener").build();
    return d;
}

float AudioListener::volume(const Runtime& runtime) {
    const AudioService* audio = runtime.service<AudioService>();
    return audio ? audio->listenerVolume() : 1.0f;
}

void AudioListener::setVolume(Runtime& runtime, float volume) {
    if (AudioService* audio = runtime.service<AudioService>()) audio->setListenerVolume(volume);
}

// Registration comes first because it can make this listener the active one. When another listener
// is active, its pose is left alone.
void AudioListener::onEnable() {
    if (AudioService* audio = runtime().service<AudioService>()) {
        audio->addListener(*this);
        // The ears move at once, so a sound started this frame is heard from here.
        if (audio->activeListener() == this)
            audio->system().setListenerPose(gameObject().position(), gameObject().rotation());
    }
}

void AudioListener::onDisable() {
    if (AudioService* audio = runtime().service<AudioService>()) audio->removeListener(*this);
}

} // namespace tg
