// The sound switches, the volume sliders and the effect player in a small scene, heard through OpenAL's
// loopback device: "low" (440 Hz) is the music, "mid" (700 Hz) another sound of the scene, "high" (1000 Hz)
// and "beep" (1500 Hz) are short effect clips.
#include "engine/audio/audio_classes.h"
#include "engine/audio/audio_components.h"
#include "engine/audio/audio_service.h"
#include "engine/content/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/prefs/prefs_service.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_service.h"
#include "game/audio/play_sound.h"
#include "game/audio/sound_manager.h"
#include "game/progress/progress.h"
#include "game/register.h"
#include "tests/engine/audio/loopback_ears.h"
#include "tests/scratch_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace tg;
using namespace tg::game;
using namespace tg::loopback;
namespace fs = std::filesystem;

namespace {

// Plays the game's sound code through a real mix and judges it by what comes out: a test changes a
// switch, a slider or a stored value, then measures tone amplitudes in the mixed samples.
// makeRuntime builds a runtime with its services and an empty store, load creates the scene's
// objects, and open also runs one frame. Stored values that the scene should start from must
// therefore be written between makeRuntime and load. Class-wide state, such as the turn of the
// death sounds, outlives a scene and goes only when the ClassRegistry is reset.
fs::path soundsDirectory() {
    // Both statics are set up once, on the first call, so all runtimes of the process share the
    // same clips. The directory has to come first because the lambda below takes its path.
    static const tg::scratch::ScratchDir scratch("twistgrip-sound-settings");
    static const fs::path dir = [] {
        const fs::path& d = scratch.path();
        writeToneClip(d, "low", 440, 1);
        writeToneClip(d, "mid", 700, 1);
        writeToneClip(d, "high", 1000, 0.1);
        writeToneClip(d, "beep", 1500, 0.1);
        return d;
    }();
    return dir;
}

struct SoundSettings : ::testing::Test {
    ContentLoader content{fs::path(TWISTGRIP_FIXTURES) / "audio"};
    std::unique_ptr<Runtime> rt;
    PrefsStore* prefs = nullptr;
    AudioService* audio = nullptr;
    UiService* ui = nullptr;

    // The classes are registered before the runtime is made, and the skip comes last because only
    // a built AudioService can tell which backend it got. Skipping in SetUp also keeps the test
    // body from running.
    void SetUp() override {
        registerAudioClasses();
        registerUiClasses();
        registerGameClasses();
        log::setStderr(getenv("TG_VERBOSE") != nullptr);
        makeRuntime();
        if (audio->system().backend() != AudioBackendKind::Loopback)
            GTEST_SKIP() << "OpenAL Soft's loopback device is not available: "
                         << audio->system().silentReason();
    }
    void TearDown() override {
        // The runtime goes while the log is still quiet, so messages from its shutdown stay off
        // stderr as well.
        rt.reset();
        log::setStderr(true);
    }
    // A fresh run of the program, with an empty store.
    void makeRuntime() {
        // Without this, class-wide values of the previous run would leak into the new one, for
        // example a death sound turn that is already halfway.
        ClassRegistry::global().resetClassWide();
        rt = std::make_unique<Runtime>();
        // The store belongs to the service, which belongs to the runtime. The pointers prefs, ui
        // and audio are therefore good only until the next makeRuntime, which sets them again.
        prefs = &rt->addService(std::make_unique<PrefsService>(PrefsStore::inMemory())).store();
        auto& input = rt->addService(std::make_unique<InputService>());
        ui = &rt->addService(std::make_unique<UiService>(*rt));
        ui->setInput(&input.state());
        audio = &rt->addService(std::make_unique<AudioService>(
            AudioSettings{.backend = AudioBackendKind::Loopback, .loopbackSampleRate = kLoopbackRate},
            soundsDirectory()));
        // The entry is ignored: whatever scene is asked for, the same fixture is loaded. The
        // index, name and empty file given in load() are only labels.
        rt->setSceneLoader([this](Runtime& r, const SceneEntry&) {
            return content.loadScene(r, content.root() / "scenes" / "sound_settings.json");
        });
    }
    // Loads the scene, in place of the one before (its objects are created as it loads).
    void load() {
        ASSERT_TRUE(rt->loadSceneNow(SceneEntry{.index = -1, .name = "sound_settings", .file = ""}));
    }
    // Loads it and runs its first frame.
    void open() {
        load();
        rt->frame(1.0f / 60);
    }
    // Neither the path nor the component is checked, so the object must exist in the loaded scene.
    AudioSource& source(const char* object) { return *rt->findPath(object)->getComponent<AudioSource>(); }
    PlaySound& player() { return *rt->findPath("Music")->getComponent<PlaySound>(); }
    // How loud the music and the other sound are in the next stretch.
    double heard(double hz) { return toneAmplitude(listen(*audio), hz); }
    // The effect clip that sounds right after `play`: the louder of "high" and "beep", or "" for neither.
    std::string effectHeard(const std::function<void()>& play) {
        mixMono(*audio, 0.15); // whatever played before has ended
        play();
        // The window of 0.06 s is shorter than the 0.1 s clips, so it lies within an effect that
        // has just started.
        std::vector<float> s = mixMono(*audio, 0.06);
        double high = toneAmplitude(s, 1000), beep = toneAmplitude(s, 1500);
        // Below 0.02 neither tone counts as played; this floor keeps traces of other sounds from
        // being taken for an effect.
        if (std::max(high, beep) < 0.02) return "";
        return high > beep ? "high" : "beep";
    }
};

} // namespace

