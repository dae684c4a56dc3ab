#pragma once
// The sound system as a runtime service, and clips named in scene files.
//
// Components reach it through runtime().service<AudioService>(). Each frame it moves the sound on by the
// real frame time (beginFrame) and, once every object has moved (render), places each live AudioSource at its
// object, sends it any field written directly, and puts the ears on the first enabled AudioListener.
//
// Clip names: a bare name ("coin") is <sounds directory>/coin.wav; a value with a '/' or ending in ".wav" is
// a file path, taken as it is written (relative to the working directory).
#include "engine/audio/audio_system.h"
#include "engine/core/codec.h"
#include "engine/core/service.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tg {

class AudioService;
class AudioSource;
class AudioListener;

// A clip by name, as scene files write it ("clip": "coin"); "" is none. Found through the AudioService the
// first time it is needed and remembered after, so playing it looks nothing up.
class AudioClipRef {
public:
    AudioClipRef() = default;
    AudioClipRef(std::string nameOrPath) : name_(std::move(nameOrPath)) {}
    AudioClipRef(const char* nameOrPath) : name_(nameOrPath) {}

    const std::string& name() const { return name_; }
    bool empty() const { return name_.empty(); }
    // The clip in that service; empty for "" or a name with no file. The first miss logs one warning naming
    // the owner's object, class and field (owner may be null: then just the name and the file).
    AudioClipHandle resolve(AudioService& audio, const Component* owner = nullptr,
                            std::string_view field = {}) const;
    bool operator==(const AudioClipRef& other) const { return name_ == other.name_; }

private:
    std::string name_;
    mutable AudioClipHandle handle_;
    mutable uint64_t resolvedBy_ = 0; // serial of the service that resolved it; 0 = not yet
};

template <> struct Codec<AudioClipRef> {
    static std::string typeName() { return "clip"; }
    static Json toJson(const AudioClipRef& c) { return c.name(); }
    static bool fromJson(const Json& j, AudioClipRef& c, const LoadContext&, std::string& e) {
        if (j.is_null()) return (c = {}), true;
        if (!j.is_string()) return (e = "expected a clip name such as \"coin\", or \"\" for none"), false;
        c = AudioClipRef(j.get<std::string>());
        return true;
    }
};

class AudioService : public Service {
public:
    // Where the build writes the game's synthesised clips (engine_idle.wav, coin.wav ...).
    static std::filesystem::path defaultSoundsDirectory();
    // What a run asks for: headless runs are silent, windowed runs use the device (silent when none opens).
    static AudioSettings settingsFor(bool headless);

    explicit AudioService(const AudioSettings& settings = settingsFor(true),
                          std::filesystem::path soundsDirectory = defaultSoundsDirectory());
    ~AudioService() override;

    AudioSystem& system() { return system_; }
    const AudioSystem& system() const { return system_; }
    // Tells this service (and its sounds directory) apart from any other, for clip references that remember
    // what they found; changes with setSoundsDirectory.
    uint64_t serial() const { return serial_; }

    // --- Clips ---

    const std::filesystem::path& soundsDirectory() const { return soundsDirectory_; }
    // Clips found by name are looked up afresh after a change (tests point it at their own files).
    void setSoundsDirectory(std::filesystem::path directory);
    // The file a clip name stands for.
    std::filesystem::path clipPath(std::string_view nameOrPath) const;
    // The clip for a name or path, loaded once and cached; empty when there is no such file. Logs nothing
    // for a missing file (the caller names who asked); a file that is there but unreadable logs one warning
    // and plays as silence.
    AudioClipHandle findClip(std::string_view nameOrPath);
    // As findClip, with one warning per name that has no file.
    AudioClipHandle clip(std::string_view nameOrPath);

    // --- Listener and one-shots ---

    // The global volume over every sound but those that ignore it, 0..1 (clamped); usually 1.
    float listenerVolume() const { return system_.listenerVolume(); }
    void setListenerVolume(float volume) { system_.setListenerVolume(volume); }
    // Plays a clip once, 3D at a world point, on a temporary source freed when it ends; empty when the clip
    // is missing (one warning per name). A component's clip field goes through its cached handle instead:
    // system().playClipAtPoint(field.resolve(audio, this, "field"), position, volume).
    AudioSourceHandle playClipAtPoint(std::string_view nameOrPath, const Vec3& position, float volume = 1);
    // The listener whose pose the ears take: the first enabled one; nullptr when none.
    AudioListener* activeListener() const;

    // --- Called by the components as they enable and disable ---

    void addSource(AudioSource& source);
    void removeSource(AudioSource& source);
    void addListener(AudioListener& listener);
    void removeListener(AudioListener& listener);

    // --- Frame ---

    void beginFrame(Runtime&, float realDt) override;
    void render(Runtime&) override;

private:
    AudioSystem system_;
    uint64_t serial_;
    std::filesystem::path soundsDirectory_;
    std::unordered_map<std::string, AudioClipHandle> clipsByName_; // misses too, as empty handles
    std::unordered_set<std::string> warnedMissing_;
    std::vector<Ref<AudioSource>> sources_;     // live sources, in no order
    std::vector<Ref<AudioListener>> listeners_; // enabled listeners, oldest first
};

} // namespace tg
