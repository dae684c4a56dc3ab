/*
 * Keeps two class-wide volumes in step with the sliders, the preferences and the audio sources. At
 * scene start a volume scales what the scene set, so a sound at 0.8 with soundValue 0.5 gets 0.4
 * and the balance between sounds survives. A slider move assigns its value directly, giving all
 * the sounds it reaches the same volume.
 */
#include "game/audio/sound_manager.h"

#include "engine/core/runtime.h"
#include "engine/prefs/prefs_service.h"
#include "game/progress/progress.h"

namespace tg::game {

const ClassDesc& SoundManager::describe() {
    using S = SoundManager;
    static const ClassDesc d = ClassBuilder<S>("SoundManager")
                                   .field("MusicSlider", &S::MusicSlider)
                                   .field("soundSlider", &S::soundSlider)
                                   .op("changeMusicValue", &S::changeMusicValue)
                                   .op("changeSoundValue", &S::changeSoundValue)
                                   .classWide("musicValue", &S::musicValue)
                                   .classWide("soundValue", &S::soundValue)
                                   .build();
    return d;
}

void SoundManager::forEachSound(const std::function<void(AudioSource&)>& fn) {
    runtime().forEachObject([&](GameObject& object) {
        // This object's source is the music, so it is left out. Objects hidden during the walk
        // keep their volume until a later call finds them showing.
        if (&object == &gameObject() || !object.showing()) return;
        for (AudioSource* source : object.getComponents<AudioSource>())
            fn(*source);
    });
}

void SoundManager::start() {
    PrefsStore* store = nullptr;
    if (auto* prefs = runtime().service<PrefsService>()) store = &prefs->store();
    if (store) {
        // The current value serves as the default, so with nothing stored a volume carried over
        // from an earlier scene stays.
        musicValue = store->getFloat(keys::kMusic, musicValue);
        soundValue = store->getFloat(keys::kSound, soundValue);
    }
    // Set without notifying, since a slider bound to changeMusicValue would otherwise store the
    // value again and replace the scaled volume.
    if (Slider* slider = MusicSlider.get()) slider->setValueWithoutNotify(musicValue);
    if (Slider* slider = soundSlider.get()) slider->setValueWithoutNotify(soundValue);
    if (auto* music = gameObject().getComponent<AudioSource>()) music->setVolume(music->volume * musicValue);
    // The sounds take the sound volume: the one the player set on the sound slider.
    forEachSound([](AudioSource& sound) { sound.setVolume(sound.volume * soundValue); });
}

void SoundManager::changeMusicValue() {
    Slider* slider = MusicSlider.get();
    if (!slider) return;
    musicValue = slider->value();
    auto* prefs = runtime().service<PrefsService>();
    // Stored before musicVolume is called, because that function is given only the store and would
    // otherwise work from the previous slider value.
    if (prefs) prefs->store().setFloat(keys::kMusic, musicValue);
    // The music slider sets the music alone (the sounds keep the sound slider's volume), and music that is
    // switched off stays silent.
    if (auto* music = gameObject().getComponent<AudioSource>())
        music->setVolume(prefs ? musicVolume(prefs->store()) : musicValue);
}

void SoundManager::changeSoundValue() {
    Slider* slider = soundSlider.get();
    if (!slider) return;
    soundValue = slider->value();
    forEachSound([](AudioSource& sound) { sound.setVolume(soundValue); });
    if (auto* prefs = runtime().service<PrefsService>()) prefs->store().setFloat(keys::kSound, soundValue);
}

} // namespace tg::game
