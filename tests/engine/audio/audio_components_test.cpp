// Sound as scene components, heard through OpenAL's loopback device: when sources play and fall silent, what
// their settings do to the mix, missing clips, and a source in a runtime with no sound at all.
#include "engine/audio/audio_classes.h"
#include "engine/audio/audio_components.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/wav.h"
#include "engine/content/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "tests/engine/audio/loopback_ears.h"
#include "tests/scratch_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

using namespace tg;
using namespace tg::loopback;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = kLoopbackRate;

// Test clips: "low" is a 1 s sine at 440 Hz, "high" 0.3 s at 1000 Hz, both at amplitude 0.5.
fs::path soundsDirectory() {
    // Both statics are set up on the first call, so the clips are written once and shared by the
    // tests. The scratch directory is constructed before the path that depends on it and therefore
    // outlives it.
    static const tg::scratch::ScratchDir scratch("twistgrip-audio-components");
    static const fs::path dir = [] {
        const fs::path& d = scratch.path();
        writeToneClip(d, "low", 440, 1);
        writeToneClip(d, "high", 1000, 0.3);
        return d;
    }();
    return dir;
}

class AudioScene : public testing::Test {
protected:
    void SetUp() override {
        registerAudioClasses();
        audio = &rt.addService(std::make_unique<AudioService>(
            AudioSettings{.backend = AudioBackendKind::Loopback, .loopbackSampleRate = kRate},
            soundsDirectory()));
        // A skip in SetUp also keeps the test body from running, so the tests may take for granted
        // that the sound they render is real.
        if (audio->system().backend() != AudioBackendKind::Loopback)
            GTEST_SKIP() << "OpenAL Soft's loopback device is not available: "
                         << audio->system().silentReason();
    }

    // A looping "low" source on a new object, set up before the object shows as a scene file would.
    AudioSource& radio(const char* name = "Radio", bool showing = true) {
        GameObject& o = rt.createObject(name);
        // The object is hidden while clip and loop are filled in. Were it showing, the source
        // could wake before it had a clip to play.
        o.setActive(false);
        AudioSource& source = o.addComponent<AudioSource>();
        source.clip = "low";
        source.loop = true;
        o.setActive(showing);
        return source;
    }
    std::vector<float> listen(double seconds = 0.2) { return loopback::listen(*audio, seconds); }
    std::vector<float> mix(double seconds) { return mixMono(*audio, seconds); }

    // The runtime owns the service and audio merely points to it, so the pointer must not be used
    // beyond the runtime's life.
    Runtime rt;
    AudioService* audio = nullptr;
};

} // namespace

TEST_F(AudioScene, PlayOnAwakeStartsWhenTheObjectFirstShowsHidingStopsAndDestroyingFrees) {
    // Counted before the source exists, so that the end of the test can show that destroying the
    // object gives its sound source back.
    size_t before = audio->system().sourceCount();
    AudioSource& source = radio("Radio", false);
    rt.frame(0.02);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_LT(peak(listen()), 1e-4f);

    GameObject& object = source.gameObject();
    object.setActive(true);
    // No frame runs between showing the object and this check: playing has to start within
    // setActive itself.
    EXPECT_TRUE(source.isPlaying());
    EXPECT_GT(toneAmplitude(listen(), 440), 0.1);

    object.setActive(false);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_LT(peak(listen()), 1e-4f);
    source.Play(); // a hidden source stays silent
    EXPECT_LT(peak(listen()), 1e-4f);

    object.setActive(true); // shown again, it plays again
    EXPECT_TRUE(source.isPlaying());

    rt.destroy(object);
    // The frame after destroy lets the runtime finish the removal before the sources are counted.
    rt.frame(0.02);
    EXPECT_EQ(audio->system().sourceCount(), before);
    EXPECT_LT(peak(listen()), 1e-4f);
}

TEST_F(AudioScene, ADisabledSourceIsSilentIgnoresPlayAndPlaysOnAwakeWhenEnabledAgain) {
    AudioSource& source = radio();
    ASSERT_TRUE(source.isPlaying());

    source.setEnabled(false);
    EXPECT_FALSE(source.isPlaying());
    // Neither call may be remembered for later: the source has to stay silent now, and what starts
    // it further down is playOnAwake.
    source.Play();
    source.playOneShot("high");
    EXPECT_FALSE(source.isPlaying());
    EXPECT_LT(peak(listen()), 1e-4f);

    source.setEnabled(true);
    EXPECT_TRUE(source.isPlaying());

    // With playOnAwake off, enabling the source no longer starts it, and it takes a call to Play.
    source.playOnAwake = false;
    source.setEnabled(false);
    source.setEnabled(true);
    EXPECT_FALSE(source.isPlaying());
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_GT(toneAmplitude(listen(), 440), 0.1);
}

