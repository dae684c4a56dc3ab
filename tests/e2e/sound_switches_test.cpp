// The music and sound switches through the whole game, heard through OpenAL's loopback device: in the menu,
// racing in level 1, paused in level 2 and behind level 5's completion panel, what reaches the device is
// silent exactly where the player's switches say so; and switches set in the menu hold after a restart.
#include "tests/e2e/game_run.h"

#include "engine/audio/audio_components.h"
#include "engine/audio/audio_service.h"
#include "engine/prefs/prefs_service.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/ui_service.h"
#include "game/progress/progress.h"

#include <cmath>
#include <functional>
#include <vector>

namespace tg::e2e {
namespace {

constexpr int kRate = 48000;

struct SoundSwitches : GameRun {
    // The store as an earlier run of the game left it.
    void storeSwitches(const char* music, const char* sound) {
        PrefsStore store = PrefsStore::open(dir / "data");
        store.setString(game::keys::kMusicStatus, music);
        store.setString(game::keys::kSoundStatus, sound);
        store.flush();
    }
    // Opens the game on a scene with the loopback device as its ears; false (the test skips) when this
    // OpenAL has none.
    bool openOn(const char* scene) {
        audio = AudioSettings{.backend = AudioBackendKind::Loopback, .loopbackSampleRate = kRate};
        app::Options options;
        options.scene = scene;
        if (!open(options)) return ADD_FAILURE() << logLinesWith("error"), false;
        return rt().service<AudioService>()->system().backend() == AudioBackendKind::Loopback;
    }
    // The loudness (RMS) of the next stretch of the mix, once the gain ramps have settled.
    double loudness() {
        std::vector<float> mix(2 * kRate / 4);
        AudioSystem& system = rt().service<AudioService>()->system();
        system.render(mix);
        system.render(mix);
        double sum = 0;
        for (float v : mix)
            sum += double(v) * v;
        return std::sqrt(sum / static_cast<double>(mix.size()));
    }
    // The race music as it reaches the sound system: its volume, 0 when its source is off.
    float raceMusic() {
        GameObject* bike = rt().findWithTag("Mypalyer");
        AudioSource* music = bike ? bike->getComponent<AudioSource>() : nullptr;
        if (!music) return ADD_FAILURE() << "no race music on the bike", 1.0f;
        return music->enabled() && music->isPlaying() ? music->volume : 0.0f;
    }
    void press(const std::string& path) { ASSERT_TRUE(session->ui().click(path)) << path; }
    void showPanel(const std::string& path) { rt().findPath(path)->setActive(true); }
};

constexpr double kSilent = 1e-5;

TEST_F(SoundSwitches, EachSceneIsSilentExactlyWhereASwitchIsOff) {
    const struct Scene {
        const char* name;
        const char* scene;
        std::function<void(SoundSwitches&)> then; // what the player does before listening
        bool musicOnly;                           // nothing but the music sounds there
        bool heldSilent;                          // a panel holds the scene silent whatever the switches
    } scenes[] = {
        {"menu", "Menu", [](SoundSwitches&) {}, true, false},
        {"level 1 racing", "level1", [](SoundSwitches&) {}, false, false},
        {"level 2 paused", "level2", [](SoundSwitches& t) { t.press("Canvas/game_pnl/Pause"); }, false, true},
        {"level 5 completed", "level5", [](SoundSwitches& t) { t.showPanel("Canvas/complete_pnl"); }, false,
         true},
    };
    const struct Switches {
        const char* music;
        const char* sound;
    } switches[] = {{"ON", "ON"}, {"OFF", "ON"}, {"ON", "OFF"}, {"OFF", "OFF"}};

    for (const Scene& scene : scenes) {
        double withMusic = 0;
        for (const Switches& s : switches) {
            SCOPED_TRACE(std::string(scene.name) + ", music " + s.music + ", sound " + s.sound);
            session.reset();
            storeSwitches(s.music, s.sound);
            if (!openOn(scene.scene)) GTEST_SKIP() << "OpenAL Soft's loopback device is not available";
            runFor(0.5);
            scene.then(*this);
            runFor(0.3);
            const bool musicOn = std::string(s.music) == "ON", soundOn = std::string(s.sound) == "ON";
            const bool audible = !scene.heldSilent && soundOn && (musicOn || !scene.musicOnly);
            const double heard = loudness();
            if (audible)
                EXPECT_GT(heard, 1e-3);
            else
                EXPECT_LT(heard, kSilent);
            if (scene.musicOnly || scene.heldSilent) continue;
            // Racing: the engine sounds on with the music off, and the music adds to them only when on.
            EXPECT_EQ(raceMusic() > 0, musicOn);
            if (musicOn && soundOn) withMusic = heard;
            if (!musicOn && soundOn) {
                EXPECT_LT(heard, withMusic);
            }
        }
    }
}

TEST_F(SoundSwitches, SwitchesTurnedOffInTheMenuHoldInALevelAfterTheGameStartsAgain) {
    storeSwitches("ON", "ON");
    if (!openOn("Menu")) GTEST_SKIP() << "OpenAL Soft's loopback device is not available";
    runFor(0.5);
    EXPECT_GT(loudness(), 1e-3);
    press("Canvas/Menu/Settings");
    press("Canvas/SettingDialog/Window/Music");
    runFor(0.1);
    EXPECT_LT(loudness(), kSilent) << "the menu's music stops at once";
    ASSERT_EQ(session->finish(), 0);

    session.reset();
    ClassRegistry::global().resetClassWide();
    if (!openOn("level1")) GTEST_SKIP();
    runFor(1);
    EXPECT_EQ(raceMusic(), 0);
    EXPECT_GT(loudness(), 1e-3) << "the sounds are still on";

    press("Canvas/game_pnl/Pause");
    press("Canvas/pause_pnl/Menu");
    runFor(0.5);
    ASSERT_EQ(rt().sceneName(), "Menu");
    press("Canvas/Menu/Settings");
    press("Canvas/SettingDialog/Window/Sound");
    runFor(0.1);
    EXPECT_LT(loudness(), kSilent);
    press("Canvas/SettingDialog/Window/Music");
    runFor(0.1);
    EXPECT_LT(loudness(), kSilent) << "music back on does not lift a sound switch that is off";
}

} // namespace
} // namespace tg::e2e
