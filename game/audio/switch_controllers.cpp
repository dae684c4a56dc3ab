/*
 * Each controller reads its stored text switch once, in awake, and leaves the audio untouched when
 * neither known word is found. Both share the lookup and the search for a source, and differ in
 * what they apply: a volume for the music, an enabled state plus the listener volume for the
 * sounds.
 */
#include "game/audio/switch_controllers.h"

#include "engine/audio/audio_components.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/prefs/prefs_service.h"
#include "game/progress/progress.h"

#include <optional>

namespace tg::game {

namespace {

// The switch as stored: true "ON", false "OFF", nothing for anything else (or no store).
std::optional<bool> switchState(Component& c, std::string_view key) {
    auto* prefs = c.runtime().service<PrefsService>();
    if (!prefs) return std::nullopt;
    std::string value = prefs->store().getString(key);
    // The comparison is exact, so a lower-case "on" counts as no setting.
    if (value == keys::kOn) return true;
    if (value == keys::kOff) return false;
    return std::nullopt;
}

AudioSource* ownSource(Component& c, const char* className) {
    auto* source = c.gameObject().getComponent<AudioSource>();
    // Both callers return earlier when no switch is stored, so the warning appears only when there
    // was something to apply.
    if (!source)
        log::warningf("{}: {} has no AudioSource on its object to apply the switch to", c.gameObject().path(),
                      className);
    return source;
}

} // namespace

const ClassDesc& MusicController::describe() {
    static const ClassDesc d = ClassBuilder<MusicController>("MusicController").build();
    return d;
}

void MusicController::awake() {
    std::optional<bool> on = switchState(*this, keys::kMusicStatus);
    if (!on) return;
    if (AudioSource* source = ownSource(*this, "MusicController")) source->setVolume(*on ? 0.5f : 0.0f);
}

const ClassDesc& SoundController::describe() {
    static const ClassDesc d = ClassBuilder<SoundController>("SoundController").build();
    return d;
}

void SoundController::awake() {
    std::optional<bool> on = switchState(*this, keys::kSoundStatus);
    if (!on) return;
    if (AudioSource* source = ownSource(*this, "SoundController")) source->setEnabled(*on);
    // Applied even when the object has no source of its own.
    AudioListener::setVolume(runtime(), *on ? 1.0f : 0.0f);
}

} // namespace tg::game
