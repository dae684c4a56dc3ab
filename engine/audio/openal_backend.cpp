// The OpenAL Soft backend, on a real output device or on the loopback device that mixes into our own buffer.
// Several systems may live at once (tests), so every call first makes this context current.
#include "engine/audio/audio_backend.h"
#include <cstdlib>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fmt/format.h>

#include <vector>

namespace tg::audio {
namespace {

// Owns the device and the context it is given. Buffers and voices are plain OpenAL names that
// belong to the instance that made them. Id 0 means no object: the create calls return it on
// failure, and the calls that take a voice do nothing for it.
class OpenAlBackend final : public AudioBackend {
public:
    OpenAlBackend(ALCdevice* device, ALCcontext* context, LPALCRENDERSAMPLESSOFT renderSamples)
        : device_(device), context_(context), renderSamples_(renderSamples) {}

    ~OpenAlBackend() override {
        // Unbinds only our own context, so another live system keeps its context current. A
        // context has to stop being current before it is destroyed.
        if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        // Comes last because OpenAL refuses to close a device that still has a context.
        alcCloseDevice(device_);
    }

    uint32_t createBuffer(const PcmSound& sound) override {
        // Empty sounds are refused here, and so is any channel count without a matching 16-bit
        // format below.
        if (sound.frames() == 0 || (sound.channels != 1 && sound.channels != 2)) return 0;
        bind();
        // OpenAL holds the first error until it is read, so an old one left by another call would
        // make this creation look failed.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) return 0;
        // The size is in bytes over all channels: 22050 stereo frames are 44100 samples, so 88200
        // bytes. OpenAL copies the data, so the sound may be freed afterwards.
        alBufferData(buffer, sound.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                     sound.samples.data(), static_cast<ALsizei>(sound.samples.size() * sizeof(int16_t)),
                     sound.sampleRate);
        // The name already exists when the upload fails, so it is deleted before 0 is returned, or
        // it would leak.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        return buffer;
    }
    void destroyBuffer(uint32_t buffer) override {
        if (buffer == 0) return;
        bind();
        ALuint id = buffer;
        // OpenAL will not delete a buffer that is still attached to a source. Give the voice
        // another buffer or 0, or destroy it, before this call.
        alDeleteBuffers(1, &id);
    }

    uint32_t createVoice() override {
        bind();
        // Clears any older error, as in createBuffer, so the check below sees only the result of
        // alGenSources.
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return 0;
        return source;
    }
    void destroyVoice(uint32_t voice) override {
        if (voice == 0) return;
        bind();
        ALuint id = voice;
        alSourceStop(id);
        alDeleteSources(1, &id);
    }

