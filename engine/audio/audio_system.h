#pragma once
// The sound system: clips, sources and the one listener, on OpenAL Soft.
//
// Users hold small value handles (index + generation) to clips and sources; a handle whose thing is gone
// reads as empty, calls on it do nothing and getters return the defaults. Positions are in the world frame
// (x right, y up, z forward, left-handed); the system mirrors z into OpenAL's right-handed frame.
//
// Backends: a real output device, OpenAL Soft's loopback device (mixes into a buffer on render(), for tests),
// and silent. Opening never fails: without a device the system runs silent after one warning line, and every
// call still keeps its state, so a source plays for its clip's length as update() moves time on.
//
// Index: handles and settings, then AudioSystem (clips, sources, one-shots, listener, per-frame update).
#include "engine/audio/wav.h"
#include "engine/core/math.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tg {

namespace audio {
class AudioBackend;
}

// A clip: one sound's samples, shared by any number of sources.
struct AudioClipHandle {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 only in the empty handle
    bool empty() const { return generation == 0; }
    bool operator==(const AudioClipHandle&) const = default;
};

// A source: one sound emitter (clip, volume, pitch, placement) with its own playback.
struct AudioSourceHandle {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 only in the empty handle
    bool empty() const { return generation == 0; }
    bool operator==(const AudioSourceHandle&) const = default;
};

enum class AudioBackendKind {
    Device,   // the default output device
    Loopback, // OpenAL Soft's loopback device: nothing is heard, render() mixes on demand
    Silent,   // no device; state and timing only
};

// Builds an AudioSystem.
struct AudioSettings {
    AudioBackendKind backend =
        AudioBackendKind::Device;   // asked for; falls back to Silent when it cannot open
    int loopbackSampleRate = 48000; // frames per second mixed by render()
    int oneShotVoices = 16;         // voices shared by every playOneShot; when all sound, the oldest is cut
};

class AudioSystem {
public:
    explicit AudioSystem(const AudioSettings& settings = {});
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The backend really in use (Silent when the one asked for could not open).
    AudioBackendKind backend() const { return backendKind_; }
    // Why the system runs silent ("" when it does not).
    const std::string& silentReason() const { return silentReason_; }

    // --- Clips ---

    // A WAV file (8/16-bit PCM, mono/stereo), loaded once per path and shared after. A missing or bad file
    // logs one warning naming it and gives an empty clip (length 0) that plays as silence.
    AudioClipHandle loadClip(const std::string& path);
    // A clip from samples in memory: interleaved, -1..1 (clamped), channels 1 or 2. Never cached.
    AudioClipHandle createClip(std::string name, std::span<const float> samples, int channels,
                               int sampleRate);
    // A clip from decoded 16-bit samples. Never cached.
    AudioClipHandle createClip(std::string name, const PcmSound& sound);
    // Frees a clip; every source using it stops and loses it, and a cached path loads afresh next time.
    void unloadClip(AudioClipHandle clip);
    bool exists(AudioClipHandle clip) const;
    // Seconds at pitch 1; 0 for an empty clip or handle.
    double clipLength(AudioClipHandle clip) const;
    // The path or the name given; "" for an empty handle.
    std::string_view clipName(AudioClipHandle clip) const;

    // --- Sources ---

    // A stopped, enabled, 2D source: volume 1, pitch 1, no loop, no clip.
    AudioSourceHandle createSource();
    // Stops it (one-shots included) and frees it; the handle reads empty after.
    void destroySource(AudioSourceHandle source);
    bool exists(AudioSourceHandle source) const;
    // Live sources, temporary ones included.
    size_t sourceCount() const;

    // Changing the clip stops the source.
    void setClip(AudioSourceHandle source, AudioClipHandle clip);
    AudioClipHandle clip(AudioSourceHandle source) const;
    // 0..1, clamped; usually 1. Applies at once, also to what is sounding.
    void setVolume(AudioSourceHandle source, float volume);
    float volume(AudioSourceHandle source) const;
    // Playback rate, 2 = an octave up; must be above 0 (other values log an error and are ignored).
    void setPitch(AudioSourceHandle source, float pitch);
    float pitch(AudioSourceHandle source) const;
    void setLoop(AudioSourceHandle source, bool loop);
    bool loop(AudioSourceHandle source) const;
    // Silences the source and its one-shots while they go on playing.
    void setMute(AudioSourceHandle source, bool mute);
    bool mute(AudioSourceHandle source) const;
    // A disabled source stops and ignores play and playOneShot until enabled again (enabling does not play).
    void setEnabled(AudioSourceHandle source, bool enabled);
    bool enabled(AudioSourceHandle source) const;
    // A source that ignores the listener volume is heard at its own volume however low the listener is set
    // (a panel's sounds over a level held silent); the background still silences it. Usually false.
    void setIgnoreListenerVolume(AudioSourceHandle source, bool ignore);
    bool ignoreListenerVolume(AudioSourceHandle source) const;
    // 0 = 2D (heard at the listener, no panning or distance), 1 = 3D at its position. OpenAL cannot blend, so
    // values below 0.5 count as 2D. Stereo clips are never panned.
    void setSpatialBlend(AudioSourceHandle source, float blend);
    float spatialBlend(AudioSourceHandle source) const;
    // World position in metres; heard only when 3D.
    void setPosition(AudioSourceHandle source, const Vec3& position);
    Vec3 position(AudioSourceHandle source) const;
    // 3D fall-off: full volume within minDistance (usual 1 m), volume ~ minDistance / distance beyond it, no
    // further fall past maxDistance (usual 500 m). minDistance > 0, maxDistance >= minDistance.
    void setDistances(AudioSourceHandle source, float minDistance, float maxDistance);

