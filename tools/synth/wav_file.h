#pragma once
// Writing clips as RIFF/WAVE files: 16-bit PCM, mono, the format every audio backend reads.
#include <cstdint>
#include <string>
#include <vector>

namespace tg::synth {

// The whole file in memory: 44-byte header, then little-endian 16-bit samples. Samples are clamped to
// [-1, 1] and scaled by 32767, so 1.0 lands exactly on full scale. sampleRate in Hz (usually 22050 or 44100).
std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples, int sampleRate);

// Writes encodeWav's bytes to path; false and one warning line when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate);

} // namespace tg::synth
