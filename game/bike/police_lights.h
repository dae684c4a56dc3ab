#pragma once
// PoliceLights: red and blue lights that flash in a fixed pattern, with a siren, on a bike that carries
// them. The chase camera switches them (its E key and the HUD's police button).
#include "engine/audio/audio_components.h"
#include "engine/core/class_desc.h"
#include "engine/render/render_components.h"

#include <random>
#include <vector>

namespace tg::game {

class PoliceLights : public Component {
public:
    bool activeLight = true; // flashing with the siren; false: dark and muted
    float time = 20;         // flash ticks per second
    Ref<AudioSource> policeAudioSource;
    std::vector<AudioClipRef> policeAudioClips; // siren clips; one is picked at random
    std::vector<Ref<Light>> RedLights;
    std::vector<Ref<Light>> BlueLights;
    float timer = 0;  // 1 → 0 between ticks
    int lightNum = 0; // flash step 1..12; 0 before the first tick

    void awake() override;
    void update() override;
    static const ClassDesc& describe();

private:
    void pickClip(AudioSource& siren);
    static void setLights(const std::vector<Ref<Light>>& lights, bool on);
    std::minstd_rand random_{1987u};
};

} // namespace tg::game
