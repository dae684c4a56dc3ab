// The police siren's two loops (a slow wail and a quick yelp) and the tyre rolling on tarmac. Loops are
// built on a circle, as the other effect loops are, so their end runs on into their start.
#include "tools/synth/recipes.h"

#include <cmath>

namespace tg::synth::recipes {

namespace {

constexpr int kRate = 44100;

// `wails` sweeps of `seconds` each between low and high Hz: up over the first `rise` of a sweep, down over
// the rest, on a horn-like set of harmonics. The pitch track is trimmed to whole cycles so every harmonic
// ends the loop in phase.
Clip sirenLoop(float seconds, int wails, float rise, float low, float high) {
    Buffer frequency(samplesFor(seconds * static_cast<float>(wails), kRate));
    for (std::size_t i = 0; i < frequency.size(); ++i) {
        const float u = std::fmod(static_cast<float>(i) / kRate, seconds) / seconds;
        const float shape = u < rise ? 0.5f - 0.5f * std::cos(kPi * u / rise)
                                     : 0.5f + 0.5f * std::cos(kPi * (u - rise) / (1.0f - rise));
        frequency[i] = low + (high - low) * shape;
    }
    roundToWholeCycles(frequency, kRate);
    const float harmonics[] = {1.0f, 0.35f, 0.5f, 0.2f, 0.3f, 0.12f, 0.15f};
    Buffer out(frequency.size());
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float s = 0.0f;
        for (int h = 0; h < 7; ++h)
            s += harmonics[h] * std::sin(kTwoPi * static_cast<float>((h + 1) * phase));
        out[i] = s;
        phase += frequency[i] / kRate;
        phase -= std::floor(phase);
    }
    Svf tone;
    tone.set(5000, 0.7f, kRate);
    processCircular(out, [&](float x) { return tone.low(x); });
    normalise(out, 1.0f);
    softClip(out, 1.4f);
    normalise(out, 0.85f);
    return {{}, kRate, true, std::move(out)};
}

} // namespace

Clip siren() {
    return sirenLoop(2.0f, 2, 0.4f, 650, 1450); // two long wails: a quick rise and a long fall
}

Clip sirenYelp() {
    return sirenLoop(0.25f, 12, 0.5f, 700, 1600); // the urgent one: four yelps a second
}

Clip tyreRoll() {
    // Rubber on tarmac: a dark roar of road noise with the tread's hum over it, which wavers as the tread
    // blocks pass. Every modulation repeats a whole number of times per loop.
    const std::size_t length = samplesFor(2.0f, kRate);
    Noise noise(101);
    Buffer out(length);
    for (float& s : out)
        s = noise.white();
    Svf roarA, roarB, treadBand;
    roarA.set(350, 0.6f, kRate);
    roarB.set(350, 0.6f, kRate);
    treadBand.set(900, 6.0f, kRate);
    Buffer tread = out;
    processCircular(out, [&](float x) { return roarB.low(roarA.low(x)); });
    processCircular(tread, [&](float x) { return treadBand.band(x); });
    const auto n = static_cast<float>(length);
    for (std::size_t i = 0; i < length; ++i) {
        const float u = static_cast<float>(i) / n;
        const float hum = 1.0f + 0.3f * std::sin(kTwoPi * 96.0f * u) + 0.15f * std::sin(kTwoPi * 7.0f * u);
        out[i] = out[i] + 0.25f * hum * tread[i];
    }
    OnePole dc;
    dc.setCutoff(30, kRate);
    processCircular(out, [&](float x) { return dc.highpass(x); });
    normalise(out, 0.7f);
    return {{}, kRate, true, std::move(out)};
}

} // namespace tg::synth::recipes
