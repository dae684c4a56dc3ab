#pragma once
// A small WAV (RIFF) reader: integer PCM, 8 or 16 bits, mono or stereo. Everything else is refused with a
// reason, so the caller can log one line and fall back to silence.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tg {

// Decoded sound: interleaved signed 16-bit samples.
struct PcmSound {
    int sampleRate = 0;           // frames per second, usually 44100 or 22050
    int channels = 0;             // 1 mono or 2 stereo
    std::vector<int16_t> samples; // interleaved; size = frames * channels
    // Frames (one sample per channel).
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    // Duration in seconds at pitch 1.
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// Decodes a whole WAV file image. On failure returns nothing and, when error is given, a short reason
// ("truncated header", "unsupported format 3"...). 8-bit samples are unsigned in the file and come out
// signed.
std::optional<PcmSound> decodeWav(std::span<const uint8_t> bytes, std::string* error = nullptr);

// Reads and decodes a file; a missing file reports "cannot open file".
std::optional<PcmSound> loadWavFile(const std::string& path, std::string* error = nullptr);

// Encodes 16-bit PCM as a WAV image (for tools and tests that write sounds).
std::vector<uint8_t> encodeWav(const PcmSound& sound);

} // namespace tg
