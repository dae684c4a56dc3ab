/*
 * Synthesises every clip recipe once and tests the shared results for names, loop flags, loudness,
 * engine sound, seams, music variety and repeatability. Samples are also encoded as WAV and read
 * back by a small reader kept here, so the encoder is judged by header fields and samples decoded
 * apart from it. The fixture builds the clips before its first test and frees them after its last,
 * and the tests only read them. The file-writing test at the end uses the same reader but not the
 * fixture.
 */
#include "engine/core/log.h"
#include "tests/scratch_dir.h"
#include "tools/synth/clips.h"
#include "tools/synth/wav_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace tg::synth;

namespace {

// A tiny reader: walks the RIFF chunks and accepts 16-bit PCM only.
struct WavData {
    // Set only at the very end of readWav. The other fields may already be filled in when reading
    // fails, so check this one first.
    bool valid = false;
    int channels = 0, sampleRate = 0, bitsPerSample = 0;
    std::vector<std::int16_t> samples;
};

// Little-endian: the bytes 44 AC 00 00 give 0xAC44, which is 44100. The top byte is made unsigned
// before its shift because a value of 0x80 or more would otherwise run into the sign bit of an
// int. The caller makes sure that four bytes are there.
std::uint32_t read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t read16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
// Checks its own bounds, so it may be asked about an offset near or past the end.
bool tagAt(const std::vector<std::uint8_t>& b, std::size_t at, const char* tag) {
    return at + 4 <= b.size() && std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

// Any early return leaves valid false. The size field in the RIFF header leaves out its first 8
// bytes, so a 48-byte file must say 40.
WavData readWav(const std::vector<std::uint8_t>& b) {
    WavData wav;
    if (b.size() < 12 || !tagAt(b, 0, "RIFF") || read32(b, 4) != b.size() - 8 || !tagAt(b, 8, "WAVE"))
        return wav;
    bool format = false, data = false;
    // A chunk needs 8 bytes for its tag and size; a shorter tail ends the walk.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = read32(b, at + 4);
        const std::size_t body = at + 8;
        // A chunk that claims more bytes than remain is refused here, before its body is read.
        if (body + size > b.size()) return wav;
        // The fields read below end at byte 15 of the body, so 16 bytes are enough. Format 1 is
        // plain PCM.
        if (tagAt(b, at, "fmt ") && size >= 16) {
            format = read16(b, body) == 1;
            wav.channels = read16(b, body + 2);
            wav.sampleRate = static_cast<int>(read32(b, body + 4));
            wav.bitsPerSample = read16(b, body + 14);
            // Bytes per sample frame: mono at 16 bits gives 1 * 16 / 8 = 2, and at 22050 Hz the
            // byte rate must then be 44100. Both stored values have to agree with this.
            const auto blockAlign = static_cast<std::uint32_t>(wav.channels * wav.bitsPerSample / 8);
            format = format && read16(b, body + 12) == blockAlign &&
                     read32(b, body + 8) == static_cast<std::uint32_t>(wav.sampleRate) * blockAlign;
        } else if (tagAt(b, at, "data")) {
            data = true;
            for (std::size_t i = 0; i + 1 < size; i += 2)
                wav.samples.push_back(static_cast<std::int16_t>(read16(b, body + i)));
        }
        // RIFF pads chunks to an even length without counting the pad byte, so a body of 5 bytes
        // moves the walk on by 6.
        at = body + size + (size & 1);
    }
    wav.valid = format && data && wav.bitsPerSample == 16;
    return wav;
}

struct Expected {
    const char* name;
    bool loop;
};
// Every file the game loads, and whether it plays looped.
const Expected kExpected[] = {
    {"engine_idle", true}, {"engine_low", true},     {"engine_high", true},      {"gear_switch", false},
    {"crash", false},      {"coin", false},          {"jump_shout", false},      {"firework", false},
    {"boost", false},      {"siren", true},          {"button_click", false},    {"skid", true},
    {"gravel_roll", true}, {"siren_yelp", true},     {"tyre_roll", true},        {"music_menu", true},
    {"music_race", true},  {"music_race_sun", true}, {"music_race_night", true}, {"countdown_beeps", false},
    {"win_sting", false},  {"fail_sting", false},    {"coin_tick", false},       {"coin_chime", false},
};

// Sums in double, as a float total would lose small squares over hundreds of thousands of samples.
// An empty clip gives NaN, which fails the comparisons it is used in.
float rms(const std::vector<float>& s) {
    double sum = 0;
    for (float x : s)
        sum += double(x) * x;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// The clips are static because synthesis is slow: they are made once for the suite instead of once
// for each test. They keep the order of clipRecipes(), which the repeatability test relies on when
// it pairs them by index.
class SynthClips : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        clips_ = new std::vector<Clip>;
        for (const ClipRecipe& recipe : clipRecipes())
            clips_->push_back(synthesise(recipe));
    }
    static void TearDownTestSuite() {
        delete clips_;
        clips_ = nullptr;
    }
    // Valid only between SetUpTestSuite and TearDownTestSuite, when the pointer is set.
    static const std::vector<Clip>& clips() { return *clips_; }

private:
    static std::vector<Clip>* clips_;
};
std::vector<Clip>* SynthClips::clips_ = nullptr;

} // namespace

