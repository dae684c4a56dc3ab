/*
 * Turns clip names into handles, keeps the registered sources and listeners, and drives one
 * AudioSystem through the frame. A name goes through clipPath to a file, and findClip caches the
 * outcome; clip adds the warning, and AudioClipRef::resolve remembers its handle together with the
 * service's serial. Changing the sounds directory takes a new serial, which makes those remembered
 * handles out of date. In a frame, beginFrame advances playback, and render later sends source
 * state and the listener's pose.
 */
#include "engine/audio/audio_service.h"

#include "engine/audio/audio_components.h"
#include "engine/core/data_paths.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

#include <algorithm>
#include <atomic>

namespace tg {

namespace {

// The first value handed out is 1, so a reference whose resolvedBy_ is still 0 matches no service.
uint64_t nextServiceSerial() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

// "coin" is a name, while "sfx/coin" and "coin.wav" are paths; a path gets no ".wav" added.
bool isPath(std::string_view nameOrPath) {
    return nameOrPath.find('/') != std::string_view::npos || nameOrPath.ends_with(".wav");
}

} // namespace

// --- AudioClipRef ---

AudioClipHandle AudioClipRef::resolve(AudioService& audio, const Component* owner,
                                      std::string_view field) const {
    if (resolvedBy_ == audio.serial()) return handle_;
    // Recorded before the lookup, so a miss is remembered too and the warning below comes once per
    // reference and serial.
    resolvedBy_ = audio.serial();
    handle_ = name_.empty() ? AudioClipHandle{} : audio.findClip(name_);
    if (handle_.empty() && !name_.empty()) {
        std::string file = audio.clipPath(name_).string();
        if (owner)
            log::warningf("{}: {}.{}: no sound clip \"{}\" ({} not found); it plays nothing",
                          owner->gameObject().path(), owner->classDesc().name, field, name_, file);
        else
            log::warningf("no sound clip \"{}\" ({} not found); it plays nothing", name_, file);
    }
    return handle_;
}

// --- AudioService ---

std::filesystem::path AudioService::defaultSoundsDirectory() {
    return dataPaths().sounds;
}

AudioSettings AudioService::settingsFor(bool headless) {
    AudioSettings s;
    s.backend = headless ? AudioBackendKind::Silent : AudioBackendKind::Device;
    return s;
}

AudioService::AudioService(const AudioSettings& settings, std::filesystem::path soundsDirectory)
    : system_(settings), serial_(nextServiceSerial()), soundsDirectory_(std::move(soundsDirectory)) {}

AudioService::~AudioService() = default;

void AudioService::setSoundsDirectory(std::filesystem::path directory) {
    soundsDirectory_ = std::move(directory);
    // Both caches are keyed by name alone, so their entries would otherwise still answer for the
    // old directory.
    clipsByName_.clear();
    warnedMissing_.clear();
    // References that resolved through the old directory must look again.
    serial_ = nextServiceSerial();
}

std::filesystem::path AudioService::clipPath(std::string_view nameOrPath) const {
    if (isPath(nameOrPath)) return std::filesystem::path(nameOrPath);
    return soundsDirectory_ / (std::string(nameOrPath) + ".wav");
}

AudioClipHandle AudioService::findClip(std::string_view nameOrPath) {
    std::string key(nameOrPath);
    // A cached miss is returned without touching the disk again; a cached clip counts only while
    // the system still has it, so one unloaded there is loaded afresh.
    if (auto it = clipsByName_.find(key);
        it != clipsByName_.end() && (it->second.empty() || system_.exists(it->second)))
        return it->second;
    AudioClipHandle handle;
    std::filesystem::path file = clipPath(nameOrPath);
    std::error_code ec;
    // An empty name would turn into the file ".wav" in the sounds directory, hence the key test.
    // The error_code overload reports a file system failure as "not a file" instead of throwing.
    if (!key.empty() && std::filesystem::is_regular_file(file, ec)) handle = system_.loadClip(file.string());
    clipsByName_[key] = handle;
    return handle;
}

AudioClipHandle AudioService::clip(std::string_view nameOrPath) {
    AudioClipHandle handle = findClip(nameOrPath);
    // The insertion succeeds only for a name not warned about before, and names that were found
    // never enter the set.
    if (handle.empty() && warnedMissing_.emplace(nameOrPath).second)
        log::warningf("no sound clip \"{}\" ({} not found); it plays nothing", nameOrPath,
                      clipPath(nameOrPath).string());
    return handle;
}

AudioSourceHandle AudioService::playClipAtPoint(std::string_view nameOrPath, const Vec3& position,
                                                float volume) {
    AudioClipHandle handle = clip(nameOrPath);
    return handle.empty() ? AudioSourceHandle{} : system_.playClipAtPoint(handle, position, volume);
}

AudioListener* AudioService::activeListener() const {
    for (const Ref<AudioListener>& l : listeners_)
        if (AudioListener* listener = l.get()) return listener;
    return nullptr;
}

void AudioService::addSource(AudioSource& source) {
    Ref<AudioSource> ref(&source);
    // Adding a source twice keeps one entry, so it is pushed and placed once a frame.
    if (std::find(sources_.begin(), sources_.end(), ref) == sources_.end()) sources_.push_back(ref);
}

void AudioService::removeSource(AudioSource& source) {
    auto it = std::find(sources_.begin(), sources_.end(), Ref<AudioSource>(&source));
    if (it == sources_.end()) return;
    *it = sources_.back();
    // The last entry has filled the gap, which avoids shifting the rest; the order of sources
    // carries no meaning.
    sources_.pop_back();
}

void AudioService::addListener(AudioListener& listener) {
    Ref<AudioListener> ref(&listener);
    if (std::find(listeners_.begin(), listeners_.end(), ref) == listeners_.end()) listeners_.push_back(ref);
}

void AudioService::removeListener(AudioListener& listener) {
    // Erasing keeps the remaining order, which activeListener relies on to pick the oldest. A
    // listener that is removed and added again goes to the back.
    std::erase(listeners_, Ref<AudioListener>(&listener));
}

void AudioService::beginFrame(Runtime&, float realDt) {
    system_.update(realDt);
}

void AudioService::render(Runtime&) {
    // Sources leave the list as they disable, so every entry is live; a stale one is dropped all the same.
    std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
    // push and place must not add or remove sources, as that would change the vector being walked.
    for (const Ref<AudioSource>& s : sources_) {
        s->push(false);
        s->place();
    }
    // With no listener the ears stay at the last pose sent.
    if (AudioListener* listener = activeListener())
        system_.setListenerPose(listener->gameObject().position(), listener->gameObject().rotation());
}

} // namespace tg
