// The shipped level's completion panel is heard counting the coins in: ridden to its win by the autopilot,
// heard through OpenAL's loopback device, level 1 falls silent behind the panel but for a patter of ticks
// and a closing chime, and stays silent throughout while the sound switch is off.
#include "tests/e2e/game_run.h"

#include "engine/audio/audio_service.h"
#include "engine/prefs/prefs_store.h"
#include "game/level/gameplay_manger.h"
#include "game/progress/progress.h"

#include <cmath>
#include <vector>

namespace tg::e2e {
namespace {

constexpr int kRate = 48000;
constexpr double kSilent = 1e-5;

struct CountSound : GameRun {
    // The loudness (RMS) of the sound one frame of the game made.
    double heardFrame() {
        std::vector<float> mix(2 * kRate / 60);
        rt().service<AudioService>()->system().render(mix);
        double sum = 0;
        for (float v : mix)
            sum += double(v) * v;
        return std::sqrt(sum / static_cast<double>(mix.size()));
    }
};

TEST_F(CountSound, TheWinOfLevelOneCountsItsCoinsInWithTicksAndAChimeOverASilentLevel) {
    for (const char* sound : {"ON", "OFF"}) {
        SCOPED_TRACE(std::string("SoundStatus ") + sound);
        session.reset();
        ClassRegistry::global().resetClassWide();
        {
            PrefsStore store = PrefsStore::open(dir / "data");
            store.setString(game::keys::kMusicStatus, game::keys::kOn);
            store.setString(game::keys::kSoundStatus, sound);
            store.flush();
        }
        audio = AudioSettings{.backend = AudioBackendKind::Loopback, .loopbackSampleRate = kRate};
        app::Options options;
        options.scene = "level1";
        options.autopilot = true;
        ASSERT_TRUE(open(options)) << logLinesWith("error");
        if (rt().service<AudioService>()->system().backend() != AudioBackendKind::Loopback)
            GTEST_SKIP() << "OpenAL Soft's loopback device is not available";
        double racing = 0;
        ASSERT_TRUE(runUntil(
            [&] {
                racing = std::max(racing, heardFrame());
                return rt().findPath("Canvas/complete_pnl")->showing();
            },
            90))
            << "the autopilot never won";
        const bool on = std::string(sound) == "ON";
        if (on) {
            ASSERT_GT(racing, 1e-3) << "the race is heard";
        }

        // Two frames for the level's gate to close behind the panel, then 3.5 s of what the panel makes.
        for (int i = 0; i < 2; ++i) {
            step();
            heardFrame();
        }
        std::vector<double> heard;
        for (int i = 0; i < 210; ++i) {
            step();
            heard.push_back(heardFrame());
        }
        int onsets = 0, quiet = 0;
        double loudest = 0;
        for (size_t i = 1; i < heard.size(); ++i) {
            if (heard[i] > 1e-3 && heard[i - 1] < kSilent) ++onsets;
            if (heard[i] < kSilent) ++quiet;
            loudest = std::max(loudest, heard[i]);
        }
        if (!on) {
            EXPECT_LT(loudest, kSilent);
            continue;
        }
        // The count runs 1.5 s with a tick at most every 0.15 s; silence between them shows the level is
        // held silent, and the chime has rung out well before the end.
        EXPECT_GE(onsets, 5);
        EXPECT_LE(onsets, 12);
        EXPECT_GT(quiet, 30);
        EXPECT_LT(heard.back(), kSilent);
        EXPECT_LT(heard[heard.size() - 30], kSilent);
    }
}

} // namespace
} // namespace tg::e2e
