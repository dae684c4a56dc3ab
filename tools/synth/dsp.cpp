/*
 * Makes and shapes sound in two stages. Noise, oscillators and filters carry state from call to
 * call, so a render loop must run them sample by sample, in order; envelopes and curves depend
 * only on the time passed in. The buffer functions then work in place on whole runs of samples,
 * and those for loops treat the end as joined to the start.
 */
#include "tools/synth/dsp.h"

#include <algorithm>
#include <cmath>

namespace tg::synth {

std::size_t samplesFor(float seconds, int sampleRate) {
    return static_cast<std::size_t>(std::lround(std::max(0.0f, seconds) * static_cast<float>(sampleRate)));
}

float midiToHz(float note) {
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}

Noise::Noise(std::uint32_t seed) : state_(seed * 2654435761u ^ 0x9e3779b9u) {
    // Xorshift maps zero to zero, so a zero state would yield nothing but zeros.
    if (state_ == 0) state_ = 1;
}

std::uint32_t Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

float Noise::uniform() {
    // Keeps the top 24 bits, which a float holds exactly; the largest result is 16777215/16777216,
    // so 1 is never reached.
    return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f);
}

namespace {

// Correction for a unit step at phase 0, spread over one sample either side (dt = cycles per sample).
float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

} // namespace

float Oscillator::next(float frequencyHz, float sampleRate) {
    // A step of at most half a cycle lets the single subtraction below bring the phase back under
    // 1.
    const float dt = std::clamp(frequencyHz / sampleRate, 0.0f, 0.5f);
    const float t = phase_;
    float out = 0.0f;
    switch (wave_) {
    case Wave::Sine:
        out = std::sin(kTwoPi * t);
        break;
    case Wave::Triangle:
        out = 4.0f * std::fabs(t - 0.5f) - 1.0f;
        break;
    case Wave::Saw:
        // The saw falls from 1 to -1 at the wrap. At t = 0 the correction is -1, so the output is
        // 0, the middle of the jump.
        out = 2.0f * t - 1.0f - polyBlep(t, dt);
        break;
    case Wave::Square: {
        // Phase moved on by half a cycle, so the square's falling edge at 0.5 lands on 0, where
        // polyBlep expects a step.
        const float half = t + 0.5f >= 1.0f ? t - 0.5f : t + 0.5f;
        out = (t < 0.5f ? 1.0f : -1.0f) + polyBlep(t, dt) - polyBlep(half, dt);
        break;
    }
    }
    phase_ += dt;
    if (phase_ >= 1.0f) phase_ -= 1.0f;
    return out;
}

void OnePole::setCutoff(float cutoffHz, float sampleRate) {
    coefficient_ = 1.0f - std::exp(-kTwoPi * std::max(0.0f, cutoffHz) / sampleRate);
}

float OnePole::lowpass(float x) {
    state_ += coefficient_ * (x - state_);
    return state_;
}

void Svf::set(float cutoffHz, float q, float sampleRate) {
    // The tangent below runs to infinity at half the sample rate, so the cutoff stops just short
    // of it.
    const float f = std::clamp(cutoffHz, 5.0f, 0.49f * sampleRate);
    g_ = std::tan(kPi * f / sampleRate);
    k_ = 1.0f / std::max(0.1f, q);
    a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

Svf::Out Svf::process(float x) {
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    return {v2, k_ * v1, x - k_ * v1 - v2};
}

float attackDecay(float t, float attack, float tau) {
    if (t < 0.0f) return 0.0f;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

float adsr(float t, float gate, float attack, float decay, float sustain, float release) {
    auto held = [&](float u) {
        if (u < attack) return u / attack;
        if (u < attack + decay) return 1.0f + (sustain - 1.0f) * (u - attack) / decay;
        return sustain;
    };
    if (t < 0.0f) return 0.0f;
    if (t < gate) return held(t);
    // Release starts from the level reached at the gate, so a note cut off during its attack does
    // not jump: gate 0.1 with attack 0.4 falls from 0.25.
    return std::max(0.0f, held(gate) * (1.0f - (t - gate) / release));
}

float Curve::at(float t) const {
    if (points_.empty()) return 0.0f;
    if (t <= points_.front().first) return points_.front().second;
    for (std::size_t i = 1; i < points_.size(); ++i) {
        const auto& [t1, v1] = points_[i];
        // Two points at the same time make a step; the strict comparison never picks that empty
        // segment, so t1 - t0 is not zero.
        if (t < t1) {
            const auto& [t0, v0] = points_[i - 1];
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
        }
    }
    return points_.back().second;
}

void addAt(Buffer& out, const Buffer& piece, std::size_t start, float gain) {
    for (std::size_t i = 0; i < piece.size() && start + i < out.size(); ++i)
        out[start + i] += gain * piece[i];
}

void addWrapped(Buffer& loop, const Buffer& piece, std::size_t start, float gain) {
    if (loop.empty()) return;
    std::size_t at = start % loop.size();
    for (float s : piece) {
        loop[at] += gain * s;
        if (++at == loop.size()) at = 0;
    }
}

void echoCircular(Buffer& loop, std::size_t delay, float feedback, float wet) {
    const std::size_t n = loop.size();
    if (n == 0 || delay == 0) return;
    Buffer line = loop;
    // The first lap starts with only the dry loop to read from before the seam; the second finds
    // there the echoes that the first lap left.
    for (int lap = 0; lap < 2; ++lap)
        for (std::size_t i = 0; i < n; ++i)
            line[i] = loop[i] + feedback * line[(i + n - delay % n) % n];
    for (std::size_t i = 0; i < n; ++i)
        loop[i] += wet * (line[i] - loop[i]);
}

void normalise(Buffer& buffer, float peak) {
    float largest = 0.0f;
    for (float s : buffer)
        largest = std::max(largest, std::fabs(s));
    if (largest <= 0.0f) return;
    const float scale = peak / largest;
    for (float& s : buffer)
        s *= scale;
}

void softClip(Buffer& buffer, float drive) {
    const float norm = 1.0f / std::tanh(drive);
    for (float& s : buffer)
        s = std::tanh(drive * s) * norm;
}

void fadeEdges(Buffer& buffer, std::size_t fadeInSamples, std::size_t fadeOutSamples) {
    const std::size_t n = buffer.size();
    fadeInSamples = std::min(fadeInSamples, n);
    fadeOutSamples = std::min(fadeOutSamples, n);
    for (std::size_t i = 0; i < fadeInSamples; ++i)
        buffer[i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(fadeInSamples));
    for (std::size_t i = 0; i < fadeOutSamples; ++i)
        buffer[n - 1 - i] *=
            0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(fadeOutSamples));
}

void roundToWholeCycles(Buffer& frequencyHz, float sampleRate) {
    double cycles = 0.0;
    for (float f : frequencyHz)
        cycles += f / sampleRate;
    // Under half a cycle rounds to zero, which would stop the oscillator, so such a track is left
    // alone. Otherwise 10.4 cycles become 10 by a factor of about 0.962.
    if (cycles < 0.5) return;
    const auto scale = static_cast<float>(std::round(cycles) / cycles);
    for (float& f : frequencyHz)
        f *= scale;
}

} // namespace tg::synth
