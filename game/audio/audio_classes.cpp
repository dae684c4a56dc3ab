/*
 * Hands the global class registry the description of each sound component; describe() builds a
 * description on its first call and returns the same object afterwards.
 */
#include "game/audio/audio_classes.h"

#include "game/audio/play_sound.h"
#include "game/audio/sound_manager.h"
#include "game/audio/switch_controllers.h"

namespace tg::game {

void registerSoundClasses() {
    ClassRegistry& r = ClassRegistry::global();
    r.add(MusicController::describe());
    r.add(SoundController::describe());
    r.add(PlaySound::describe());
    r.add(MyAudioSettings::describe());
    r.add(SoundManager::describe());
}

} // namespace tg::game
