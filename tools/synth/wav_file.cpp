/*
 * Turns float samples into a mono 16-bit WAV image and optionally saves it: the samples are
 * converted to integers here, the engine's encoder lays out the bytes, and writeWav sends them to
 * disk.
 */
#include "tools/synth/wav_file.h"

#include "engine/audio/wav.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace tg::synth {

std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples, int sampleRate) {
    PcmSound pcm;
    pcm.sampleRate = sampleRate;
    pcm.channels = 1;
    pcm.samples.reserve(samples.size());
    for (float s : samples)
        pcm.samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
    return tg::encodeWav(pcm);
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate) {
    const std::vector<std::uint8_t> bytes = encodeWav(samples, sampleRate);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state and the write does nothing, so this one
    // check covers both.
    if (!file) {
        log::warningf("cannot write sound file {}", path);
        return false;
    }
    return true;
}

} // namespace tg::synth
