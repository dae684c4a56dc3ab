// Police lights: the flash pattern and the siren that goes with it.
#include "engine/audio/audio_classes.h"
#include "engine/audio/audio_service.h"
#include "engine/core/runtime.h"
#include "engine/render/render_classes.h"
#include "game/bike/bike_classes.h"
#include "game/bike/police_lights.h"

#include <gtest/gtest.h>

#include <string>

using namespace tg;
using namespace tg::game;

namespace {

// Runs the police lights on a bike with one red light, one blue light and a siren, and reads the
// flashes back as letters, one per frame. make() must come first in a test, since the pointers are
// null until then. It fills in the component while the bike is inactive, so the component wakes
// with its lights, siren and clips in place.
struct PoliceBike : ::testing::Test {
    Runtime rt;
    PoliceLights* lights = nullptr;
    Light* red = nullptr;
    Light* blue = nullptr;
    AudioSource* siren = nullptr;

    void make(bool activeLight) {
        registerRenderClasses();
        registerAudioClasses();
        registerBikeClasses();
        rt.addService(std::make_unique<AudioService>());
        GameObject& bike = rt.createObject("Bike");
        bike.setActive(false); // set up as a scene file would, before it shows
        red = &rt.createObject("Red", &bike).addComponent<Light>();
        blue = &rt.createObject("Blue", &bike).addComponent<Light>();
        siren = &rt.createObject("Siren", &bike).addComponent<AudioSource>();
        siren->loop = true;
        siren->playOnAwake = false;
        lights = &bike.addComponent<PoliceLights>();
        lights->activeLight = activeLight;
        lights->policeAudioSource = siren;
        lights->policeAudioClips = {"siren", "siren_yelp"};
        lights->RedLights = {red};
        lights->BlueLights = {blue};
        bike.setActive(true);
    }
    std::string state() const {
        return red->enabled() ? (blue->enabled() ? "both" : "R") : (blue->enabled() ? "B" : ".");
    }
};

TEST_F(PoliceBike, FlashesRedTwiceBlueTwiceThenStaysDarkInTwelveTicks) {
    make(true);
    std::string seen;
    // Two full cycles of twelve, so the second half shows that the pattern repeats without a gap.
    for (int tick = 0; tick < 24; ++tick) {
        rt.frame(0.05f); // one tick at time 20
        seen += state() + " ";
    }
    const std::string cycle = "R . R . B . B . . . . . ";
    EXPECT_EQ(seen, cycle + cycle);
    // After a whole cycle the counter rests at 12, not 0; the wrap comes with the tick that
    // follows.
    EXPECT_EQ(lights->lightNum, 12);
    EXPECT_FALSE(siren->mute);
    EXPECT_TRUE(siren->isPlaying());
}

TEST_F(PoliceBike, SwitchedOffTheSirenIsMutedAndTheLightsGoDark) {
    make(false);
    // Checked before the first frame: the clip is chosen as the bike becomes active inside make().
    EXPECT_FALSE(siren->clip.empty()) << "set-up gave the siren one of its clips";
    rt.frame(0.05f);
    EXPECT_TRUE(siren->mute);
    EXPECT_EQ(state(), ".");
    EXPECT_EQ(lights->lightNum, 0) << "no ticks while off";

    // No ticks were counted while off, so the pattern opens with its first red flash.
    lights->activeLight = true;
    rt.frame(0.05f);
    EXPECT_FALSE(siren->mute);
    EXPECT_TRUE(siren->isPlaying());
    EXPECT_EQ(state(), "R");
    // Switched off while red is lit, so one frame has to put out a burning light and not merely
    // hold back the next.
    lights->activeLight = false;
    rt.frame(0.05f);
    EXPECT_TRUE(siren->mute);
    EXPECT_EQ(state(), ".");
}

} // namespace
