// What OpenAL really mixes, heard through its loopback device: pitch, volumes, stop, one-shots and panning.
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "tests/engine/audio/loopback_ears.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tg;
using namespace tg::loopback;

namespace {

constexpr int kRate = kLoopbackRate;

// One rendered stretch with its channels pulled apart. Both must have the same length, since
// mono() sizes its result by the left one and reads the right one at the same indices.
struct Block {
    std::vector<float> left, right;
    // Mean of both channels.
    std::vector<float> mono() const {
        std::vector<float> m(left.size());
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = 0.5f * (left[i] + right[i]);
        return m;
    }
};

// The sum is kept in double so that thousands of small squares do not lose precision. An empty
// block gives 0 instead of a division by zero.
float rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s)
        sum += double(v) * v;
    return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / s.size()));
}

// Frequency from rising zero crossings.
double frequency(const std::vector<float>& s) {
    int rising = 0;
    size_t first = 0, last = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        // A sample of exactly 0 counts as already risen, so a crossing that lands on it is counted
        // once.
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (rising == 0) first = i;
            last = i;
            ++rising;
        }
    }
    // There is one period fewer than there are crossings: rises at samples 100, 200 and 300 are
    // two periods over 200 samples, which gives kRate / 100. Fewer than two rises span no period
    // and return 0.
    return rising < 2 ? 0.0 : (rising - 1) * double(kRate) / double(last - first);
}

class LoopbackAudio : public testing::Test {
protected:
    void SetUp() override {
        if (audio.backend() != AudioBackendKind::Loopback)
            GTEST_SKIP() << "OpenAL Soft's loopback device is not available: " << audio.silentReason();
    }

    // A looped tone joins up smoothly if hz times seconds is a whole number, as with 440 Hz for 1
    // s. A broken cycle would click at the seam and disturb the measurements.
    AudioClipHandle sine(double hz, double seconds, float amplitude = 0.5f) {
        std::vector<float> samples(static_cast<size_t>(seconds * kRate));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * double(i) / kRate));
        return audio.createClip("sine", samples, 1, kRate);
    }
    AudioSourceHandle playing(AudioClipHandle clip, bool loop = true) {
        AudioSourceHandle source = audio.createSource();
        audio.setClip(source, clip);
        audio.setLoop(source, loop);
        audio.play(source);
        return source;
    }
    Block render(double seconds) {
        // Two floats for each moment, left then right, hence twice the number of samples.
        std::vector<float> interleaved(2 * static_cast<size_t>(seconds * kRate));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a Block.
        EXPECT_TRUE(audio.render(interleaved));
        Block b;
        for (size_t i = 0; i + 1 < interleaved.size(); i += 2) {
            b.left.push_back(interleaved[i]);
            b.right.push_back(interleaved[i + 1]);
        }
        return b;
    }
    // Lets the mixer settle (gain ramps) and measures the next stretch.
    std::vector<float> settledMono(double seconds = 0.2) {
        // These 0.02 s are thrown away, but they still move the sources on, which counts for clips
        // that run out.
        render(0.02);
        return render(seconds).mono();
    }

    // GoogleTest builds a new fixture for each test, so sources and listener settings never carry
    // over from one test to the next.
    AudioSystem audio{AudioSettings{.backend = AudioBackendKind::Loopback, .loopbackSampleRate = kRate}};
};

} // namespace

TEST_F(LoopbackAudio, PitchTwoPlaysAnOctaveUp) {
    AudioSourceHandle source = playing(sine(440, 1));
    EXPECT_NEAR(frequency(settledMono()), 440, 5);
    audio.setPitch(source, 2);
    EXPECT_NEAR(frequency(settledMono()), 880, 10);
}

TEST_F(LoopbackAudio, SourceAndListenerVolumesScaleTheAmplitude) {
    AudioSourceHandle source = playing(sine(440, 1));
    float full = rms(settledMono());
    ASSERT_GT(full, 0.05f);
    struct Case {
        float sourceVolume, listenerVolume, expectedRatio;
    };
    // The two volumes multiply: 0.5 and 0.5 give 0.25, and a listener at 0 silences a source at
    // full volume.
    for (Case c : {Case{0.5f, 1, 0.5f}, Case{1, 0.5f, 0.5f}, Case{0.5f, 0.5f, 0.25f}, Case{1, 0, 0}}) {
        audio.setVolume(source, c.sourceVolume);
        audio.setListenerVolume(c.listenerVolume);
        EXPECT_NEAR(rms(settledMono()) / full, c.expectedRatio, 0.02)
            << "source " << c.sourceVolume << " listener " << c.listenerVolume;
    }
}