TEST_F(SoundSettings, AnEmptyStoreGetsBothEffectSwitchesOnAndTheBackgroundMusicPlays) {
    open();
    // The key itself is checked too, because a value read from the store does not show that the
    // scene wrote it.
    EXPECT_TRUE(prefs->hasKey(keys::kSFX));
    EXPECT_EQ(prefs->getInt(keys::kSFX), 1);
    EXPECT_EQ(prefs->getInt(keys::kBackgroundSound), 1);
    EXPECT_EQ(PlaySound::audioEffect.get(), &source("Music"));
    EXPECT_EQ(PlaySound::instance.get(), &player());
    EXPECT_TRUE(source("Music").isPlaying());
    EXPECT_GT(heard(440), 0.05);
    EXPECT_EQ(effectHeard([&] { player().PlayButtonSound(); }), "high");
}

TEST_F(SoundSettings, TheEffectsSwitchTogglesStoredAndSilencesEveryEffectWhileOff) {
    open();
    EXPECT_EQ(MyAudioSettings::ToggleSaveSoundEffectsSettings(*rt), 0);
    EXPECT_EQ(prefs->getInt(keys::kSFX), 0);
    // The lambdas look up the player and the source at each call, so the same table serves for the
    // switched-off and the switched-on pass.
    const std::pair<const char*, std::function<void()>> effects[] = {
        {"button", [&] { player().PlayButtonSound(); }},
        {"death", [&] { player().PlayDeathSound(); }},
        {"crow", [&] { player().PlayCrowSound_1(); }},
        {"clip at a point",
         [&] {
             PlaySound::PlayClipAtPoint(*rt, "high", {0, 0, 0}, 1);
         }},
        {"effect on a source", [&] { PlaySound::PlayEffect(source("Horn"), "high", 1); }},
    };
    for (const auto& [name, play] : effects)
        EXPECT_EQ(effectHeard(play), "") << name;
    EXPECT_EQ(PlaySound::deathSoundIndex, 1) << "a silent death sound does not take its turn";
    EXPECT_EQ(MyAudioSettings::ToggleSaveSoundEffectsSettings(*rt), 1);
    EXPECT_EQ(prefs->getInt(keys::kSFX), 1);
    for (const auto& [name, play] : effects)
        EXPECT_NE(effectHeard(play), "") << name;

    // The next run starts from what was stored.
    prefs->setInt(keys::kSFX, 0);
    // Stands for a restart that keeps the store; makeRuntime would have replaced it with an empty
    // one. The 0 written above differs from the 1 left by the last toggle, so the check below
    // fails if the store is not read.
    ClassRegistry::global().resetClassWide();
    open();
    EXPECT_EQ(MyAudioSettings::soundEffects, 0);
    EXPECT_EQ(effectHeard([&] { player().PlayButtonSound(); }), "");
}

TEST_F(SoundSettings, TheBackgroundSwitchIsHeardAtTheNextMusicCheckNotAtOnce) {
    open();
    EXPECT_EQ(MyAudioSettings::ToggleSaveBackgroundSoundSettings(*rt), 0);
    EXPECT_EQ(prefs->getInt(keys::kBackgroundSound), 0);
    // An ordinary frame is no music check, so the music must go on after it.
    rt->frame(1.0f / 60);
    EXPECT_TRUE(source("Music").isPlaying());
    EXPECT_GT(heard(440), 0.05);

    // Shown again, the player checks the music.
    GameObject& music = *rt->findPath("Music");
    music.setActive(false);
    music.setActive(true);
    EXPECT_TRUE(source("Music").isPaused());
    EXPECT_LT(heard(440), 0.005);

    EXPECT_EQ(MyAudioSettings::ToggleSaveBackgroundSoundSettings(*rt), 1);
    // Switching on is just as delayed: the toggle returns 1, yet the source stays paused until the
    // check below.
    EXPECT_LT(heard(440), 0.005);
    PlaySound::BgMusicCheck(); // resumes where it was paused
    EXPECT_TRUE(source("Music").isPlaying());
    EXPECT_GT(heard(440), 0.05);
    // Pauses directly, although the switch is on at this point.
    PlaySound::PauseBgMusic();
    EXPECT_LT(heard(440), 0.005);
}

