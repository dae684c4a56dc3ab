#pragma once
// The music and sound volume sliders of the settings dialog, and the volumes they leave behind for every
// scene.
//
// The audio source on the manager's own object is the scene's music; every other audio source on a showing
// object is a sound. As the scene starts, the stored volumes ("music", "sound", 0.5 when absent) are put on
// the sliders and multiply the volumes the scene set: the music by the music volume, the sounds by the
// sound volume. Moving a slider sets the volume of what it governs at once and stores it (left to the store
// to persist).
#include "engine/audio/audio_components.h"
#include "engine/core/class_desc.h"
#include "engine/ui/ui_controls.h"

#include <functional>

namespace tg::game {

class SoundManager : public Component {
public:
    Ref<Slider> MusicSlider; // may be empty
    Ref<Slider> soundSlider; // may be empty

    static inline float musicValue = 0.5f;
    static inline float soundValue = 0.5f;

    void changeMusicValue();
    void changeSoundValue();

    void start() override;
    static const ClassDesc& describe();

private:
    // Every live audio source on a showing object other than this one's.
    void forEachSound(const std::function<void(AudioSource&)>& fn);
};

} // namespace tg::game