TEST_F(LoopbackAudio, InTheBackgroundNothingSoundsAndTheVolumeComesBackAsItWas) {
    AudioSourceHandle source = playing(sine(440, 1));
    audio.setListenerVolume(0.5f);
    const float half = rms(settledMono());
    ASSERT_GT(half, 0.02f);
    audio.setSuspended(true);
    EXPECT_LT(peak(settledMono()), 1e-4f);
    audio.setListenerVolume(0.8f); // the game may set its volume meanwhile
    EXPECT_LT(peak(settledMono()), 1e-4f);
    // While suspended the output is silent, yet the volume reads back as the game set it, not as
    // 0.
    EXPECT_FLOAT_EQ(audio.listenerVolume(), 0.8f);
    audio.setSuspended(false);
    // The level returns at the volume set in the meantime, not at the earlier one: 0.8 / 0.5 = 1.6
    // times as loud.
    EXPECT_NEAR(rms(settledMono()) / half, 1.6f, 0.05f);
    EXPECT_TRUE(audio.isPlaying(source));
}

// A panel's sounds over a level the listener holds silent: the source that ignores the listener volume is
// heard at its own volume, its one-shots too, the others stay silent, and the background silences it as well.
TEST_F(LoopbackAudio, ASourceThatIgnoresTheListenerVolumeIsHeardOverASilencedListener) {
    // World, panel and their one-shots each have a frequency of their own, so that one mix can be
    // measured for each of them separately.
    AudioSourceHandle world = playing(sine(440, 1));
    AudioSourceHandle panel = playing(sine(1300, 1));
    audio.setVolume(panel, 0.5f);
    audio.setIgnoreListenerVolume(panel, true);
    const double worldFull = toneAmplitude(settledMono(), 440);
    const double panelFull = toneAmplitude(settledMono(), 1300);
    ASSERT_GT(worldFull, 0.1);
    // The panel plays the same amplitude at volume 0.5, so it starts at half the level of the
    // world.
    ASSERT_NEAR(panelFull, 0.5 * worldFull, 0.05 * worldFull);

    audio.setListenerVolume(0.5f);
    std::vector<float> half = settledMono();
    EXPECT_NEAR(toneAmplitude(half, 440), 0.5 * worldFull, 0.05 * worldFull);
    EXPECT_NEAR(toneAmplitude(half, 1300), panelFull, 0.05 * panelFull);

    audio.setListenerVolume(0);
    // Played at scale 1, the one-shot takes over the panel's volume of 0.5 and its exemption from
    // the listener. It should therefore match the level of the panel's own loop.
    audio.playOneShot(panel, sine(700, 1), 1);
    audio.playOneShot(world, sine(2100, 1), 1);
    std::vector<float> silenced = settledMono();
    EXPECT_LT(toneAmplitude(silenced, 440), 1e-3);
    EXPECT_LT(toneAmplitude(silenced, 2100), 1e-3) << "a one-shot of a source under the listener";
    EXPECT_NEAR(toneAmplitude(silenced, 1300), panelFull, 0.05 * panelFull);
    EXPECT_NEAR(toneAmplitude(silenced, 700), panelFull, 0.05 * panelFull) << "its one-shot";

    audio.setSuspended(true);
    EXPECT_LT(peak(settledMono()), 1e-4f);
    audio.setSuspended(false);
    // Back under the listener, it falls silent with the rest.
    audio.setIgnoreListenerVolume(panel, false);
    // The listener volume is still 0 at this point, so giving up the exemption is enough to
    // silence the panel.
    EXPECT_LT(peak(settledMono()), 1e-4f);
    audio.setListenerVolume(1);
    EXPECT_NEAR(toneAmplitude(settledMono(), 440), worldFull, 0.05 * worldFull);
}

TEST_F(LoopbackAudio, StopAndMuteSilenceButOnlyMuteKeepsPlaying) {
    AudioSourceHandle source = playing(sine(440, 1));
    ASSERT_GT(peak(settledMono()), 0.1f);
    // A muted source goes on playing unheard, while a stopped one also reports that it no longer
    // plays.
    audio.setMute(source, true);
    EXPECT_LT(peak(settledMono()), 1e-4f);
    EXPECT_TRUE(audio.isPlaying(source));
    audio.setMute(source, false);
    ASSERT_GT(peak(settledMono()), 0.1f);
    audio.stop(source);
    EXPECT_LT(peak(settledMono()), 1e-4f);
    EXPECT_FALSE(audio.isPlaying(source));
}

TEST_F(LoopbackAudio, PlayingFollowsTheClipLengthAndTimeAdvancesWithTheMix) {
    AudioSourceHandle source = playing(sine(440, 0.25), false);
    render(0.1);
    EXPECT_TRUE(audio.isPlaying(source));
    EXPECT_NEAR(audio.time(source), 0.1, 0.01);
    audio.pause(source);
    // The mix runs on for 0.1 s while the source is paused, and its time must not move with it.
    render(0.1);
    EXPECT_TRUE(audio.isPaused(source));
    EXPECT_NEAR(audio.time(source), 0.1, 0.01);
    audio.play(source);
    // After 0.1 s already played, these 0.2 s pass the end of the 0.25 s clip. Since it does not
    // loop, it stops by itself.
    render(0.2);
    EXPECT_FALSE(audio.isPlaying(source));
}

