/*
 * Checks WAV decoding and the clip loading built on top of it. Small helpers append fields to a
 * byte vector, and buildWav joins them into a complete file image described by a WavShape. The
 * first tests pass such bytes straight to decodeWav, while the later ones write them to the temp
 * folder and load them through a silent AudioSystem, which brings in the clip cache and the
 * warnings. There the log capture opens after the audio system, so it counts just what loading
 * says.
 */
#include "engine/audio/audio_system.h"
#include "engine/audio/wav.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tg;

namespace {

// WAV numbers are stored low byte first: 0x1234 is written as 34 12, whatever the byte order of
// the machine.
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
// Exactly four characters are read, so a shorter tag must be padded by the caller, as in "fmt "
// with its trailing space.
void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

// The defaults describe a well-formed 16-bit mono PCM file without samples, so a test names just
// the fields it is about.
struct WavShape {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    std::vector<uint8_t> data{};
    bool oddChunkBeforeData = false; // a LIST chunk of odd size, padded, as some editors write
};

// The body is built first because the RIFF size in front of it counts all that follows, including
// the "WAVE" tag.
std::vector<uint8_t> buildWav(const WavShape& w) {
    std::vector<uint8_t> body;
    putTag(body, "WAVE");
    putTag(body, "fmt ");
    put32(body, 16);
    put16(body, w.format);
    put16(body, w.channels);
    put32(body, w.rate);
    // Bytes per second, then bytes per frame below: 44100 Hz stereo at 16 bits gives 176400 and 4.
    put32(body, w.rate * w.channels * (w.bits / 8));
    put16(body, static_cast<uint16_t>(w.channels * (w.bits / 8)));
    put16(body, w.bits);
    if (w.oddChunkBeforeData) {
        putTag(body, "LIST");
        // The size says 3 although four bytes follow, since the pad byte is not counted. A reader
        // that steps by the stated size alone would look for the next tag one byte too early.
        put32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0});
    }
    putTag(body, "data");
    put32(body, static_cast<uint32_t>(w.data.size()));
    body.insert(body.end(), w.data.begin(), w.data.end());
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The stream closes when the function returns, so the bytes are on disk before the caller loads
// the path. An older file of the same name is replaced.
std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = (std::filesystem::path(testing::TempDir()) / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

} // namespace

TEST(WavDecode, SixteenBitStereoKeepsSamplesAndRate) {
    WavShape w{.channels = 2, .rate = 44100, .bits = 16};
    // The cast keeps the bit pattern, so -1000 goes out as 0xFC18. The two extremes would show any
    // scaling or clipping.
    for (int16_t s : {int16_t(1000), int16_t(-1000), int16_t(32767), int16_t(-32768)})
        put16(w.data, static_cast<uint16_t>(s));
    auto sound = decodeWav(buildWav(w));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->channels, 2);
    EXPECT_EQ(sound->sampleRate, 44100);
    // A frame is one sample per channel: 4 samples over 2 channels make 2 frames.
    EXPECT_EQ(sound->frames(), 2u);
    EXPECT_EQ(sound->samples, (std::vector<int16_t>{1000, -1000, 32767, -32768}));
}

TEST(WavDecode, EightBitIsUnsignedAroundTheMiddle) {
    WavShape w{.bits = 8, .data = {128, 255, 0}, .oddChunkBeforeData = true};
    auto sound = decodeWav(buildWav(w));
    ASSERT_TRUE(sound);
    // Eight-bit samples become (byte - 128) * 256, so 128 is silence, 255 gives 32512 and 0 gives
    // -32768.
    EXPECT_EQ(sound->samples, (std::vector<int16_t>{0, 127 * 256, -128 * 256}));
    EXPECT_NEAR(sound->seconds(), 3.0 / 22050, 1e-9);
}

TEST(WavDecode, EncodeThenDecodeRoundTrips) {
    PcmSound original{.sampleRate = 8000, .channels = 1, .samples = {0, 5, -5, 12345}};
    auto back = decodeWav(encodeWav(original));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->samples, original.samples);
    EXPECT_EQ(back->sampleRate, 8000);
}

