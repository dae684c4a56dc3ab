/*
 * Builds the JSON for a level's sound: the looping race music and its controllers on the bike, an
 * object that plays effects, and the action a button uses to reach it. The music is chosen by the
 * theme's name alone.
 */
#include "tools/levelgen/sound_settings.h"

#include "tools/levelgen/parts.h"

namespace tg::levelgen {

std::string raceMusicFor(const Theme& theme) {
    if (theme.name == "desert" || theme.name == "sunset") return "music_race_sun";
    if (theme.name == "storm" || theme.name == "dusk" || theme.name == "volcanic") return "music_race_night";
    // A theme named in neither list gets this one, so a new theme needs no entry.
    return "music_race";
}

void addRaceMusic(J& bike, const Theme& theme) {
    addComponent(bike,
                 J{{"type", "AudioSource"}, {"clip", raceMusicFor(theme)}, {"loop", true}, {"volume", 0.5}});
    addComponent(bike, J{{"type", "MusicController"}});
    addComponent(bike, J{{"type", "SoundController"}});
    addComponent(bike, J{{"type", "SoundManager"}});
}

J soundPlayer() {
    J o = object("Sound Player");
    addComponent(o, J{{"type", "AudioSource"}, {"playOnAwake", false}});
    addComponent(o, J{{"type", "PlaySound"},
                      {"buttonClickSound", "button_click"},
                      {"BoostSound", "boost"},
                      {"ExplosionSound", "crash"},
                      {"deathSound", {"fail_sting", "crash"}},
                      {"crowSound", J::array()}});
    addComponent(o, J{{"type", "MyAudioSettings"}});
    return o;
}

J clickSound() {
    // The target is a path of object names, so renaming the object built in soundPlayer means
    // changing kSoundPlayer as well.
    return J{{"target", kSoundPlayer}, {"op", "PlayButtonSound"}};
}

} // namespace tg::levelgen
