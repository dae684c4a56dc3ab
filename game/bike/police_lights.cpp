/*
 * Flashes a red and a blue group of lights in a repeating pattern and runs a siren with them.
 * Everything hangs on activeLight, which other code sets: while it is false, update keeps the
 * lamps dark and the siren muted. While it is true, timer counts down to the next tick, each tick
 * advances lightNum, and lightNum decides which group is lit. The siren gets its clip in awake and
 * a fresh one at each switch-off, ready for the next time it is heard.
 */
#include "game/bike/police_lights.h"

#include "engine/core/math.h"

namespace tg::game {

// The siren starts even when activeLight is false; the first update then mutes it.
void PoliceLights::awake() {
    AudioSource* siren = policeAudioSource.get();
    if (siren && !policeAudioClips.empty()) {
        pickClip(*siren);
        siren->Play();
    }
}

void PoliceLights::pickClip(AudioSource& siren) {
    if (policeAudioClips.empty()) return;
    // Both bounds are inclusive, hence the −1; on an empty list it would wrap to a huge index,
    // which the check above prevents.
    std::uniform_int_distribution<size_t> pick(0, policeAudioClips.size() - 1);
    siren.setClip(policeAudioClips[pick(random_)]);
}

// A lamp's glowing face, a mesh on the light's own object, goes on and off with it.
void PoliceLights::setLights(const std::vector<Ref<Light>>& lights, bool on) {
    for (const Ref<Light>& light : lights) {
        Light* l = light.get();
        if (!l) continue;
        l->setEnabled(on);
        if (MeshRenderer* lamp = l->gameObject().getComponent<MeshRenderer>()) lamp->setEnabled(on);
    }
}

// One cycle of twelve ticks: red, off, red, off, blue, off, blue, off, then dark for four.
void PoliceLights::update() {
    AudioSource* siren = policeAudioSource.get();
    if (!activeLight) {
        // The mute flag makes this happen once per switch-off; without it a new clip would be
        // picked every frame.
        if (siren && !siren->mute) {
            pickClip(*siren);
            siren->setMute(true);
        }
        setLights(RedLights, false);
        setLights(BlueLights, false);
        return;
    }
    // At time 20 and 60 frames per second, timer falls by a third per frame, so a tick takes about
    // three frames and the cycle about 0.6 s. At most one tick passes per frame, so low frame
    // rates slow the pattern.
    timer = moveTowards(timer, 0, deltaTime() * time);
    if (timer == 0) {
        timer = 1;
        lightNum = lightNum >= 12 ? 1 : lightNum + 1;
    }
    if (siren) {
        if (siren->mute) siren->setMute(false);
        // Starts the siren again once its clip has run out.
        if (!siren->isPlaying()) siren->Play();
    }
    switch (lightNum) {
    case 1:
    case 3:
        setLights(RedLights, true);
        setLights(BlueLights, false);
        break;
    case 5:
    case 7:
        setLights(BlueLights, true);
        setLights(RedLights, false);
        break;
    case 2:
    case 4:
    case 6:
    case 8:
        setLights(RedLights, false);
        setLights(BlueLights, false);
        break;
    default: // the dark ticks leave the lights as the last step set them
        break;
    }
}

const ClassDesc& PoliceLights::describe() {
    static const ClassDesc d = ClassBuilder<PoliceLights>("PoliceLights")
                                   .field("activeLight", &PoliceLights::activeLight)
                                   .field("time", &PoliceLights::time)
                                   .field("policeAudioSource", &PoliceLights::policeAudioSource)
                                   .field("policeAudioClips", &PoliceLights::policeAudioClips)
                                   .field("RedLights", &PoliceLights::RedLights)
                                   .field("BlueLights", &PoliceLights::BlueLights)
                                   .field("timer", &PoliceLights::timer)
                                   .field("lightNum", &PoliceLights::lightNum)
                                   .build();
    return d;
}

} // namespace tg::game