// Every bad file gives an empty clip and one warning that names the file and the reason.
TEST(WavDecode, BadFilesGiveAnEmptyClipAndOneWarningEach) {
    // Eight zero bytes are four valid 16-bit mono frames, so a case fails for the header field it
    // changes and not for lack of data.
    auto withData = [](WavShape w) {
        w.data.assign(8, 0);
        return buildWav(w);
    };
    std::vector<uint8_t> truncatedData = withData({});
    // The chunk header still promises 8 bytes while 5 remain.
    truncatedData.resize(truncatedData.size() - 3);
    std::vector<uint8_t> noData = withData({});
    // The RIFF header takes 12 bytes and the format chunk 8 + 16, so 36 cuts right before the
    // "data" tag.
    noData.resize(36); // header and format chunk only

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes; // empty: the file is not written at all
        const char* reason;
    };
    const Case cases[] = {
        {"missing.wav", {}, "cannot open file"},
        {"truncated_header.wav", {'R', 'I', 'F', 'F', 0, 0}, "truncated header"},
        {"not_riff.wav", std::vector<uint8_t>(64, 'x'), "not a RIFF/WAVE file"},
        {"float_format.wav", withData({.format = 3, .bits = 32}), "unsupported format 3"},
        {"three_channels.wav", withData({.channels = 3}), "unsupported channel count 3"},
        {"twenty_four_bits.wav", withData({.bits = 24}), "unsupported sample size 24"},
        {"no_data.wav", noData, "no data chunk"},
        {"truncated_data.wav", truncatedData, "truncated 'data' chunk"},
    };
    AudioSystem audio(AudioSettings{.backend = AudioBackendKind::Silent});
    for (const Case& c : cases) {
        std::string path = (std::filesystem::path(testing::TempDir()) / c.name).string();
        // A file left by an earlier run would make the missing-file case find something to load.
        std::filesystem::remove(path);
        if (!c.bytes.empty()) writeFile(c.name, c.bytes);
        log::Capture capture;
        AudioClipHandle clip = audio.loadClip(path);
        // A failed load still gives a handle that exists, with length 0, so callers can use it
        // like any other clip.
        EXPECT_TRUE(audio.exists(clip)) << c.name;
        EXPECT_EQ(audio.clipLength(clip), 0.0) << c.name;
        ASSERT_EQ(capture.lines().size(), 1u) << c.name;
        EXPECT_NE(capture.lines()[0].find("warning: "), std::string::npos) << capture.lines()[0];
        EXPECT_NE(capture.lines()[0].find(path), std::string::npos) << capture.lines()[0];
        EXPECT_NE(capture.lines()[0].find(c.reason), std::string::npos) << capture.lines()[0];

        // Cached: a second load is the same empty clip and stays quiet.
        EXPECT_EQ(audio.loadClip(path), clip) << c.name;
        EXPECT_EQ(capture.lines().size(), 1u) << c.name;
        // And it plays as silence without complaint.
        AudioSourceHandle source = audio.createSource();
        audio.setClip(source, clip);
        audio.play(source);
        EXPECT_FALSE(audio.isPlaying(source)) << c.name;
        audio.destroySource(source);
    }
}

TEST(WavDecode, GoodFileLoadsOnceAndUnloadLetsItLoadAfresh) {
    // 500 mono samples at 1000 Hz make the 0.5 s expected below.
    WavShape w{.rate = 1000};
    for (int i = 0; i < 500; ++i)
        put16(w.data, static_cast<uint16_t>(i));
    std::string path = writeFile("half_second.wav", buildWav(w));
    AudioSystem audio(AudioSettings{.backend = AudioBackendKind::Silent});
    log::Capture capture;
    AudioClipHandle clip = audio.loadClip(path);
    EXPECT_NEAR(audio.clipLength(clip), 0.5, 1e-9);
    EXPECT_EQ(audio.clipName(clip), path);
    EXPECT_EQ(audio.loadClip(path), clip);
    EXPECT_TRUE(capture.lines().empty());

    audio.unloadClip(clip);
    EXPECT_FALSE(audio.exists(clip));
    AudioClipHandle again = audio.loadClip(path);
    // Unloading drops the cached entry too, and the reload gets a different handle, so a holder of
    // the old one does not silently reach the new clip.
    EXPECT_NE(again, clip);
    EXPECT_NEAR(audio.clipLength(again), 0.5, 1e-9);
}