    void setBuffer(uint32_t voice, uint32_t buffer) override {
        if (!bind(voice)) return;
        // The buffer of a playing or paused source cannot be changed, so the voice is stopped
        // first. Buffer 0 detaches the current one.
        alSourceStop(voice);
        alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
    }
    void setGain(uint32_t voice, float gain) override {
        if (bind(voice)) alSourcef(voice, AL_GAIN, gain);
    }
    void setPitch(uint32_t voice, float pitch) override {
        if (bind(voice)) alSourcef(voice, AL_PITCH, pitch);
    }
    void setLooping(uint32_t voice, bool loop) override {
        if (bind(voice)) alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    void setPlacement(uint32_t voice, const Vec3& position, bool relative) override {
        if (!bind(voice)) return;
        // A relative position is measured from the listener, so (0, 0, 0) stays at the listener
        // wherever it moves.
        alSourcei(voice, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
        alSource3f(voice, AL_POSITION, position.x, position.y, position.z);
    }
    void setDistances(uint32_t voice, float minDistance, float maxDistance) override {
        if (!bind(voice)) return;
        // Under OpenAL's default clamped inverse model with a rolloff of 1, gain is minDistance /
        // distance between the two limits. With 2 and 20, a voice at 4 plays at half gain, and
        // from 20 outwards it stays at 0.1.
        alSourcef(voice, AL_REFERENCE_DISTANCE, minDistance);
        alSourcef(voice, AL_MAX_DISTANCE, maxDistance);
    }

    void play(uint32_t voice) override {
        // Resumes a paused source where it stood, but restarts one that is already playing from
        // the beginning.
        if (bind(voice)) alSourcePlay(voice);
    }
    void pause(uint32_t voice) override {
        if (bind(voice)) alSourcePause(voice);
    }
    void stop(uint32_t voice) override {
        if (bind(voice)) alSourceStop(voice);
    }
    VoiceState state(uint32_t voice) override {
        if (!bind(voice)) return VoiceState::Stopped;
        // The preset value is what remains if the query fails. A source that was never played
        // reports AL_INITIAL, which also falls through to Stopped.
        ALint state = AL_STOPPED;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return VoiceState::Playing;
        if (state == AL_PAUSED) return VoiceState::Paused;
        return VoiceState::Stopped;
    }
    double offset(uint32_t voice) override {
        if (!bind(voice)) return 0.0;
        ALfloat seconds = 0;
        // Counts seconds of the buffer, not of the clock: at pitch 2 it moves two seconds for each
        // second heard.
        alGetSourcef(voice, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    void setOffset(uint32_t voice, double seconds) override {
        if (!bind(voice)) return;
        alGetError();
        alSourcef(voice, AL_SEC_OFFSET, static_cast<ALfloat>(seconds));
        alGetError(); // an offset past the end is refused by OpenAL; nothing else to do
    }

    void setListenerGain(float gain) override {
        bind();
        alListenerf(AL_GAIN, gain);
    }
    void setListenerPose(const Vec3& position, const Vec3& forward, const Vec3& up) override {
        bind();
        alListener3f(AL_POSITION, position.x, position.y, position.z);
        // OpenAL expects the forward vector first and the up vector after it, in one array of six.
        const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }

    bool render(std::span<float> interleavedStereo) override {
        // A real device plays by itself and has no render function, so the caller is told that
        // nothing was written.
        if (!renderSamples_) return false;
        bind();
        // The count is in frames of two floats: a span of 960 floats asks for 480 frames. The
        // layout must match the stereo float format the loopback context was created with.
        renderSamples_(device_, interleavedStereo.data(),
                       static_cast<ALCsizei>(interleavedStereo.size() / 2));
        return true;
    }

private:
    void bind() {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }
    // Guard for the calls that take a voice: false means id 0, and the caller must then skip its
    // OpenAL call.
    bool bind(uint32_t voice) {
        if (voice == 0) return false;
        bind();
        return true;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    LPALCRENDERSAMPLESSOFT renderSamples_; // set on the loopback device only
};

} // namespace

// Opens the default output device. On failure it returns null and puts the cause in reason; on
// success reason is left untouched. The last argument of setenv is 0, so a log level already set
// in the environment wins.
std::unique_ptr<AudioBackend> openDeviceBackend(std::string& reason) {
    // OpenAL Soft prints its own device errors to standard error; our one warning line says it instead.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        reason = "no output device could be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        reason = fmt::format("the device refused a context (ALC error {:#x})", alcGetError(device));
        // No backend owns the device yet, so each failure path after opening has to close it.
        alcCloseDevice(device);
        return nullptr;
    }
    alcMakeContextCurrent(context);
    // From here the backend owns both handles; the null render function marks a real device.
    return std::make_unique<OpenAlBackend>(device, context, nullptr);
}

std::unique_ptr<AudioBackend> openLoopbackBackend(int sampleRate, std::string& reason) {
    // Asked with a null device, because the loopback functions are needed before there is a device
    // to ask.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        reason = "this OpenAL library has no ALC_SOFT_loopback extension";
        return nullptr;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !formatSupported || !renderSamples) {
        reason = "ALC_SOFT_loopback is announced but its functions are missing";
        return nullptr;
    }
    ALCdevice* device = openLoopback(nullptr);
    if (!device) {
        reason = "the loopback device could not be opened";
        return nullptr;
    }
    // Checked before the context is created, so an unusual sample rate gets its own clear reason.
    if (!formatSupported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        reason = fmt::format("the loopback device cannot mix stereo floats at {} Hz", sampleRate);
        alcCloseDevice(device);
        return nullptr;
    }
    // Plain stereo panning with no limiter, so what the tests measure is the mix itself.
    std::vector<ALCint> attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                      ALC_FLOAT_SOFT,           ALC_FREQUENCY,   sampleRate};
    // Optional attributes are added only when the device knows their extension.
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF"))
        attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter"))
        attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
    // OpenAL reads key and value pairs until it meets a zero key, so this must stay the last
    // entry.
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context) {
        reason = fmt::format("the loopback device refused a context (ALC error {:#x})", alcGetError(device));
        alcCloseDevice(device);
        return nullptr;
    }
    alcMakeContextCurrent(context);
    return std::make_unique<OpenAlBackend>(device, context, renderSamples);
}

} // namespace tg::audio