    // Plays the clip from the start (restarts a playing source); a paused source resumes where it was,
    // its paused one-shots too. Does nothing without a clip or while disabled.
    void play(AudioSourceHandle source);
    // Holds the source and its one-shots where they are.
    void pause(AudioSourceHandle source);
    // Stops the source and its one-shots and rewinds.
    void stop(AudioSourceHandle source);
    // Playing its own clip (one-shots do not count; a paused source is not playing).
    bool isPlaying(AudioSourceHandle source) const;
    bool isPaused(AudioSourceHandle source) const;
    // Seconds into the clip (wraps when looping); 0 when stopped.
    double time(AudioSourceHandle source) const;
    // Seeks a playing or paused source; ignored when stopped or past the clip's end.
    void setTime(AudioSourceHandle source, double seconds);

    // Plays a clip once over whatever the source plays, at the source's volume × volumeScale (0..1) with its
    // pitch, mute and placement; stop() and pause() reach it, isPlaying() does not see it.
    void playOneShot(AudioSourceHandle source, AudioClipHandle clip, float volumeScale = 1);
    // Plays a clip once, 3D at a world point, on a temporary source that update() frees when it ends.
    // Returns that source (empty for an empty clip).
    AudioSourceHandle playClipAtPoint(AudioClipHandle clip, const Vec3& position, float volume = 1);

    // --- Listener ---

    // The global volume over every sound but those that ignore it, 0..1 (clamped); usually 1. 0 silences
    // them all.
    void setListenerVolume(float volume);
    float listenerVolume() const { return listenerVolume_; }
    // Everything silent while the application is in the background, whatever the volume says; the volume
    // comes back as it was.
    void setSuspended(bool suspended);
    bool suspended() const { return suspended_; }
    // Where the ears are: world position and rotation (looking along rotation × +z, up rotation × +y).
    void setListenerPose(const Vec3& position, const Quat& rotation);
    Vec3 listenerPosition() const { return listenerPosition_; }
    Quat listenerRotation() const { return listenerRotation_; }

    // --- Per frame ---

    // Once a frame with the real (unscaled) frame time in seconds: frees finished temporary sources and
    // one-shot voices; the silent backend plays time forward by realSeconds.
    void update(double realSeconds);

    // Loopback only: mixes the next frames into interleaved stereo floats (size = 2 × frames) and returns
    // true; elsewhere fills silence and returns false.
    bool render(std::span<float> interleavedStereo);
    // The loopback mixing rate (frames per second).
    int sampleRate() const { return sampleRate_; }

private:
    struct ClipSlot;
    struct SourceSlot;
    struct OneShotVoice;

    AudioClipHandle addClip(std::string name, const PcmSound& sound);
    ClipSlot* find(AudioClipHandle clip);
    const ClipSlot* find(AudioClipHandle clip) const;
    SourceSlot* find(AudioSourceHandle source);
    const SourceSlot* find(AudioSourceHandle source) const;
    uint32_t bufferOf(AudioClipHandle clip) const;
    // Pushes gain, pitch and placement of a source to its own voice and to its one-shot voices.
    void applyGain(AudioSourceHandle handle, const SourceSlot& slot);
    void applyPlacement(AudioSourceHandle handle, const SourceSlot& slot);
    void applyPitch(AudioSourceHandle handle, const SourceSlot& slot);
    void configureVoice(uint32_t voice, const SourceSlot& slot, float gain);
    // What a voice of this source at this volume is sent: mute and the listener volume applied.
    float heardGain(const SourceSlot& slot, float volume) const;
    void stopOneShots(AudioSourceHandle owner);

    std::unique_ptr<audio::AudioBackend> backend_;
    AudioBackendKind backendKind_ = AudioBackendKind::Silent;
    std::string silentReason_;
    int sampleRate_ = 0;

    std::vector<ClipSlot> clips_;
    std::unordered_map<std::string, AudioClipHandle> clipsByPath_;
    std::vector<SourceSlot> sources_;
    std::vector<uint32_t> freeSources_;
    std::vector<OneShotVoice> oneShots_;
    uint64_t oneShotSerial_ = 0;
    bool warnedNoVoice_ = false;

    float listenerVolume_ = 1;
    bool suspended_ = false;
    Vec3 listenerPosition_{0, 0, 0};
    Quat listenerRotation_{1, 0, 0, 0};
};

} // namespace tg