TEST_F(SoundSettings, DeathSoundsTakeTurnsFromTheFirstElementAcrossScenes) {
    open();
    std::vector<std::string> played;
    for (int i = 0; i < 3; ++i)
        played.push_back(effectHeard([&] { player().PlayDeathSound(); }));
    // A new scene keeps the turn.
    open();
    // Two clips alternate, so the fourth sound is "beep" only if the turn survived the reload;
    // starting over would give "high".
    played.push_back(effectHeard([&] { player().PlayDeathSound(); }));
    EXPECT_EQ(played, (std::vector<std::string>{"high", "beep", "high", "beep"}));
}

TEST_F(SoundSettings, TheSwitchesHoldFromTheScenesFirstFrame) {
    const struct {
        const char* music;
        const char* sound;
        float musicVolume; // MusicController's, then the music slider's 0.5 over it
        bool enabled;
        float listener;
        bool musicHeard;
    } cases[] = {
        {"ON", "ON", 0.25f, true, 1, true},
        {"OFF", "ON", 0, true, 1, false},
        {"ON", "OFF", 0.25f, false, 0, false},
        {"on", "yes", 0.5f, true, 1, true}, // other values leave the scene's own volumes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.music) + "/" + c.sound);
        // Each case gets its own empty store, filled before load() because the switches must
        // already hold when the objects are created.
        makeRuntime();
        prefs->setString(keys::kMusicStatus, c.music);
        prefs->setString(keys::kSoundStatus, c.sound);
        load();
        // Before any frame has run.
        EXPECT_EQ(source("Music").enabled(), c.enabled);
        EXPECT_FLOAT_EQ(AudioListener::volume(*rt), c.listener);
        if (!c.musicHeard) {
            EXPECT_LT(heard(440), 0.005);
        }
        rt->frame(1.0f / 60);
        EXPECT_FLOAT_EQ(source("Music").volume, c.musicVolume);
        EXPECT_EQ(heard(440) > 0.05, c.musicHeard);
        // The other sound depends on the listener alone: music "OFF" leaves it audible, while
        // sound "OFF" sets the listener to 0 and silences both.
        EXPECT_EQ(heard(700) > 0.05, c.listener > 0);
    }
}

TEST_F(SoundSettings, TheSlidersStartFromTheStoreAndSetWhatTheyGovernAtOnce) {
    prefs->setFloat(keys::kMusic, 0.2f);
    open();
    EXPECT_FLOAT_EQ(SoundManager::musicValue, 0.2f);
    EXPECT_FLOAT_EQ(source("Music").volume, 0.2f);
    EXPECT_FLOAT_EQ(source("Horn").volume, 0.5f); // the sound volume, 0.5 until the slider first moves
    EXPECT_FLOAT_EQ(rt->findPath("Canvas/Music")->getComponent<Slider>()->value(), 0.2f);
    EXPECT_FLOAT_EQ(rt->findPath("Canvas/Sound")->getComponent<Slider>()->value(), 0.5f);

    ASSERT_TRUE(ui->setSlider("Canvas/Sound", 0.7f));
    EXPECT_FLOAT_EQ(source("Horn").volume, 0.7f);
    EXPECT_FLOAT_EQ(source("Music").volume, 0.2f);
    EXPECT_FLOAT_EQ(prefs->getFloat(keys::kSound, 0), 0.7f);
    // Measured after the sound slider has moved, as the level that the music slider must not
    // change below.
    double horn = heard(700);

    ASSERT_TRUE(ui->setSlider("Canvas/Music", 0.9f));
    EXPECT_FLOAT_EQ(source("Music").volume, 0.9f);
    EXPECT_FLOAT_EQ(source("Horn").volume, 0.7f);
    EXPECT_FLOAT_EQ(prefs->getFloat(keys::kMusic, 0), 0.9f);
    EXPECT_NEAR(heard(700), horn, 0.01);

    // The next run: the sound slider's volume is back on the sounds.
    makeRuntime();
    // The new store is empty, so the values the sliders saved above are written again by hand.
    prefs->setFloat(keys::kMusic, 0.9f);
    prefs->setFloat(keys::kSound, 0.7f);
    open();
    EXPECT_FLOAT_EQ(source("Horn").volume, 0.7f);
    EXPECT_FLOAT_EQ(rt->findPath("Canvas/Sound")->getComponent<Slider>()->value(), 0.7f);
}

TEST_F(SoundSettings, TheMusicSliderLeavesMusicThatIsSwitchedOffSilent) {
    prefs->setString(keys::kMusicStatus, "OFF");
    open();
    ASSERT_TRUE(ui->setSlider("Canvas/Music", 0.8f));
    // The slider's value is still taken over, but the source stays at 0 because the switch
    // outranks it.
    EXPECT_FLOAT_EQ(SoundManager::musicValue, 0.8f);
    EXPECT_FLOAT_EQ(source("Music").volume, 0);
    EXPECT_LT(heard(440), 0.005);
}
