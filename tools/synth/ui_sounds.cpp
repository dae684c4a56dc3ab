// The interface's short sounds: the countdown of the loading screen, the stings of a race won or lost, and
// the coins counting up on the completion panel.
#include "tools/synth/recipes.h"

#include <cmath>
#include <initializer_list>

namespace tg::synth::recipes {

namespace {

constexpr int kRate = 44100;

float timeAt(std::size_t i) {
    return static_cast<float>(i) / kRate;
}

// A soft square beep with a little of its octave, so it carries on phone speakers without buzzing.
float beep(float t, float hz, float seconds) {
    if (t < 0.0f || t > seconds + 0.05f) return 0.0f;
    const float tone = std::sin(kTwoPi * hz * t) + 0.3f * std::sin(kTwoPi * 3.0f * hz * t) +
                       0.15f * std::sin(kTwoPi * 2.0f * hz * t);
    return tone * adsr(t, seconds, 0.004f, 0.03f, 0.7f, 0.05f);
}

// A brass-like note: a few harmonics that brighten as it swells, with a touch of vibrato.
float horn(float t, float hz, float seconds) {
    if (t < 0.0f || t > seconds + 0.3f) return 0.0f;
    const float swell = std::min(1.0f, t / 0.06f);
    const float vibrato = 1.0f + 0.005f * std::sin(kTwoPi * 5.0f * t) * std::min(1.0f, t * 3.0f);
    float s = 0.0f;
    for (int h = 1; h <= 6; ++h)
        s += std::sin(kTwoPi * hz * vibrato * static_cast<float>(h) * t) / static_cast<float>(h) *
             (h == 1 ? 1.0f : swell);
    return s * adsr(t, seconds, 0.02f, 0.1f, 0.8f, 0.3f);
}

Clip finished(Buffer samples, float fadeOutSeconds = 0.05f) {
    normalise(samples, 0.85f);
    fadeEdges(samples, 8, samplesFor(fadeOutSeconds, kRate));
    return {{}, kRate, false, std::move(samples)};
}

// A small struck bar: the fundamental rings, its inharmonic overtones (those of a free bar) die fast.
float glockenspiel(float t, float hz, float ring) {
    if (t < 0.0f) return 0.0f;
    return (std::sin(kTwoPi * hz * t) + 0.35f * std::sin(kTwoPi * 2.76f * hz * t) * std::exp(-t / 0.03f) +
            0.12f * std::sin(kTwoPi * 5.4f * hz * t) * std::exp(-t / 0.012f)) *
           attackDecay(t, 0.0015f, ring);
}

struct Step {
    float at, seconds, pitch; // s, s, MIDI
};

Buffer hornLine(std::initializer_list<Step> steps, float length) {
    Buffer out(samplesFor(length, kRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        for (const Step& s : steps)
            out[i] += horn(t - s.at, midiToHz(s.pitch), s.seconds);
    }
    return out;
}

} // namespace

Clip countdownBeeps() {
    // Three, two, one a second apart on A5, then "go" an octave up and longer, timed to the loading screen.
    Buffer out(samplesFor(4.1f, kRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        for (float at : {0.6f, 1.6f, 2.6f})
            out[i] += beep(t - at, 880.0f, 0.12f);
        out[i] += beep(t - 3.6f, 1760.0f, 0.35f);
    }
    return finished(std::move(out));
}

Clip winSting() {
    // A rising C major fanfare that lands on a held top C over its fifth.
    return finished(hornLine({{0.0f, 0.12f, 60},
                              {0.13f, 0.12f, 64},
                              {0.26f, 0.12f, 67},
                              {0.4f, 1.0f, 72},
                              {0.4f, 1.0f, 67},
                              {0.4f, 1.0f, 64}},
                             1.8f));
}

Clip failSting() {
    // Three falling steps and a long low note that sags: the race is lost.
    Buffer out = hornLine({{0.0f, 0.25f, 67}, {0.3f, 0.25f, 66}, {0.6f, 0.25f, 65}}, 1.9f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i) - 0.9f;
        if (t < 0.0f) continue;
        const float hz = midiToHz(64.0f - 0.6f * std::min(1.0f, t / 0.8f));
        out[i] += horn(t, hz, 0.7f);
    }
    return finished(std::move(out));
}

Clip coinTick() {
    // Short and high, so ten of them in a second and a half read as coins running in, not as a tune.
    Buffer out(samplesFor(0.08f, kRate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = glockenspiel(timeAt(i), midiToHz(100), 0.016f); // E7
    return finished(std::move(out), 0.015f);
}

Clip coinChime() {
    // The count has landed: E major rising on the bars, then held together as a ringing chord.
    Buffer out(samplesFor(1.4f, kRate));
    const Step notes[] = {{0.0f, 0.35f, 76}, {0.07f, 0.4f, 80}, {0.14f, 0.45f, 83}, {0.21f, 0.6f, 88}};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        for (const Step& n : notes)
            out[i] += glockenspiel(t - n.at, midiToHz(n.pitch), n.seconds);
    }
    return finished(std::move(out), 0.2f);
}

} // namespace tg::synth::recipes
