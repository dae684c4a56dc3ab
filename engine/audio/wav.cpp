/*
 * Turns WAV images into 16-bit PcmSound and back. Decoding walks the chunks, noting the format
 * fields and where the sample bytes lie, then checks the format as a whole and only then converts
 * samples. Each refusal goes through one helper that fills the optional error text and returns
 * nothing. Numbers are read and written byte by byte in little-endian order, so the host's byte
 * order and alignment do not matter.
 */
#include "engine/audio/wav.h"

#include <fmt/format.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

namespace tg {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t readU32(const uint8_t* p) {
    // Each byte is widened before the shift, because a top byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void writeU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void writeU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
// The tag must have at least four characters; exactly four are written, without a terminator.
void writeTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

std::optional<PcmSound> fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return std::nullopt;
}

} // namespace

std::optional<PcmSound> decodeWav(std::span<const uint8_t> bytes, std::string* error) {
    // The RIFF tag, the size and the WAVE tag take 12 bytes. The size field is not checked; the
    // real length of the input sets the limits.
    if (bytes.size() < 12) return fail(error, "truncated header");
    if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF/WAVE file");

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    std::span<const uint8_t> data;
    bool haveData = false;

    // Chunks follow one another, each padded to an even size; unknown ones (LIST, fact...) are skipped.
    size_t at = 12;
    // Stops once both chunks are known, so whatever follows them is never looked at. The two may
    // come in either order, as the format is judged after the loop.
    while (at + 8 <= bytes.size() && !(haveFormat && haveData)) {
        const uint8_t* chunk = bytes.data() + at;
        uint32_t size = readU32(chunk + 4);
        size_t body = at + 8;
        // Compares with what is left, not with body + size, so a huge size cannot wrap. The loop
        // condition ensures that body is within the input.
        if (size > bytes.size() - body)
            return fail(error, fmt::format("truncated '{}' chunk",
                                           std::string_view(reinterpret_cast<const char*>(chunk), 4)));
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return fail(error, "truncated format chunk");
            const uint8_t* f = bytes.data() + body;
            format = readU16(f);
            channels = readU16(f + 2);
            rate = readU32(f + 4);
            bits = readU16(f + 14);
            // The extensible header carries the real format in the first two bytes of its sub-format.
            if (format == kFormatExtensible) {
                if (size < 40) return fail(error, "truncated extensible format chunk");
                format = readU16(f + 24);
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Only a view into the caller's bytes; samples are copied out further down.
            data = bytes.subspan(body, size);
            haveData = true;
        }
        // An odd size is followed by one pad byte: a 5-byte chunk moves on by 8 + 5 + 1 = 14. If
        // that pad is missing at the end of the file, at passes the end and the loop stops.
        at = body + size + (size & 1u);
    }
    // at is still 12 only when not even one chunk header fitted in the input.
    if (!haveFormat) return fail(error, at == 12 ? "truncated header" : "no format chunk");
    if (format != kFormatPcm)
        return fail(error, fmt::format("unsupported format {} (only integer PCM)", format));
    if (channels != 1 && channels != 2)
        return fail(error, fmt::format("unsupported channel count {}", channels));
    if (bits != 8 && bits != 16) return fail(error, fmt::format("unsupported sample size {} bits", bits));
    if (rate == 0 || rate > 384000) return fail(error, fmt::format("unsupported sample rate {}", rate));
    if (!haveData) return fail(error, "no data chunk");

    PcmSound sound;
    sound.sampleRate = static_cast<int>(rate);
    sound.channels = channels;
    const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
    // Rounds down, so an incomplete last frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes a
    // frame, give 2 frames.
    const size_t frames = data.size() / frameBytes;
    sound.samples.resize(frames * channels);
    if (bits == 8) {
        // Moves the middle from 128 to 0 and scales to 16 bits: 0 becomes -32768, 128 becomes 0
        // and 255 becomes 32512.
        for (size_t i = 0; i < sound.samples.size(); ++i)
            sound.samples[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) * 256);
    } else {
        for (size_t i = 0; i < sound.samples.size(); ++i)
            sound.samples[i] = static_cast<int16_t>(readU16(data.data() + 2 * i));
    }
    return sound;
}

std::optional<PcmSound> loadWavFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot open file");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeWav(bytes, error);
}

std::vector<uint8_t> encodeWav(const PcmSound& sound) {
    const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
    const uint16_t channels = static_cast<uint16_t>(sound.channels);
    std::vector<uint8_t> out;
    // 44 is the full header: 12 bytes for RIFF and WAVE, 24 for the format chunk and 8 for the
    // data chunk's own header.
    out.reserve(44 + dataBytes);
    writeTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, so it is 44 - 8 = 36 plus the samples.
    writeU32(out, 36 + dataBytes);
    writeTag(out, "WAVE");
    writeTag(out, "fmt ");
    writeU32(out, 16);
    writeU16(out, kFormatPcm);
    writeU16(out, channels);
    writeU32(out, static_cast<uint32_t>(sound.sampleRate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    writeU32(out, static_cast<uint32_t>(sound.sampleRate) * channels * 2);
    writeU16(out, static_cast<uint16_t>(channels * 2));
    writeU16(out, 16);
    writeTag(out, "data");
    // Samples take two bytes each, so this size is even and needs no pad byte.
    writeU32(out, dataBytes);
    for (int16_t s : sound.samples)
        writeU16(out, static_cast<uint16_t>(s));
    return out;
}

} // namespace tg
