#pragma once
// Internal: what AudioSystem asks of a sound backend. A voice is one playing channel (an OpenAL source);
// a buffer is one clip's samples. Ids are the backend's own; 0 means "none". Positions and directions arrive
// already in OpenAL's right-handed frame.
#include "engine/audio/wav.h"
#include "engine/core/math.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tg::audio {

enum class VoiceState { Stopped, Playing, Paused };

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // 0 when the samples are empty or the backend cannot hold them.
    virtual uint32_t createBuffer(const PcmSound& sound) = 0;
    virtual void destroyBuffer(uint32_t buffer) = 0;

    // 0 when no more voices can be made.
    virtual uint32_t createVoice() = 0;
    virtual void destroyVoice(uint32_t voice) = 0;

    // Only on a stopped voice; 0 detaches.
    virtual void setBuffer(uint32_t voice, uint32_t buffer) = 0;
    virtual void setGain(uint32_t voice, float gain) = 0;
    virtual void setPitch(uint32_t voice, float pitch) = 0;
    virtual void setLooping(uint32_t voice, bool loop) = 0;
    // relative = true: the position is taken from the listener (2D sounds sit at 0,0,0).
    virtual void setPlacement(uint32_t voice, const Vec3& position, bool relative) = 0;
    // Distance attenuation: full volume inside minDistance, no further fall beyond maxDistance (metres).
    virtual void setDistances(uint32_t voice, float minDistance, float maxDistance) = 0;

    // Play restarts a playing voice and resumes a paused one.
    virtual void play(uint32_t voice) = 0;
    virtual void pause(uint32_t voice) = 0;
    virtual void stop(uint32_t voice) = 0;
    virtual VoiceState state(uint32_t voice) = 0;
    // Position in the buffer in seconds; 0 when stopped.
    virtual double offset(uint32_t voice) = 0;
    virtual void setOffset(uint32_t voice, double seconds) = 0;

    virtual void setListenerGain(float gain) = 0;
    virtual void setListenerPose(const Vec3& position, const Vec3& forward, const Vec3& up) = 0;

    // Lets a backend without a clock of its own move its voices on (real seconds).
    virtual void advance(double /*seconds*/) {}
    // Loopback only: mixes frames of interleaved stereo floats; false elsewhere.
    virtual bool render(std::span<float> /*interleavedStereo*/) { return false; }
};

// Opens the default output device; nothing (and the reason) when there is none.
std::unique_ptr<AudioBackend> openDeviceBackend(std::string& reason);
// Opens OpenAL Soft's loopback device mixing stereo floats at sampleRate; nothing when the extension is
// missing.
std::unique_ptr<AudioBackend> openLoopbackBackend(int sampleRate, std::string& reason);
// Never fails: keeps every voice's state and plays time forward on advance().
std::unique_ptr<AudioBackend> makeSilentBackend();

} // namespace tg::audio