TEST_F(AudioScene, SettingsReachTheRenderedSound) {
    struct Case {
        const char* what;
        std::function<void(AudioSource&)> change;
        // The amplitude is measured at hz, but the ratio is always taken against the untouched
        // loop at 440 Hz. That is how a case can ask for the full strength at 880 Hz.
        double hz, expectedRatio;
    };
    const Case cases[] = {
        {"setVolume", [](AudioSource& s) { s.setVolume(0.5f); }, 440, 0.5},
        {"volume field, sent at the frame's end",
         [&](AudioSource& s) {
             // Writing the field does not go through the setter, so the new value needs a frame to
             // reach the sound.
             s.volume = 0.25f;
             rt.frame(0.02);
         },
         440, 0.25},
        {"setPitch 2 plays an octave up", [](AudioSource& s) { s.setPitch(2); }, 880, 1},
        {"pitch 2 leaves nothing at the old pitch", [](AudioSource& s) { s.setPitch(2); }, 440, 0},
        {"listener volume", [&](AudioSource&) { AudioListener::setVolume(rt, 0.5f); }, 440, 0.5},
        {"listener and source volumes multiply",
         [&](AudioSource& s) {
             // The source's 0.5 and the listener's 0.5 multiply to 0.25.
             s.setVolume(0.5f);
             audio->setListenerVolume(0.5f);
         },
         440, 0.25},
        {"mute", [](AudioSource& s) { s.setMute(true); }, 440, 0},
        {"ignoreListenerVolume field, over a silenced listener",
         [&](AudioSource& s) {
             s.ignoreListenerVolume = true;
             audio->setListenerVolume(0);
             rt.frame(0.02);
         },
         440, 1},
        {"back under a silenced listener",
         [&](AudioSource& s) {
             // The flag goes on and off again while the listener volume is 0. The source has to
             // fall back under that volume, not keep the level it had while exempt.
             s.setIgnoreListenerVolume(true);
             audio->setListenerVolume(0);
             s.setIgnoreListenerVolume(false);
         },
         440, 0},
    };
    AudioSource& source = radio();
    for (const Case& c : cases) {
        // The cases share one source, so each begins by undoing what the one before changed. Going
        // through the setters puts both the fields and the sound back.
        source.setVolume(1);
        source.setPitch(1);
        source.setMute(false);
        source.setIgnoreListenerVolume(false);
        audio->setListenerVolume(1);
        // The full level is measured afresh for each case, which also proves that the reset
        // worked: a source still silent from the last case fails here with this case's name.
        double full = toneAmplitude(listen(), 440);
        ASSERT_GT(full, 0.1) << c.what;
        c.change(source);
        EXPECT_NEAR(toneAmplitude(listen(), c.hz) / full, c.expectedRatio, 0.05) << c.what;
    }
}

TEST_F(AudioScene, ListenerVolumeScalesEverySound) {
    AudioSource& source = radio();
    // The "high" clip lasts 0.3 s and must still sound during the second measurement, which is why
    // both of them take just 0.1 s.
    source.playOneShot("high");
    audio->playClipAtPoint("high", {0, 0, 0.5f});
    std::vector<float> full = listen(0.1);
    audio->setListenerVolume(0.5f);
    std::vector<float> half = listen(0.1);
    EXPECT_NEAR(toneAmplitude(half, 440) / toneAmplitude(full, 440), 0.5, 0.05);
    // The one-shot and the clip at the point, together louder than the loop.
    ASSERT_GT(toneAmplitude(full, 1000), 1.5 * toneAmplitude(full, 440));
    EXPECT_NEAR(toneAmplitude(half, 1000) / toneAmplitude(full, 1000), 0.5, 0.05);
    audio->setListenerVolume(0);
    EXPECT_LT(peak(listen(0.05)), 1e-4f);
    // The volume was set on the service and is read back through the component's static function:
    // both look at the same value.
    EXPECT_EQ(AudioListener::volume(rt), 0.0f);
}

