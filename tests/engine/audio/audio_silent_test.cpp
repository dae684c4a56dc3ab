// The silent backend keeps every source's state and plays time forward, so game logic runs as with sound.
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tg;

namespace {

// Each test gets a fresh fixture, so sources, clips and captured log lines never carry over from
// one test to the next. Nothing here waits on real time: a source moves on when a test hands
// seconds to audio.update.
class SilentAudio : public testing::Test {
protected:
    // A clip of the given length in seconds at 1000 frames per second.
    AudioClipHandle clipOf(double seconds) {
        // One sample is one frame because the clip is mono, so clipOf(0.5) holds 500 samples and
        // lasts 500 / 1000 = 0.5 s. The cast cuts off a fraction of a frame.
        std::vector<float> samples(static_cast<size_t>(seconds * 1000), 0.25f);
        return audio.createClip("test", samples, 1, 1000);
    }
    // The source comes back with its clip set but not started, so each test chooses when play
    // happens and which settings precede it.
    AudioSourceHandle sourceWith(AudioClipHandle clip) {
        AudioSourceHandle source = audio.createSource();
        audio.setClip(source, clip);
        return source;
    }

    log::Capture capture; // before the system, so it sees the opening warning
    AudioSystem audio{AudioSettings{.backend = AudioBackendKind::Silent}};
};

} // namespace

