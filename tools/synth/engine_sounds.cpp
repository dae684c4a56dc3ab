// Engine layers and the gear change. The layers are loops built from firing pulses laid on a circle of
// whole firing periods: a pulse that rings past the loop's end carries on at its start, so the loop has no
// seam. The low and high layers share one firing rate because they crossfade at the same pitch.
#include "tools/synth/recipes.h"

#include <algorithm>
#include <cmath>

namespace tg::synth::recipes {

namespace {

constexpr int kRate = 44100;

// A decaying ring inside a firing pulse: the exhaust and the block answering each bang.
struct Ring {
    float hz;        // ring frequency at pitch 1
    float tau;       // decay time constant, seconds (shorter than a firing period keeps the beat clear)
    float amplitude; // relative to the other rings
};

struct EngineVoice {
    float seconds = 2.0f; // loop length
    int fires = 72;       // firing pulses per loop; fires / seconds is the firing rate in Hz
    float pairing = 0.0f; // odd pulses come early by this fraction of a period: 0 even, 0.3 a lumpy lope
    float timingJitter = 0.02f;
    float amplitudeJitter = 0.15f;
    std::vector<Ring> rings;
    float noise = 0.2f;       // share of the burst of combustion noise in each pulse
    float noiseTau = 0.006f;  // seconds
    float noiseCutoff = 2000; // Hz
    float lowpass = 1500;     // Hz, the whole layer's tone
    float drive = 2.0f;       // saturation, the rasp of a working engine
    float rumbleCut = 30;     // Hz: below this the rumble only eats the headroom a small speaker needs
    std::uint32_t seed = 1;
};

Buffer firingPulse(const EngineVoice& voice, float offset, float amplitude, Noise& noise) {
    float longest = voice.noiseTau;
    for (const Ring& ring : voice.rings)
        longest = std::max(longest, ring.tau);
    Buffer pulse(samplesFor(8.0f * longest, kRate) + 2);
    Svf burstTone;
    burstTone.set(voice.noiseCutoff, 0.7f, kRate);
    // Each bang rings a little differently, as a real engine's do.
    std::vector<float> detune;
    for (std::size_t r = 0; r < voice.rings.size(); ++r)
        detune.push_back(1.0f + 0.02f * noise.white());
    for (std::size_t i = 0; i < pulse.size(); ++i) {
        const float t = (static_cast<float>(i) - offset) / kRate;
        const float burst = burstTone.low(noise.white());
        if (t < 0.0f) continue;
        float s = voice.noise * burst * attackDecay(t, 0.0005f, voice.noiseTau);
        for (std::size_t r = 0; r < voice.rings.size(); ++r) {
            const Ring& ring = voice.rings[r];
            s += ring.amplitude * std::sin(kTwoPi * ring.hz * detune[r] * t) *
                 attackDecay(t, 0.0008f, ring.tau);
        }
        pulse[i] = amplitude * s;
    }
    return pulse;
}

Clip engineLoop(const EngineVoice& voice) {
    Noise noise(voice.seed);
    Buffer loop(samplesFor(voice.seconds, kRate));
    const double period = static_cast<double>(loop.size()) / voice.fires;
    for (int k = 0; k < voice.fires; ++k) {
        double at = k * period + voice.timingJitter * period * noise.white();
        if (k % 2 == 1) at -= voice.pairing * period;
        at += static_cast<double>(loop.size());
        const auto start = static_cast<std::size_t>(std::floor(at));
        const auto offset = static_cast<float>(at - std::floor(at));
        const float amplitude = 1.0f + voice.amplitudeJitter * noise.white();
        addWrapped(loop, firingPulse(voice, offset, amplitude, noise), start);
    }
    Svf tone, rumble;
    tone.set(voice.lowpass, 0.7f, kRate);
    rumble.set(voice.rumbleCut, 0.7f, kRate);
    OnePole dc;
    dc.setCutoff(25.0f, kRate);
    processCircular(loop, [&](float x) { return rumble.high(tone.low(x)); });
    normalise(loop, 1.0f);
    softClip(loop, voice.drive);
    // The pulses are lopsided, so the saturation leaves an offset to take out.
    processCircular(loop, [&](float x) { return dc.highpass(x); });
    normalise(loop, 0.85f);
    return {{}, kRate, true, std::move(loop)};
}

} // namespace

Clip engineIdle() {
    EngineVoice v;
    v.fires = 48; // 24 Hz, paired into a 12 Hz lope
    v.pairing = 0.28f;
    v.timingJitter = 0.03f;
    v.amplitudeJitter = 0.2f;
    // The upper rings carry the beat on a phone's speaker, which hardly sounds below 300 Hz.
    // Rings between the firing harmonics, so no one line stands out as a hum.
    v.rings = {{52, 0.040f, 0.6f},
               {110, 0.030f, 0.6f},
               {170, 0.020f, 0.55f},
               {330, 0.012f, 0.5f},
               {650, 0.007f, 0.35f}};
    v.noise = 0.35f;
    v.noiseTau = 0.008f;
    v.noiseCutoff = 2500;
    v.lowpass = 1600;
    v.drive = 2.2f;
    v.seed = 11;
    return engineLoop(v);
}

Clip engineLow() {
    EngineVoice v;
    v.fires = 72; // 36 Hz at pitch 1: 43 Hz at idle speed, 95 Hz near the limit
    v.pairing = 0.08f;
    v.rings = {{60, 0.025f, 0.75f},
               {120, 0.020f, 0.7f},
               {250, 0.014f, 0.6f},
               {480, 0.008f, 0.45f},
               {950, 0.005f, 0.25f}};
    v.noise = 0.3f;
    v.noiseCutoff = 3000;
    v.lowpass = 2400;
    v.drive = 2.4f;
    v.seed = 12;
    return engineLoop(v);
}

Clip engineHigh() {
    EngineVoice v;
    v.fires = 72; // same rate as the low layer: the two crossfade at one pitch
    v.pairing = 0.05f;
    v.timingJitter = 0.015f;
    v.rings = {{84, 0.015f, 0.5f},
               {180, 0.012f, 0.6f},
               {420, 0.009f, 0.5f},
               {900, 0.006f, 0.35f},
               {1800, 0.004f, 0.2f}};
    v.noise = 0.45f;
    v.noiseTau = 0.005f;
    v.noiseCutoff = 4000;
    v.lowpass = 3500;
    v.drive = 2.6f;
    v.seed = 13;
    return engineLoop(v);
}

Clip gearSwitch() {
    Buffer out(samplesFor(0.35f, kRate));
    Noise noise(21);
    Svf hiss;
    hiss.set(2500, 0.7f, kRate);
    Oscillator clunk(Oscillator::Wave::Sine);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float crack = hiss.high(noise.white());
        // The lever's click, the clunk of the gearbox, then the dogs engaging a moment later.
        float s = 0.6f * crack * attackDecay(t, 0.0003f, 0.004f);
        s += 0.8f * clunk.next(60.0f + 170.0f * std::exp(-t / 0.04f), kRate) * attackDecay(t, 0.001f, 0.045f);
        s += 0.12f * std::sin(kTwoPi * 1250.0f * t) * attackDecay(t, 0.0005f, 0.05f);
        s += 0.35f * crack * attackDecay(t - 0.05f, 0.0003f, 0.003f);
        s += 0.15f * std::sin(kTwoPi * 2300.0f * t) * attackDecay(t - 0.05f, 0.0005f, 0.03f);
        out[i] = s;
    }
    softClip(out, 1.5f);
    normalise(out, 0.8f);
    fadeEdges(out, 8, samplesFor(0.05f, kRate));
    return {{}, kRate, false, std::move(out)};
}

} // namespace tg::synth::recipes