TEST_F(LoopbackAudio, OneShotOverlapsAPlayingLoop) {
    AudioSourceHandle source = playing(sine(440, 1));
    float loopAlone = static_cast<float>(toneAmplitude(settledMono(), 440));
    audio.playOneShot(source, sine(1000, 0.3), 1);
    // Rendered without the settling stretch, so the count of the one-shot's time starts here: 0.2
    // s now and 0.2 s below outlast its 0.3 s.
    std::vector<float> both = render(0.2).mono();
    EXPECT_TRUE(audio.isPlaying(source));
    EXPECT_NEAR(toneAmplitude(both, 440), loopAlone, 0.1 * loopAlone);
    EXPECT_GT(toneAmplitude(both, 1000), 0.5 * loopAlone);

    // Once the one-shot has run out, the loop is heard alone again.
    render(0.2);
    // A step of zero seconds lets the system take note of the finished one-shot without adding any
    // time.
    audio.update(0);
    std::vector<float> after = render(0.2).mono();
    EXPECT_NEAR(toneAmplitude(after, 440), loopAlone, 0.1 * loopAlone);
    EXPECT_LT(toneAmplitude(after, 1000), 0.01 * loopAlone);
}

TEST_F(LoopbackAudio, SeveralOneShotsSoundTogether) {
    // The source has no clip of its own; one-shots need just the source they are played on.
    AudioSourceHandle source = audio.createSource();
    audio.playOneShot(source, sine(500, 1), 0.5f);
    audio.playOneShot(source, sine(1300, 1), 0.5f);
    std::vector<float> mix = settledMono();
    EXPECT_GT(toneAmplitude(mix, 500), 0.05);
    // Equal clips at equal scale must come out equally loud, so neither one-shot may replace or
    // weaken the other.
    EXPECT_NEAR(toneAmplitude(mix, 500), toneAmplitude(mix, 1300), 0.02);
    // The owner's volume and mute reach what it already sounds.
    audio.setVolume(source, 0.5f);
    EXPECT_NEAR(toneAmplitude(settledMono(0.1), 500), 0.5 * toneAmplitude(mix, 500), 0.01);
    audio.setMute(source, true);
    EXPECT_LT(peak(settledMono(0.1)), 1e-4f);
    audio.setMute(source, false);
    EXPECT_GT(peak(settledMono(0.1)), 0.02f);
    // About 0.58 s of the 1 s clips have been rendered by now and the check below takes 0.22 s
    // more. The silence therefore comes from stop, not from clips that ran out.
    audio.stop(source);
    EXPECT_LT(peak(settledMono()), 1e-4f);
}

// The world is left-handed (z forward); mirroring z into OpenAL keeps right on the right.
TEST_F(LoopbackAudio, ThreeDSourcesPanTowardsTheirSideOfTheListener) {
    struct Case {
        const char* what;
        Vec3 sourceAt;
        float listenerHeading;
        bool louderOnRight;
    };
    // A listener turned 90 degrees to the right faces +x, so +z lies to its left and -z to its
    // right. The last two cases would come out the other way round if the heading or the mirroring
    // had the wrong sign.
    const Case cases[] = {
        {"to the right", {5, 0, 0}, 0, true},
        {"to the left", {-5, 0, 0}, 0, false},
        {"ahead, listener turned right", {0, 0, 5}, 90, false},
        {"behind, listener turned right", {0, 0, -5}, 90, true},
    };
    AudioSourceHandle source = playing(sine(440, 1));
    // Position has no effect on the panning of a 2D source, so the blend is set fully to 3D first.
    audio.setSpatialBlend(source, 1);
    for (const Case& c : cases) {
        audio.setPosition(source, c.sourceAt);
        audio.setListenerPose({0, 0, 0}, quatFromEuler({0, c.listenerHeading, 0}));
        // The change from the previous case's panning fades out in this discarded stretch before
        // anything is measured.
        render(0.05);
        Block b = render(0.1);
        float left = rms(b.left), right = rms(b.right);
        EXPECT_GT(left + right, 0.01f) << c.what;
        if (c.louderOnRight)
            EXPECT_GT(right, 1.5f * left) << c.what;
        else
            EXPECT_GT(left, 1.5f * right) << c.what;
    }
    // Back to 2D: centred again.
    audio.setSpatialBlend(source, 0);
    render(0.05);
    Block b = render(0.1);
    // The source still stands off to one side from the last case, so equal channels show that its
    // position no longer counts.
    EXPECT_NEAR(rms(b.left), rms(b.right), 0.01f);
}

TEST_F(LoopbackAudio, ClipAtPointSoundsThenItsSourceIsFreed) {
    size_t before = audio.sourceCount();
    // The returned handle names a source that the system made for this one clip and that the
    // caller does not have to destroy.
    AudioSourceHandle temporary = audio.playClipAtPoint(sine(440, 0.1), {0, 0, 1}, 1);
    EXPECT_GT(peak(render(0.05).mono()), 0.05f);
    audio.update(0.05);
    // Half of the 0.1 s clip has been mixed so far, so an update must leave the source alone.
    EXPECT_TRUE(audio.exists(temporary));
    render(0.1);
    // With 0.15 s mixed the clip is over. It is after this update that the source must be gone and
    // the count back where it began.
    audio.update(0.1);
    EXPECT_FALSE(audio.exists(temporary));
    EXPECT_EQ(audio.sourceCount(), before);
}