TEST_F(SynthClips, MakesEveryClipTheGameLoadsWithItsLoopFlag) {
    // Stops the test on a wrong count, as the loop indexes both lists together. The order must
    // match as well.
    ASSERT_EQ(clips().size(), std::size(kExpected));
    for (std::size_t i = 0; i < clips().size(); ++i) {
        EXPECT_EQ(clips()[i].name, kExpected[i].name);
        EXPECT_EQ(clips()[i].loop, kExpected[i].loop) << clips()[i].name;
    }
}

TEST_F(SynthClips, EveryClipRoundTripsAsAudibleMonoPcmBelowFullScale) {
    for (const Clip& clip : clips()) {
        SCOPED_TRACE(clip.name);
        const WavData wav = readWav(encodeWav(clip.samples, clip.sampleRate));
        ASSERT_TRUE(wav.valid);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_TRUE(wav.sampleRate == 22050 || wav.sampleRate == 44100) << wav.sampleRate;
        EXPECT_EQ(wav.sampleRate, clip.sampleRate);
        ASSERT_EQ(wav.samples.size(), clip.samples.size());
        int peak = 0;
        for (std::int16_t s : wav.samples)
            peak = std::max(peak, std::abs(int(s)));
        // The encoder clamps to 32767, so a peak that reaches it means some sample was at full
        // scale or beyond.
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_GT(rms(clip.samples), 0.03f) << "too quiet";
    }
}

// A phone's speaker gives next to nothing below about 300 Hz: an engine layer that is all rumble is not heard
// there, however loud the meter says it is. Each keeps a real share of its sound above that, even at pitch 1.
TEST_F(SynthClips, EngineLayersAreHeardAboveASmallSpeakersLowLimit) {
    int layers = 0;
    for (const Clip& clip : clips()) {
        if (clip.name.rfind("engine_", 0) != 0) continue;
        SCOPED_TRACE(clip.name);
        ++layers;
        // Two high-pass filters in a row cut the rumble more steeply than one. Each clip gets a
        // fresh pair, so nothing carries over from the clip before.
        Svf first, second;
        first.set(300, 0.7f, static_cast<float>(clip.sampleRate));
        second.set(300, 0.7f, static_cast<float>(clip.sampleRate));
        std::vector<float> upper;
        for (float x : clip.samples)
            upper.push_back(second.high(first.high(x)));
        // This is a ratio of amplitudes: a quarter of the amplitude is one sixteenth of the power.
        EXPECT_GT(rms(upper) / rms(clip.samples), 0.25f) << rms(upper) / rms(clip.samples);
    }
    // Without this count, renamed clips would be skipped and the test would pass having checked
    // nothing. The music test counts its songs for the same reason.
    EXPECT_EQ(layers, 3);
}