TEST_F(AudioScene, AOneShotSoundsOverTheLoopWithoutStoppingIt) {
    AudioSource& source = radio();
    double loopAlone = toneAmplitude(listen(), 440);
    // Both clips have amplitude 0.5 and the loop plays at full volume, so a one-shot at scale 0.5
    // must come out half as loud as the loop.
    source.playOneShot("high", 0.5f);
    std::vector<float> both = mix(0.2);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(toneAmplitude(both, 440), loopAlone, 0.1 * loopAlone);
    EXPECT_NEAR(toneAmplitude(both, 1000), 0.5 * loopAlone, 0.1 * loopAlone);

    // With the 0.2 s mixed before, these 0.15 s make 0.35 s, longer than the one-shot's 0.3 s.
    mix(0.15); // the one-shot runs out; the loop goes on alone
    rt.frame(0.02);
    std::vector<float> after = mix(0.2);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(toneAmplitude(after, 440), loopAlone, 0.1 * loopAlone);
    EXPECT_LT(toneAmplitude(after, 1000), 0.01 * loopAlone);
}

TEST_F(AudioScene, AMissingClipWarnsOnceNamingObjectComponentAndFieldAndPlaysNothing) {
    log::Capture capture;
    GameObject& car = rt.createObject("Car");
    GameObject& horn = rt.createObject("Horn", &car);
    AudioSource& source = horn.addComponent<AudioSource>();
    source.setClip("hooter"); // reaches the sound at once: one warning
    // Each round tries the missing clip again, yet the log must stay at one line.
    for (int i = 0; i < 3; ++i) {
        source.Play();
        rt.frame(0.02);
    }
    EXPECT_FALSE(source.isPlaying());
    EXPECT_LT(peak(listen()), 1e-4f);
    // Counting all the lines, not just the matching one, also catches a second warning with other
    // words.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.countContaining("warning: Car/Horn: AudioSource.clip: no sound clip \"hooter\""), 1);
}

TEST_F(AudioScene, SourcesAndTheEarsFollowTheirObjects) {
    GameObject& truck = rt.createObject("Truck");
    AudioSource& engine = rt.createObject("Engine", &truck).addComponent<AudioSource>();
    engine.setSpatialBlend(1);
    GameObject& camera = rt.createObject("Camera");
    GameObject& spare = rt.createObject("Spare Camera");
    // The order matters: the camera's listener is enabled before the spare one and so becomes the
    // ears.
    camera.addComponent<AudioListener>();
    spare.addComponent<AudioListener>();

    truck.setPosition({4, 0, 10});
    // A local offset of (0, 1, 2) under a truck at (4, 0, 10) puts the engine at (4, 1, 12) in the
    // world.
    engine.gameObject().setLocalPosition({0, 1, 2});
    camera.setPosition({1, 2, 3});
    camera.setEulerAngles({0, 90, 0});
    spare.setPosition({-7, 0, 0});
    // The objects' poses are handed to the sound system during the frame, so it has to run before
    // they can be read there.
    rt.frame(0.02);
    EXPECT_EQ(audio->system().position(engine.handle()), Vec3(4, 1, 12));
    EXPECT_EQ(audio->system().listenerPosition(), Vec3(1, 2, 3)); // the first listener enabled
    // The absolute value accepts a quaternion and its negative alike, since both are the same
    // rotation.
    EXPECT_NEAR(std::fabs(glm::dot(audio->system().listenerRotation(), camera.rotation())), 1, 1e-5f);

    // With the first listener hidden, the ears must move to the one that is still enabled.
    camera.setActive(false);
    rt.frame(0.02);
    EXPECT_EQ(audio->system().listenerPosition(), Vec3(-7, 0, 0));
}

