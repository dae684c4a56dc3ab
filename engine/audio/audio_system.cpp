/*
 * Keeps the state of clips, sources and one-shot voices in slots and mirrors it into an audio
 * backend, which does the sounding. The source setters look up the slot behind a handle, store the
 * new value and then send it on, so the state is kept even for a source without a voice. Sources
 * share a clip through its backend buffer; a source has a voice of its own and borrows further
 * ones from a fixed one-shot pool. update has to run regularly: it moves the backend's time on,
 * takes back finished one-shot voices and destroys finished temporary sources.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tg {

using audio::VoiceState;

// Slots are reused after an unload. The generation tells the old clip's handles from the new
// one's, and starts at 1 because 0 marks the empty handle.
struct AudioSystem::ClipSlot {
    uint32_t generation = 1;
    bool alive = false;
    std::string name;
    double seconds = 0;
    uint32_t buffer = 0; // 0 for an empty clip
};

// Holds the full settings of a source, not just its voice, so getters answer from here and a
// borrowed one-shot voice can be set up from the same values.
struct AudioSystem::SourceSlot {
    uint32_t generation = 1;
    bool alive = false;
    uint32_t voice = 0; // 0 when the backend ran out of voices: the source keeps state but stays quiet
    AudioClipHandle clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool enabled = true;
    bool ignoreListenerVolume = false;
    float spatialBlend = 0;
    Vec3 position{0, 0, 0};
    float minDistance = 1;
    float maxDistance = 500;
    bool temporary = false; // made by playClipAtPoint, freed by update() when done
};

// One voice of the shared pool. The owner says whose stop, pause, volume, pitch and placement
// reach it.
struct AudioSystem::OneShotVoice {
    uint32_t voice = 0;
    AudioSourceHandle owner; // empty when free
    // Stays set after the sound ends, because the voice still holds that clip's buffer and
    // unloadClip must find it.
    AudioClipHandle clip;
    // Kept apart from the owner's volume so that applyGain can work out the product again when
    // that volume changes.
    float volumeScale = 1;
    uint64_t serial = 0; // start order, to cut the oldest when all are busy
};

namespace {

const char* backendName(AudioBackendKind kind) {
    switch (kind) {
    case AudioBackendKind::Device:
        return "device";
    case AudioBackendKind::Loopback:
        return "loopback";
    case AudioBackendKind::Silent:
        return "silent";
    }
    return "?";
}

// Clamps to 0..1; NaN reads 0.
float unit(float v) {
    // NaN fails the comparison and so takes the zero branch; 1.7 gives 1 and -0.2 gives 0.
    return v >= 0 ? std::min(v, 1.0f) : 0.0f;
}

// Our world is left-handed with z forward; OpenAL's is right-handed with -z forward.
Vec3 toOpenAl(const Vec3& v) {
    // Flipping one axis changes the handedness: (1, 2, 3) becomes (1, 2, -3). Directions go
    // through the same flip as positions.
    return {v.x, v.y, -v.z};
}

} // namespace

// Tries the backend asked for and puts the silent one in its place when that does not open. The
// rest of the class then uses backend_ without a null check.
AudioSystem::AudioSystem(const AudioSettings& settings) {
    std::string reason;
    switch (settings.backend) {
    case AudioBackendKind::Device:
        backend_ = audio::openDeviceBackend(reason);
        break;
    case AudioBackendKind::Loopback:
        backend_ = audio::openLoopbackBackend(settings.loopbackSampleRate, reason);
        // Only an opened loopback backend sets the rate; with the others sampleRate() stays 0.
        if (backend_) sampleRate_ = settings.loopbackSampleRate;
        break;
    case AudioBackendKind::Silent:
        reason = "the silent backend was chosen";
        break;
    }
    if (backend_) {
        backendKind_ = settings.backend;
    } else {
        backend_ = audio::makeSilentBackend();
        backendKind_ = AudioBackendKind::Silent;
        silentReason_ = reason;
        // Silence that was asked for (headless runs, tests) is no news; a device that failed is.
        if (settings.backend != AudioBackendKind::Silent)
            log::warningf("audio runs silent ({} backend asked): {}", backendName(settings.backend), reason);
    }
    // A negative count becomes 0, and with an empty pool playOneShot does nothing. The pool takes
    // its voices here, before any source can ask for one.
    oneShots_.resize(static_cast<size_t>(std::max(settings.oneShotVoices, 0)));
    for (OneShotVoice& v : oneShots_)
        v.voice = backend_->createVoice();
    // Sends the members' starting values, so the backend and the getters agree from the first
    // frame.
    backend_->setListenerGain(suspended_ ? 0.0f : 1.0f);
    setListenerPose(listenerPosition_, listenerRotation_);
}

// Voices go before buffers, since OpenAL will not delete a buffer that a source still holds. The
// body runs before the members are destroyed, so backend_ is still there to call.
AudioSystem::~AudioSystem() {
    for (OneShotVoice& v : oneShots_)
        backend_->destroyVoice(v.voice);
    for (SourceSlot& s : sources_)
        if (s.alive) backend_->destroyVoice(s.voice);
    for (ClipSlot& c : clips_)
        if (c.alive) backend_->destroyBuffer(c.buffer);
}

// --- Clips ---

AudioClipHandle AudioSystem::addClip(std::string name, const PcmSound& sound) {
    // Takes the first dead slot, else grows the vector. The slot keeps its generation: after clip
    // {3, 1} is unloaded, the next clip placed there is {3, 2}, and the old handle no longer
    // matches.
    size_t index = 0;
    while (index < clips_.size() && clips_[index].alive)
        ++index;
    if (index == clips_.size()) clips_.emplace_back();
    ClipSlot& slot = clips_[index];
    slot.alive = true;
    slot.name = std::move(name);
    slot.seconds = sound.seconds();
    slot.buffer = backend_->createBuffer(sound);
    // Buffer 0 is expected for a sound with no frames and a failure only for one that has some.
    // The length is then set to 0 so that it fits what is heard.
    if (slot.buffer == 0 && sound.frames() > 0) {
        log::warningf("sound '{}' could not be handed to the audio backend; it plays as silence", slot.name);
        slot.seconds = 0;
    }
    return {static_cast<uint32_t>(index), slot.generation};
}

// A file that fails to load still gets a live clip without samples, and that clip is cached as
// well. Later calls for the path return it without reading or warning again, until unloadClip
// drops the entry.
AudioClipHandle AudioSystem::loadClip(const std::string& path) {
    if (auto it = clipsByPath_.find(path); it != clipsByPath_.end()) return it->second;
    std::string error;
    std::optional<PcmSound> sound = loadWavFile(path, &error);
    if (!sound) log::warningf("cannot load sound '{}': {}; it plays as silence", path, error);
    AudioClipHandle handle = addClip(path, sound ? *sound : PcmSound{});
    clipsByPath_[path] = handle;
    return handle;
}

// Converts floats to 16-bit samples. With a wrong channel count the sound stays empty, and the
// caller still gets a valid handle, to a silent clip.
AudioClipHandle AudioSystem::createClip(std::string name, std::span<const float> samples, int channels,
                                        int sampleRate) {
    PcmSound sound;
    if (channels == 1 || channels == 2) {
        sound.channels = channels;
        sound.sampleRate = std::max(sampleRate, 1);
        // Drops an incomplete last frame: 7 stereo samples become 6.
        sound.samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
        for (size_t i = 0; i < sound.samples.size(); ++i) {
            // Clamping first keeps the scaled value within 16 bits: 1 gives 32767, -1 gives -32767
            // and 0.5 gives 16384.
            float s = samples[i] >= -1 ? std::min(samples[i], 1.0f) : -1.0f;
            sound.samples[i] = static_cast<int16_t>(std::lround(s * 32767.0f));
        }
    } else {
        log::errorf("sound '{}' has {} channels; give 1 (mono) or 2 (stereo)", name, channels);
    }
    return addClip(std::move(name), sound);
}

AudioClipHandle AudioSystem::createClip(std::string name, const PcmSound& sound) {
    return addClip(std::move(name), sound);
}

void AudioSystem::unloadClip(AudioClipHandle clip) {
    ClipSlot* slot = find(clip);
    if (!slot) return;
    // OpenAL keeps a buffer that a source holds, so let go of it everywhere first.
    for (size_t i = 0; i < sources_.size(); ++i) {
        SourceSlot& s = sources_[i];
        if (s.alive && s.clip == clip) {
            backend_->setBuffer(s.voice, 0);
            s.clip = {};
        }
    }
    for (OneShotVoice& v : oneShots_) {
        // Compares the clip and not the owner, because a finished voice has lost its owner but
        // still holds the buffer.
        if (v.clip != clip) continue;
        backend_->setBuffer(v.voice, 0);
        v.owner = {};
        v.clip = {};
    }
    // Without this, loadClip would go on returning the dead handle for the path.
    std::erase_if(clipsByPath_, [&](const auto& entry) { return entry.second == clip; });
    backend_->destroyBuffer(slot->buffer);
    *slot = ClipSlot{};
    // The reset put the generation back to 1; counting on from the old number keeps handles to the
    // unloaded clip from matching the slot's next one.
    slot->generation = clip.generation + 1;
}

bool AudioSystem::exists(AudioClipHandle clip) const {
    return find(clip) != nullptr;
}

double AudioSystem::clipLength(AudioClipHandle clip) const {
    const ClipSlot* slot = find(clip);
    return slot ? slot->seconds : 0.0;
}

// The view points into the slot's own string, so do not keep it across adding or unloading a clip,
// which can move or reset the slot.
std::string_view AudioSystem::clipName(AudioClipHandle clip) const {
    const ClipSlot* slot = find(clip);
    return slot ? std::string_view(slot->name) : std::string_view();
}

AudioSystem::ClipSlot* AudioSystem::find(AudioClipHandle clip) {
    // Casting const away is allowed here because this overload runs on a non-const object; it
    // keeps the lookup rules in one place.
    return const_cast<ClipSlot*>(std::as_const(*this).find(clip));
}
// A handle matches only a live slot of its own generation. The pointer holds until clips_ grows,
// so look it up again after adding a clip.
const AudioSystem::ClipSlot* AudioSystem::find(AudioClipHandle clip) const {
    if (clip.empty() || clip.index >= clips_.size()) return nullptr;
    const ClipSlot& slot = clips_[clip.index];
    return slot.alive && slot.generation == clip.generation ? &slot : nullptr;
}

// Gives 0 both for a dead handle and for a clip without samples, so callers need one test for
// "nothing to play".
uint32_t AudioSystem::bufferOf(AudioClipHandle clip) const {
    const ClipSlot* slot = find(clip);
    return slot ? slot->buffer : 0;
}

// --- Sources ---

AudioSourceHandle AudioSystem::createSource() {
    // Reuses the index freed last before growing the vector, so the slot count follows the highest
    // number of sources alive at once.
    uint32_t index;
    if (!freeSources_.empty()) {
        index = freeSources_.back();
        freeSources_.pop_back();
    } else {
        index = static_cast<uint32_t>(sources_.size());
        sources_.emplace_back();
    }
    SourceSlot& slot = sources_[index];
    // Saved across the reset below, which would set it back to 1 and let handles of an earlier
    // source in this slot match again.
    uint32_t generation = slot.generation;
    slot = SourceSlot{};
    slot.generation = generation;
    slot.alive = true;
    slot.voice = backend_->createVoice();
    // The source is still created, with voice 0. That 0 is passed to the backend by the calls
    // below and by the setters, so a backend has to accept it.
    if (slot.voice == 0 && !warnedNoVoice_) {
        log::warning("the audio device has no more voices; new sources stay quiet");
        warnedNoVoice_ = true;
    }
    configureVoice(slot.voice, slot, slot.volume);
    return {index, generation};
}

void AudioSystem::destroySource(AudioSourceHandle source) {
    SourceSlot* slot = find(source);
    if (!slot) return;
    // One-shots left running would belong to a handle that find rejects, and stop or pause could
    // no longer reach them.
    stopOneShots(source);
    backend_->destroyVoice(slot->voice);
    uint32_t generation = slot->generation + 1;
    *slot = SourceSlot{};
    // Counting past 4294967295 wraps to 0, which would make the next handle read as empty, so 0 is
    // skipped.
    slot->generation = generation == 0 ? 1 : generation;
    freeSources_.push_back(source.index);
}

bool AudioSystem::exists(AudioSourceHandle source) const {
    return find(source) != nullptr;
}

// Counts by walking the slots, since freed ones stay in the vector.
size_t AudioSystem::sourceCount() const {
    return static_cast<size_t>(
        std::count_if(sources_.begin(), sources_.end(), [](const SourceSlot& s) { return s.alive; }));
}

AudioSystem::SourceSlot* AudioSystem::find(AudioSourceHandle source) {
    return const_cast<SourceSlot*>(std::as_const(*this).find(source));
}
const AudioSystem::SourceSlot* AudioSystem::find(AudioSourceHandle source) const {
    if (source.empty() || source.index >= sources_.size()) return nullptr;
    const SourceSlot& slot = sources_[source.index];
    return slot.alive && slot.generation == source.generation ? &slot : nullptr;
}

// With volume 0.8 and listener volume 0.5 the result is 0.4, or 0.8 for a source that ignores the
// listener. Mute comes first, so it wins in both cases.
float AudioSystem::heardGain(const SourceSlot& slot, float volume) const {
    if (slot.mute) return 0.0f;
    return slot.ignoreListenerVolume ? unit(volume) : unit(volume) * listenerVolume_;
}

// Sends a source's settings to one voice, its own or a borrowed one. The gain passed in is the
// volume before mute and listener volume. Buffer and looping are not covered; callers set those
// themselves.
void AudioSystem::configureVoice(uint32_t voice, const SourceSlot& slot, float gain) {
    backend_->setGain(voice, heardGain(slot, gain));
    backend_->setPitch(voice, slot.pitch);
    // A 2D voice is put at offset zero from the listener and not at the source's position; a blend
    // of 0.4 is 2D, 0.5 is 3D.
    bool spatial = slot.spatialBlend >= 0.5f;
    backend_->setPlacement(voice, spatial ? toOpenAl(slot.position) : Vec3(0, 0, 0), !spatial);
    backend_->setDistances(voice, slot.minDistance, slot.maxDistance);
}

// The slot does not know its own index, so the handle comes along to find the one-shots it owns. A
// source at 0.5 with a one-shot scaled by 0.5 sends 0.25 to that voice, before the listener
// volume.
void AudioSystem::applyGain(AudioSourceHandle handle, const SourceSlot& slot) {
    backend_->setGain(slot.voice, heardGain(slot, slot.volume));
    for (OneShotVoice& v : oneShots_)
        if (v.owner == handle) backend_->setGain(v.voice, heardGain(slot, slot.volume * v.volumeScale));
}

void AudioSystem::applyPitch(AudioSourceHandle handle, const SourceSlot& slot) {
    backend_->setPitch(slot.voice, slot.pitch);
    for (OneShotVoice& v : oneShots_)
        if (v.owner == handle) backend_->setPitch(v.voice, slot.pitch);
}

// Includes the owned one-shots, so a sound already started moves along with its source.
void AudioSystem::applyPlacement(AudioSourceHandle handle, const SourceSlot& slot) {
    bool spatial = slot.spatialBlend >= 0.5f;
    Vec3 at = spatial ? toOpenAl(slot.position) : Vec3(0, 0, 0);
    backend_->setPlacement(slot.voice, at, !spatial);
    backend_->setDistances(slot.voice, slot.minDistance, slot.maxDistance);
    for (OneShotVoice& v : oneShots_) {
        if (v.owner != handle) continue;
        backend_->setPlacement(v.voice, at, !spatial);
        backend_->setDistances(v.voice, slot.minDistance, slot.maxDistance);
    }
}

void AudioSystem::setClip(AudioSourceHandle source, AudioClipHandle clip) {
    SourceSlot* slot = find(source);
    if (!slot) return;
    // A dead handle is stored as the empty one, so clip() does not return a clip that is gone.
    // Setting the clip the source already has still sends the buffer again.
    slot->clip = find(clip) ? clip : AudioClipHandle{};
    backend_->setBuffer(slot->voice, bufferOf(slot->clip));
}
AudioClipHandle AudioSystem::clip(AudioSourceHandle source) const {
    const SourceSlot* slot = find(source);
    return slot ? slot->clip : AudioClipHandle{};
}

void AudioSystem::setVolume(AudioSourceHandle source, float volume) {
    SourceSlot* slot = find(source);
    if (!slot) return;
    // The clamped value is what gets stored, so volume() returns 1 after setVolume(3).
    slot->volume = unit(volume);
    applyGain(source, *slot);
}
float AudioSystem::volume(AudioSourceHandle source) const {
    const SourceSlot* slot = find(source);
    return slot ? slot->volume : 1.0f;
}

void AudioSystem::setPitch(AudioSourceHandle source, float pitch) {
    SourceSlot* slot = find(source);
    if (!slot) return;
    // Written as a negated "above 0" so that NaN is refused too; infinity passes that test and is
    // caught by the second one.
    if (!(pitch > 0) || !std::isfinite(pitch)) {
        log::errorf("audio pitch must be above 0 (got {}); keeping {}", pitch, slot->pitch);
        return;
    }
    slot->pitch = pitch;
    applyPitch(source, *slot);
}
float AudioSystem::pitch(AudioSourceHandle source) const {
    const SourceSlot* slot = find(source);
    return slot ? slot->pitch : 1.0f;
}

void AudioSystem::setLoop(AudioSourceHandle source, bool loop) {
    SourceSlot* slot = find(source);
    if (!slot) return;
    slot->loop = loop;
    // Goes to the source's own voice only; one-shots do not loop, whatever their source does.
    backend_->setLooping(slot->voice, loop);
}
bool AudioSystem::loop(AudioSourceHandle source) const {
    const SourceSlot* slot = find(source);
    return slot && slot->loop;
}

void AudioSystem::setMute(AudioSourceHandle source, bool mute) {
    SourceSlot* slot = find(source);
    if (!slot) return;
    slot->mute = mute;
    applyGain(source, *slot);
}
bool AudioSystem::mute(AudioSourceHandle source) const {
    const SourceSlot* slot = find(source);
    return slot && slot->mute;
}

void AudioSystem::setEnabled(AudioSourceHandle source, bool enabled) {
    SourceSlot* slot = find(source);
    if (!slot) return;
    if (!enabled) stop(source);
    slot->enabled = enabled;
}
bool AudioSystem::enabled(AudioSourceHandle source) const {
    const SourceSlot* slot = find(source);
    return slot && slot->enabled;
}

void AudioSystem::setIgnoreListenerVolume(AudioSourceHandle source, bool ignore) {
    SourceSlot* slot = find(source);
    if (!slot) return;
    slot->ignoreListenerVolume = ignore;
    applyGain(source, *slot);
}
bool AudioSystem::ignoreListenerVolume(AudioSourceHandle source) const {
    const SourceSlot* slot = find(source);
    return slot && slot->ignoreListenerVolume;
}

void AudioSystem::setSpatialBlend(AudioSourceHandle source, float blend) {
    SourceSlot* slot = find(source);
    if (!slot) return;
    // Keeps the exact blend for the getter, although the voice only learns which side of 0.5 it is
    // on.
    slot->spatialBlend = unit(blend);
    applyPlacement(source, *slot);
}
float AudioSystem::spatialBlend(AudioSourceHandle source) const {
    const SourceSlot* slot = find(source);
    return slot ? slot->spatialBlend : 0.0f;
}

void AudioSystem::setPosition(AudioSourceHandle source, const Vec3& position) {
    SourceSlot* slot = find(source);
    if (!slot) return;
    slot->position = position;
    applyPlacement(source, *slot);
}
Vec3 AudioSystem::position(AudioSourceHandle source) const {
    const SourceSlot* slot = find(source);
    return slot ? slot->position : Vec3(0, 0, 0);
}

void AudioSystem::setDistances(AudioSourceHandle source, float minDistance, float maxDistance) {
    SourceSlot* slot = find(source);
    if (!slot) return;
    // The negated comparisons also refuse NaN. A minimum of 2 with a maximum of 1 is refused,
    // while equal values pass. The pair is taken or left as a whole.
    if (!(minDistance > 0) || !(maxDistance >= minDistance)) {
        log::errorf("audio distances need 0 < min <= max (got {} and {}); keeping {} and {}", minDistance,
                    maxDistance, slot->minDistance, slot->maxDistance);
        return;
    }
    slot->minDistance = minDistance;
    slot->maxDistance = maxDistance;
    applyPlacement(source, *slot);
}

void AudioSystem::play(AudioSourceHandle source) {
    SourceSlot* slot = find(source);
    if (!slot || !slot->enabled) return;
    // Only paused one-shots are started again; finished ones must not replay. This comes before
    // the clip test, so a source without a clip can still resume its one-shots.
    for (OneShotVoice& v : oneShots_)
        if (v.owner == source && backend_->state(v.voice) == VoiceState::Paused) backend_->play(v.voice);
    if (bufferOf(slot->clip) != 0) backend_->play(slot->voice);
}

void AudioSystem::pause(AudioSourceHandle source) {
    SourceSlot* slot = find(source);
    if (!slot) return;
    backend_->pause(slot->voice);
    // A paused voice keeps its owner, since update takes back only stopped ones, so a later play
    // finds it.
    for (OneShotVoice& v : oneShots_)
        if (v.owner == source) backend_->pause(v.voice);
}

void AudioSystem::stop(AudioSourceHandle source) {
    SourceSlot* slot = find(source);
    if (!slot) return;
    backend_->stop(slot->voice);
    stopOneShots(source);
}

void AudioSystem::stopOneShots(AudioSourceHandle owner) {
    for (OneShotVoice& v : oneShots_) {
        if (v.owner != owner) continue;
        backend_->stop(v.voice);
        // Clears the owner but leaves the clip recorded, because the voice goes on holding the
        // buffer until it is given another.
        v.owner = {};
    }
}

bool AudioSystem::isPlaying(AudioSourceHandle source) const {
    const SourceSlot* slot = find(source);
    return slot && backend_->state(slot->voice) == VoiceState::Playing;
}
bool AudioSystem::isPaused(AudioSourceHandle source) const {
    const SourceSlot* slot = find(source);
    return slot && backend_->state(slot->voice) == VoiceState::Paused;
}

double AudioSystem::time(AudioSourceHandle source) const {
    const SourceSlot* slot = find(source);
    // A voice that has come to its end reads 0 here, not the clip's length.
    if (!slot || backend_->state(slot->voice) == VoiceState::Stopped) return 0.0;
    return backend_->offset(slot->voice);
}
void AudioSystem::setTime(AudioSourceHandle source, double seconds) {
    const SourceSlot* slot = find(source);
    if (!slot || backend_->state(slot->voice) == VoiceState::Stopped) return;
    // The end itself is out of range: a 2 second clip takes 1.9 but not 2. With an empty clip the
    // length is 0, so 0 is refused as well.
    if (seconds < 0 || seconds >= clipLength(slot->clip)) return;
    backend_->setOffset(slot->voice, seconds);
}

// Borrows a pool voice, copies the source's current settings to it and starts it. The source's own
// voice and clip are left alone.
void AudioSystem::playOneShot(AudioSourceHandle source, AudioClipHandle clip, float volumeScale) {
    SourceSlot* slot = find(source);
    uint32_t buffer = bufferOf(clip);
    if (!slot || !slot->enabled || buffer == 0 || oneShots_.empty()) return;
    // A free voice, else the one that started first.
    OneShotVoice* pick = nullptr;
    for (OneShotVoice& v : oneShots_) {
        // This entry got no voice from the backend at construction and could not sound.
        if (v.voice == 0) continue;
        if (backend_->state(v.voice) == VoiceState::Stopped) {
            pick = &v;
            break;
        }
        // Reached only by playing or paused voices. With serials 7, 5 and 9 all busy, 5 is cut,
        // even if it is paused or belongs to another source.
        if (!pick || v.serial < pick->serial) pick = &v;
    }
    if (!pick) return;
    // Taking over the owner cuts a previous source off from this voice, so its later calls do not
    // touch the new sound.
    pick->owner = source;
    pick->clip = clip;
    pick->volumeScale = unit(volumeScale);
    pick->serial = ++oneShotSerial_;
    backend_->setBuffer(pick->voice, buffer);
    // Sent explicitly because configureVoice leaves looping alone.
    backend_->setLooping(pick->voice, false);
    configureVoice(pick->voice, *slot, unit(slot->volume * pick->volumeScale));
    backend_->play(pick->voice);
}

AudioSourceHandle AudioSystem::playClipAtPoint(AudioClipHandle clip, const Vec3& position, float volume) {
    // Checked before creating anything, so an empty or dead clip costs no source.
    if (bufferOf(clip) == 0) return {};
    AudioSourceHandle source = createSource();
    // The handle was just made, so the lookup finds it. Nothing below grows sources_, and the
    // pointer stays valid.
    SourceSlot* slot = find(source);
    // update destroys the source once its voice has stopped, so the returned handle goes dead by
    // itself. While paused it is kept.
    slot->temporary = true;
    slot->volume = unit(volume);
    slot->spatialBlend = 1;
    slot->position = position;
    // The fields were written straight to the slot, so one call sends them together instead of
    // going through the separate setters.
    configureVoice(slot->voice, *slot, slot->volume);
    // The clip has to be set before play, which does nothing for a source without a buffer.
    setClip(source, clip);
    play(source);
    return source;
}

// --- Listener ---

// The volume goes into each source's gain, not the device's listener gain, so a source may stand outside it
// (the end panels' sounds over a level held silent); the listener gain is left to the background.
void AudioSystem::setListenerVolume(float volume) {
    const float v = unit(volume);
    if (v == listenerVolume_) return; // the level sets it every frame
    // Stored before the loop, because heardGain reads the member.
    listenerVolume_ = v;
    // Walks by index because applyGain needs a handle, built here from the index and the slot's
    // generation.
    for (uint32_t i = 0; i < sources_.size(); ++i) {
        const SourceSlot& s = sources_[i];
        if (s.alive && !s.ignoreListenerVolume) applyGain({i, s.generation}, s);
    }
}

void AudioSystem::setSuspended(bool suspended) {
    suspended_ = suspended;
    // Uses the listener gain, which no volume setter touches, so volume changes made while
    // suspended are kept and heard on return.
    backend_->setListenerGain(suspended_ ? 0.0f : 1.0f);
}

void AudioSystem::setListenerPose(const Vec3& position, const Quat& rotation) {
    listenerPosition_ = position;
    listenerRotation_ = rotation;
    // OpenAL takes a forward and an up vector instead of a rotation. With no rotation, forward (0,
    // 0, 1) is sent as (0, 0, -1) and up stays (0, 1, 0).
    backend_->setListenerPose(toOpenAl(position), toOpenAl(rotation * Vec3(0, 0, 1)),
                              toOpenAl(rotation * Vec3(0, 1, 0)));
}

// --- Per frame ---

void AudioSystem::update(double realSeconds) {
    // Time moves first, so the states read below already show the sounds that ended within this
    // frame.
    backend_->advance(realSeconds);
    for (OneShotVoice& v : oneShots_)
        if (!v.owner.empty() && backend_->state(v.voice) == VoiceState::Stopped) v.owner = {};
    // destroySource resets the slot and lists its index as free but does not shrink the vector, so
    // the walk stays valid while sources are destroyed.
    for (uint32_t i = 0; i < sources_.size(); ++i) {
        const SourceSlot& s = sources_[i];
        if (s.alive && s.temporary && backend_->state(s.voice) == VoiceState::Stopped)
            destroySource({i, s.generation});
    }
}

bool AudioSystem::render(std::span<float> interleavedStereo) {
    // When the backend mixes nothing, the buffer is zeroed so that the caller does not read old
    // samples.
    if (backend_->render(interleavedStereo)) return true;
    std::fill(interleavedStereo.begin(), interleavedStereo.end(), 0.0f);
    return false;
}

} // namespace tg