TEST_F(SynthClips, LoopsRunOnAcrossTheirSeamAndOneShotsStartAndEndSilent) {
    for (const Clip& clip : clips()) {
        SCOPED_TRACE(clip.name);
        const std::vector<float>& s = clip.samples;
        if (!clip.loop) {
            EXPECT_LT(std::fabs(s.front()), 0.01f);
            EXPECT_LT(std::fabs(s.back()), 0.01f);
            continue;
        }
        // Across the seam the waveform's slope carries on as it does between any two samples: the change of
        // step there is no bigger than typical changes of step.
        const std::size_t n = s.size();
        // Indices wrap, so n reads the first sample again and the loop can be followed across its
        // seam.
        auto at = [&](std::size_t i) { return s[i % n]; };
        double sum = 0;
        // The change of step is the second difference: 0.1, 0.2, 0.3 gives 0, while 0.1, 0.2, 0.5
        // gives 0.2. This range covers n - 2 inner points and leaves the seam out, so a click
        // there cannot raise its own limit.
        for (std::size_t i = 1; i + 1 < n; ++i)
            sum += std::pow(at(i + 1) - 2 * at(i) + at(i - 1), 2);
        const auto typical = static_cast<float>(std::sqrt(sum / static_cast<double>(n - 2)));
        // These two points have neighbours on both sides of the seam. The second is written n, not
        // 0, because i - 1 would wrap round in an unsigned type.
        for (std::size_t i : {n - 1, n})
            EXPECT_LE(std::fabs(at(i + 1) - 2 * at(i) + at(i - 1)), 4.0f * typical);
    }
}

// Heard lap after lap, a loop must not be a short one played over: every quarter of it differs from the
// others (their normalised correlation stays well below that of a repeat, 1).
TEST_F(SynthClips, MusicLoopsLastTwentyToFortySecondsAndNoQuarterRepeatsAnother) {
    // Dividing by both energies removes loudness, so a quarter repeated more quietly still scores
    // 1.
    auto correlation = [](const float* a, const float* b, std::size_t n) {
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < n; ++i) {
            ab += double(a[i]) * b[i];
            aa += double(a[i]) * a[i];
            bb += double(b[i]) * b[i];
        }
        return ab / std::sqrt(aa * bb);
    };
    int songs = 0;
    for (const Clip& clip : clips()) {
        if (clip.name.rfind("music_", 0) != 0) continue;
        ++songs;
        SCOPED_TRACE(clip.name);
        const float seconds = static_cast<float>(clip.samples.size()) / static_cast<float>(clip.sampleRate);
        EXPECT_GE(seconds, 20.0f);
        EXPECT_LE(seconds, 40.0f);
        const std::size_t quarter = clip.samples.size() / 4;
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = i + 1; j < 4; ++j)
                EXPECT_LT(correlation(&clip.samples[i * quarter], &clip.samples[j * quarter], quarter), 0.8)
                    << "quarters " << i << " and " << j;
    }
    EXPECT_EQ(songs, 4);
}

// Shorter clips only, to keep the suite quick; they share every building block with the long ones.
TEST_F(SynthClips, SynthesisIsRepeatable) {
    for (std::size_t i = 0; i < clips().size(); ++i) {
        // 200000 samples are about 9 seconds at 22050 Hz or 4.5 at 44100. The comparison is exact,
        // float for float.
        if (clips()[i].samples.size() < 200000) {
            EXPECT_EQ(synthesise(clipRecipes()[i]).samples, clips()[i].samples) << clips()[i].name;
        }
    }
}

TEST(WavFile, WritesScaledClampedSamplesAndReportsAnUnwritablePath) {
    const tg::scratch::ScratchDir scratch("twistgrip-synth-test");
    const auto path = scratch.path() / "clip.wav";
    ASSERT_TRUE(writeWav(path.string(), {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -3.0f}, 22050));
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses make this a variable; without them it would declare a function.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    const WavData wav = readWav(bytes);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.sampleRate, 22050);
    // 0.5 scales to 16383.5 and rounds away from zero to 16384. Inputs of 2 and -3 are clamped to
    // 1 and -1 first, so -32768 does not appear.
    EXPECT_EQ(wav.samples, (std::vector<std::int16_t>{0, 16384, -16384, 32767, -32767, 32767, -32767}));

    // The error is expected, so it is caught here and kept off stderr while the write fails, then
    // stderr is switched on again for later tests.
    tg::log::Capture capture;
    tg::log::setStderr(false);
    EXPECT_FALSE(writeWav("/nonexistent-dir/x.wav", {0.0f}, 22050));
    tg::log::setStderr(true);
    EXPECT_EQ(capture.countContaining("cannot write sound file /nonexistent-dir/x.wav"), 1);
}