TEST_F(AudioScene, SceneFilesNameClipsAndAWrongTypeIsAnError) {
    ContentLoader content(fs::path(TWISTGRIP_FIXTURES) / "audio");
    ASSERT_TRUE(content.loadScene(rt, content.root() / "scenes" / "radio.json"));
    auto sources = rt.find("Radio")->getComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[0]->isPlaying());
    EXPECT_FALSE(sources[1]->isPlaying()); // "enabled": false in the file
    // The file gives the source half volume. It is measured first, then raised to 1, so the two
    // levels stand at 0.5.
    double halfVolume = toneAmplitude(listen(), 440);
    sources[0]->setVolume(1);
    EXPECT_NEAR(halfVolume / toneAmplitude(listen(), 440), 0.5, 0.03);
    // A clip is written back as its plain name, the same form in which a scene file gives it.
    EXPECT_EQ(writeFields(AudioSource::describe().fields, static_cast<Component*>(sources[0]))["clip"],
              "low");

    struct Case {
        Json value;
        bool ok;
    };
    // A string names a clip and null stands for none, leaving the name empty. A number or an array
    // is refused, and the error must point at the "clip" field.
    for (const Case& c :
         {Case{"coin", true}, Case{nullptr, true}, Case{3, false}, Case{Json::array(), false}}) {
        // This source belongs to no object; reading its fields must work without one.
        AudioSource loose;
        std::string error, field;
        EXPECT_EQ(readFields(AudioSource::describe().fields, static_cast<Component*>(&loose),
                             Json{{"clip", c.value}}, {}, error, field),
                  c.ok)
            << c.value;
        if (c.ok) {
            EXPECT_EQ(loose.clip.name(), c.value.is_string() ? c.value.get<std::string>() : "");
        } else {
            EXPECT_EQ(field, "clip");
        }
    }
}

TEST(AudioService, FindsClipsByNameOrPathOnceAndTheGameClipsAreBuilt) {
    log::Capture capture;
    AudioService audio(AudioService::settingsFor(true), soundsDirectory());
    // Dropping that line lets the count below cover the clip warnings alone.
    capture.clear(); // the silent backend's opening line

    AudioClipHandle low = audio.findClip("low");
    ASSERT_FALSE(low.empty());
    // Asking again, by name or by the full path of the file, has to return the handle already
    // made, not load a second copy.
    EXPECT_EQ(audio.findClip("low"), low);
    EXPECT_EQ(audio.findClip((soundsDirectory() / "low.wav").string()), low);
    // Clip lengths are known on the silent backend too, so this test needs no loopback device and
    // never skips.
    EXPECT_NEAR(audio.system().clipLength(low), 1.0, 1e-3);

    // Two different calls ask for the same missing name, and the log must hold a single warning
    // for both.
    EXPECT_TRUE(audio.clip("nothing_here").empty());
    EXPECT_TRUE(audio.playClipAtPoint("nothing_here", {0, 0, 0}).empty());
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.countContaining("no sound clip \"nothing_here\""), 1);

    // From here on, names are looked up among the game's own clips. A missing or empty one shows
    // as a length of 0 and is reported by name.
    audio.setSoundsDirectory(AudioService::defaultSoundsDirectory());
    for (const char* name : {"engine_idle",
                             "engine_low",
                             "engine_high",
                             "gear_switch",
                             "crash",
                             "coin",
                             "jump_shout",
                             "firework",
                             "boost",
                             "siren",
                             "button_click",
                             "skid",
                             "gravel_roll",
                             "music_menu",
                             "music_race",
                             "music_race_sun",
                             "music_race_night",
                             "countdown_beeps",
                             "win_sting",
                             "fail_sting"})
        EXPECT_GT(audio.system().clipLength(audio.findClip(name)), 0.0) << name;
}

TEST(AudioWithoutService, ASourceKeepsItsFieldsPlaysNothingAndWarnsOnce) {
    log::Capture capture;
    // This runtime gets no AudioService, so there is nothing behind the components to make sound.
    Runtime rt;
    GameObject& bike = rt.createObject("Bike");
    AudioSource& source = bike.addComponent<AudioSource>();
    bike.addComponent<AudioListener>();
    source.setClip("coin");
    source.setVolume(0.3f);
    source.setPitch(1.5f);
    source.Play();
    source.playOneShot("coin");
    rt.frame(0.02);
    // Hiding and showing wakes the source again, which would be another chance to repeat the
    // warning.
    bike.setActive(false);
    bike.setActive(true);
    EXPECT_EQ(source.clip.name(), "coin");
    EXPECT_FLOAT_EQ(source.volume, 0.3f);
    EXPECT_FLOAT_EQ(source.pitch, 1.5f);
    EXPECT_FALSE(source.isPlaying());
    // Without a sound behind it, the source reports time 0 and the listener volume reads as 1.
    EXPECT_EQ(source.time(), 0.0);
    EXPECT_EQ(AudioListener::volume(rt), 1.0f);
    AudioListener::setVolume(rt, 0.5f); // nowhere to go, and no harm
    // Setting fields, playing, the frame and the listener volume have all gone by with one warning
    // between them.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.countContaining("warning: Bike: AudioSource has no AudioService"), 1);
    // Destroying the components must also work when there is no sound source to give back.
    rt.destroy(bike);
    rt.frame(0.02);
}
