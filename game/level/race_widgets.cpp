// The level controller's small helpers over texts, sounds and the bike's contacts.
#include "engine/audio/audio_components.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui_components.h"
#include "game/level/gameplay_manger.h"
#include "game/progress/progress.h"

namespace tg::game {

// An unset text is reported through missing() and the call then returns, so the rest of the
// frame's work still runs.
void gameplay_manger::setText(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.get())
        t->text = value;
    else
        missing(text);
}

void gameplay_manger::playSource(const Ref<AudioSource>& source) {
    if (AudioSource* s = source.get())
        s->Play();
    else
        missing(source);
}

void gameplay_manger::enableOwnAudio() {
    if (auto* own = gameObject().getComponent<AudioSource>()) own->setEnabled(true);
}

void gameplay_manger::disableOwnAudio() {
    if (auto* own = gameObject().getComponent<AudioSource>()) own->setEnabled(false);
}

void gameplay_manger::setOwnVolume(float volume) {
    if (auto* own = gameObject().getComponent<AudioSource>()) own->setVolume(volume);
}

// gateAudio() calls this in each frame without a panel, so a moved slider or switch is heard by
// the next frame, and the source that disableOwnAudio() turned off comes back.
void gameplay_manger::playRaceAudio() {
    enableOwnAudio();
    PrefsStore* prefs = store();
    setOwnVolume(prefs ? musicVolume(*prefs) : kDefaultVolume);
    // 0.5 is the listener's open level; a stored "OFF" brings it to 0, and without a store it
    // stays open.
    setListenerVolume(prefs ? listenerVolume(*prefs, 0.5f) : 0.5f);
}

void gameplay_manger::setListenerVolume(float volume) {
    AudioListener::setVolume(runtime(), volume);
}

GameObject& gameplay_manger::colliderObject(Collider& collider) {
    return collider.gameObject();
}

} // namespace tg::game