TEST_F(SilentAudio, OpensQuietlyWhenSilenceWasAsked) {
    EXPECT_EQ(audio.backend(), AudioBackendKind::Silent);
    EXPECT_TRUE(capture.lines().empty());
    // The reason for silence stays readable even when it was asked for; it just isn't logged as a
    // warning.
    EXPECT_FALSE(audio.silentReason().empty());
    // Calls after opening stay quiet.
    AudioSourceHandle source = sourceWith(clipOf(1));
    audio.play(source);
    audio.update(0.1);
    audio.playOneShot(source, clipOf(0.2));
    audio.setListenerVolume(0.5f);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(AudioOpening, AskingForADeviceNeverFailsAndWarnsAtMostOnce) {
    log::Capture capture;
    AudioSystem audio(AudioSettings{.backend = AudioBackendKind::Device});
    // Which backend opens depends on the machine running the test, so both outcomes pass. Falling
    // back to silence must be announced, while a real device must open without warnings.
    if (audio.backend() == AudioBackendKind::Silent) {
        EXPECT_EQ(capture.countContaining("warning: audio runs silent (device backend asked)"), 1);
        // Together with the count above, this proves the warning is the sole line, with no second
        // message about the same failure.
        EXPECT_EQ(capture.lines().size(), 1u);
    } else {
        EXPECT_EQ(audio.backend(), AudioBackendKind::Device);
        EXPECT_EQ(capture.countContaining("warning: "), 0);
    }
    AudioSourceHandle source = audio.createSource();
    audio.play(source); // no clip: nothing happens
    EXPECT_FALSE(audio.isPlaying(source));
}

TEST_F(SilentAudio, PlaysForTheClipLengthScaledByPitch) {
    struct Case {
        float pitch;
        double stillPlayingAt, stoppedAt;
    };
    // A clip of 1 s lasts 1 / pitch seconds: pitch 2 ends it at 0.5 s, between the checks at 0.45
    // and 0.55, and pitch 0.5 ends it at 2 s, between 1.9 and 2.05.
    for (Case c : {Case{1, 0.9, 1.05}, Case{2, 0.45, 0.55}, Case{0.5f, 1.9, 2.05}}) {
        AudioSourceHandle source = sourceWith(clipOf(1));
        audio.setPitch(source, c.pitch);
        audio.play(source);
        audio.update(c.stillPlayingAt);
        EXPECT_TRUE(audio.isPlaying(source)) << c.pitch;
        // time counts seconds within the clip, not seconds elapsed: at pitch 2, 0.45 s of updates
        // reads 0.9.
        EXPECT_NEAR(audio.time(source), c.stillPlayingAt * c.pitch, 1e-6) << c.pitch;
        // update takes a step rather than a point in time, so the second call passes the
        // difference, 0.55 - 0.45 = 0.1 s for pitch 2.
        audio.update(c.stoppedAt - c.stillPlayingAt);
        EXPECT_FALSE(audio.isPlaying(source)) << c.pitch;
        // A clip that runs out leaves its source rewound to exactly 0, not resting at the clip's
        // end.
        EXPECT_EQ(audio.time(source), 0.0) << c.pitch;
    }
}

TEST_F(SilentAudio, LoopWrapsTimeAndStopRewinds) {
    AudioSourceHandle source = sourceWith(clipOf(1));
    audio.setLoop(source, true);
    audio.play(source);
    // One large step crosses the end of the 1 s clip twice, and the remainder must survive: 2.25
    // wraps to 0.25 instead of restarting at 0.
    audio.update(2.25);
    EXPECT_TRUE(audio.isPlaying(source));
    EXPECT_NEAR(audio.time(source), 0.25, 1e-6);
    audio.setTime(source, 0.75);
    audio.setTime(source, 1.5); // past the end: ignored
    EXPECT_NEAR(audio.time(source), 0.75, 1e-6);
    audio.stop(source);
    audio.setTime(source, 0.5); // stopped: ignored
    EXPECT_FALSE(audio.isPlaying(source));
    EXPECT_EQ(audio.time(source), 0.0);
}

TEST_F(SilentAudio, PauseHoldsTimeAndPlayResumes) {
    AudioSourceHandle source = sourceWith(clipOf(1));
    audio.play(source);
    audio.update(0.3);
    audio.pause(source);
    // Five seconds is far more than the clip has left, so if a paused source still advanced, it
    // would have ended and lost its 0.3 s.
    audio.update(5);
    EXPECT_FALSE(audio.isPlaying(source));
    EXPECT_TRUE(audio.isPaused(source));
    EXPECT_NEAR(audio.time(source), 0.3, 1e-6);
    // On a paused source play carries on from the held time, so 0.3 + 0.2 gives 0.5.
    audio.play(source);
    audio.update(0.2);
    EXPECT_TRUE(audio.isPlaying(source));
    EXPECT_NEAR(audio.time(source), 0.5, 1e-6);
    // Play on a playing source starts it over.
    audio.play(source);
    EXPECT_NEAR(audio.time(source), 0.0, 1e-6);
}

TEST_F(SilentAudio, DisabledSourceStopsAndIgnoresPlay) {
    AudioSourceHandle source = sourceWith(clipOf(1));
    audio.play(source);
    audio.setEnabled(source, false);
    EXPECT_FALSE(audio.isPlaying(source));
    // The refused play is not remembered either: the source is still stopped after it is enabled
    // again below.
    audio.play(source);
    EXPECT_FALSE(audio.isPlaying(source));
    audio.setEnabled(source, true);
    EXPECT_FALSE(audio.isPlaying(source)); // enabling does not play by itself
    audio.play(source);
    EXPECT_TRUE(audio.isPlaying(source));
}

TEST_F(SilentAudio, SettersClampAndRefuseBadPitch) {
    AudioSourceHandle source = audio.createSource();
    // Volumes outside 0..1 are pulled to the nearest bound, while a pitch of 0 or less is refused
    // with an error and the old value stays.
    audio.setVolume(source, 1.5f);
    EXPECT_EQ(audio.volume(source), 1.0f);
    audio.setVolume(source, -2);
    EXPECT_EQ(audio.volume(source), 0.0f);
    audio.setPitch(source, 1.5f);
    // Dropping earlier lines makes the count below cover just the two bad pitches.
    capture.clear();
    audio.setPitch(source, 0);
    audio.setPitch(source, -1);
    EXPECT_EQ(audio.pitch(source), 1.5f);
    EXPECT_EQ(capture.countContaining("error: audio pitch must be above 0"), 2);
    audio.setListenerVolume(3);
    EXPECT_EQ(audio.listenerVolume(), 1.0f);
}

TEST_F(SilentAudio, StaleHandlesReadEmptyAfterTheSlotIsReused) {
    AudioSourceHandle first = sourceWith(clipOf(1));
    audio.setVolume(first, 0.3f);
    audio.destroySource(first);
    AudioSourceHandle second = audio.createSource();
    // The new source takes over the freed index, yet the handles differ, so comparing index alone
    // could not tell the old owner from the new one.
    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(second, first);
    EXPECT_FALSE(audio.exists(first));
    EXPECT_TRUE(audio.exists(second));
    audio.play(first); // ignored
    // If this write went by index, the second source would read 0.1 below instead of its default
    // 1.
    audio.setVolume(first, 0.1f);
    EXPECT_EQ(audio.volume(second), 1.0f);
    EXPECT_EQ(audio.volume(first), 1.0f); // the default, not the reused slot's value
    EXPECT_TRUE(AudioSourceHandle{}.empty());
    EXPECT_FALSE(audio.exists(AudioSourceHandle{}));
}

TEST_F(SilentAudio, OneShotsDoNotCountAsPlayingAndStopWithTheirSource) {
    AudioSourceHandle source = sourceWith(clipOf(1));
    // A one-shot runs beside the source's own clip, so isPlaying stays false here although a sound
    // was started.
    audio.playOneShot(source, clipOf(0.5));
    EXPECT_FALSE(audio.isPlaying(source));
    audio.play(source);
    audio.playOneShot(source, clipOf(0.5));
    EXPECT_TRUE(audio.isPlaying(source));
    audio.stop(source);
    EXPECT_FALSE(audio.isPlaying(source));
}

TEST_F(SilentAudio, ClipAtPointIsFreedByUpdateWhenItEnds) {
    // Taken before the temporary source exists, so the later comparison shows that its slot was
    // given back and not merely stopped.
    size_t before = audio.sourceCount();
    AudioSourceHandle temporary = audio.playClipAtPoint(clipOf(0.5), {3, 0, 4}, 0.8f);
    ASSERT_TRUE(audio.exists(temporary));
    EXPECT_EQ(audio.spatialBlend(temporary), 1.0f);
    EXPECT_EQ(audio.volume(temporary), 0.8f);
    EXPECT_EQ(audio.position(temporary), Vec3(3, 0, 4));
    // After 0.4 s the 0.5 s clip is still running; the next 0.2 s brings the total to 0.6 and that
    // update frees the source, so callers need not destroy it.
    audio.update(0.4);
    EXPECT_TRUE(audio.exists(temporary));
    audio.update(0.2);
    EXPECT_FALSE(audio.exists(temporary));
    EXPECT_EQ(audio.sourceCount(), before);
    // With no clip nothing would ever end, so no source is handed out.
    EXPECT_TRUE(audio.playClipAtPoint(AudioClipHandle{}, {0, 0, 0}).empty());
}

TEST_F(SilentAudio, UnloadingAClipStopsItsSources) {
    AudioClipHandle clip = clipOf(1);
    AudioSourceHandle source = sourceWith(clip);
    audio.play(source);
    // Unloading also clears the clip from sources that hold it, which is why the later play has
    // nothing to start.
    audio.unloadClip(clip);
    EXPECT_FALSE(audio.isPlaying(source));
    EXPECT_TRUE(audio.clip(source).empty());
    audio.play(source);
    EXPECT_FALSE(audio.isPlaying(source));
}
