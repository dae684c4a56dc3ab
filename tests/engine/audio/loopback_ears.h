#pragma once
// What the tests hear through OpenAL's loopback device: sine clips written as WAV files, the mono mix of
// the next stretch of sound, its peak and the strength of one frequency in it.
#include "engine/audio/audio_service.h"
#include "engine/audio/wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tg::loopback {

inline constexpr int kLoopbackRate = 48000;

inline float peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s)
        p = std::max(p, std::fabs(v));
    return p;
}

// Amplitude of one frequency (Goertzel), scaled so a sine of amplitude a reads about a.
inline double toneAmplitude(const std::vector<float>& s, double hz) {
    double w = 2 * M_PI * hz / kLoopbackRate, coefficient = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (float v : s) {
        double s0 = v + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(s.size());
}

// A sine at amplitude 0.5 as dir/name.wav.
inline void writeToneClip(const std::filesystem::path& dir, const std::string& name, double hz,
                          double seconds) {
    PcmSound sound{.sampleRate = kLoopbackRate, .channels = 1, .samples = {}};
    for (int i = 0; i < static_cast<int>(seconds * kLoopbackRate); ++i)
        sound.samples.push_back(static_cast<int16_t>(16383 * std::sin(2 * M_PI * hz * i / kLoopbackRate)));
    std::vector<uint8_t> bytes = encodeWav(sound);
    std::ofstream(dir / (name + ".wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The mono mix of the next `seconds` of sound.
inline std::vector<float> mixMono(AudioService& audio, double seconds) {
    std::vector<float> interleaved(2 * static_cast<size_t>(seconds * kLoopbackRate));
    EXPECT_TRUE(audio.system().render(interleaved));
    std::vector<float> mono(interleaved.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (interleaved[2 * i] + interleaved[2 * i + 1]);
    return mono;
}

// Lets the mixer settle (gain ramps), then the mono mix of the next stretch.
inline std::vector<float> listen(AudioService& audio, double seconds = 0.2) {
    mixMono(audio, 0.02);
    return mixMono(audio, seconds);
}

} // namespace tg::loopback
