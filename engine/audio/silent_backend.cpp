// The silent backend: no device, but every voice keeps its state and plays its buffer's length forward in
// time, so game logic that waits for a sound to end behaves as it does with sound.
#include "engine/audio/audio_backend.h"

#include <cmath>
#include <vector>

namespace tg::audio {
namespace {

// Keeps only the length of a sound, since nothing is ever mixed.
struct SilentBuffer {
    double seconds = 0;
    bool used = false;
};

// Playback position of one voice. The offset is in seconds of the buffer, so pitch changes how
// fast it moves, not its range.
struct SilentVoice {
    uint32_t buffer = 0;
    float pitch = 1;
    bool loop = false;
    VoiceState state = VoiceState::Stopped;
    double offset = 0;
    bool used = false;
};

// Ids are slot index + 1; freed slots are reused.
template <typename T> uint32_t allocate(std::vector<T>& slots) {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].used) {
            // Resets the slot so nothing of its former owner survives. With ids 1, 2 and 3 in use
            // and 2 freed, the next call returns 2 again, so an id must not be kept after its
            // destroy call.
            slots[i] = T{};
            slots[i].used = true;
            return static_cast<uint32_t>(i + 1);
        }
    }
    slots.push_back(T{});
    slots.back().used = true;
    return static_cast<uint32_t>(slots.size());
}

class SilentBackend final : public AudioBackend {
public:
    uint32_t createBuffer(const PcmSound& sound) override {
        if (sound.frames() == 0) return 0;
        uint32_t id = allocate(buffers_);
        buffers_[id - 1].seconds = sound.seconds();
        return id;
    }
    void destroyBuffer(uint32_t buffer) override {
        // Only marks the slot free; voices that hold this id are not touched.
        if (SilentBuffer* b = findBuffer(buffer)) b->used = false;
    }
    uint32_t createVoice() override { return allocate(voices_); }
    void destroyVoice(uint32_t voice) override {
        if (SilentVoice* v = find(voice)) v->used = false;
    }
    void setBuffer(uint32_t voice, uint32_t buffer) override {
        if (SilentVoice* v = find(voice)) {
            v->buffer = buffer;
            // A new buffer stops and rewinds the voice, as the OpenAL backend does by stopping the
            // source first.
            v->state = VoiceState::Stopped;
            v->offset = 0;
        }
    }
    void setGain(uint32_t, float) override {}
    void setPitch(uint32_t voice, float pitch) override {
        if (SilentVoice* v = find(voice)) v->pitch = pitch;
    }
    void setLooping(uint32_t voice, bool loop) override {
        if (SilentVoice* v = find(voice)) v->loop = loop;
    }
    void setPlacement(uint32_t, const Vec3&, bool) override {}
    void setDistances(uint32_t, float, float) override {}

    void play(uint32_t voice) override {
        SilentVoice* v = find(voice);
        if (!v) return;
        // Like OpenAL: without samples a voice stops at once.
        if (length(*v) <= 0) {
            v->state = VoiceState::Stopped;
            v->offset = 0;
            return;
        }
        // A paused voice goes on from its offset; a stopped or already playing one starts again
        // from zero.
        if (v->state != VoiceState::Paused) v->offset = 0;
        v->state = VoiceState::Playing;
    }
    void pause(uint32_t voice) override {
        // A stopped voice stays stopped, so a later play() starts it from the beginning.
        if (SilentVoice* v = find(voice); v && v->state == VoiceState::Playing) v->state = VoiceState::Paused;
    }
    void stop(uint32_t voice) override {
        if (SilentVoice* v = find(voice)) {
            v->state = VoiceState::Stopped;
            v->offset = 0;
        }
    }
    VoiceState state(uint32_t voice) override {
        SilentVoice* v = find(voice);
        return v ? v->state : VoiceState::Stopped;
    }
    double offset(uint32_t voice) override {
        SilentVoice* v = find(voice);
        return v ? v->offset : 0.0;
    }
    void setOffset(uint32_t voice, double seconds) override {
        SilentVoice* v = find(voice);
        if (!v || v->state == VoiceState::Stopped) return;
        // An offset outside the buffer is ignored and the old position stays, and so is one set on
        // a stopped voice.
        if (seconds >= 0 && seconds < length(*v)) v->offset = seconds;
    }
    void setListenerGain(float) override {}
    void setListenerPose(const Vec3&, const Vec3&, const Vec3&) override {}

    // The only place where time passes, so a voice never ends unless the caller keeps advancing.
    // Take a 2 s buffer at offset 1.5 and pitch 2: advancing 0.5 s gives 2.5, which wraps to 0.5
    // when looping and otherwise stops the voice at offset 0.
    void advance(double seconds) override {
        if (seconds <= 0) return;
        for (SilentVoice& v : voices_) {
            if (!v.used || v.state != VoiceState::Playing) continue;
            double len = length(v);
            v.offset += seconds * v.pitch;
            if (v.offset < len) continue;
            if (v.loop) {
                // The remainder, not one subtraction, because a long step may cover several loops:
                // 7 s into a 2 s buffer lands at 1.
                v.offset = std::fmod(v.offset, len);
            } else {
                v.state = VoiceState::Stopped;
                v.offset = 0;
            }
        }
    }

private:
    // Returns null for id 0, an id out of range or a freed slot. The pointer leads into the
    // vector, so it must not be held across createVoice(), which may move the slots.
    SilentVoice* find(uint32_t id) {
        return id > 0 && id <= voices_.size() && voices_[id - 1].used ? &voices_[id - 1] : nullptr;
    }
    SilentBuffer* findBuffer(uint32_t id) {
        return id > 0 && id <= buffers_.size() && buffers_[id - 1].used ? &buffers_[id - 1] : nullptr;
    }
    double length(const SilentVoice& v) {
        SilentBuffer* b = findBuffer(v.buffer);
        // A voice without a live buffer has length 0, which is how play() knows there is nothing
        // to play.
        return b ? b->seconds : 0.0;
    }

    std::vector<SilentBuffer> buffers_;
    std::vector<SilentVoice> voices_;
};

} // namespace

std::unique_ptr<AudioBackend> makeSilentBackend() {
    return std::make_unique<SilentBackend>();
}

} // namespace tg::audio
