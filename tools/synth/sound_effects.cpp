// One-shot effects and the effect loops. One-shots start from silence and fade to silence; loops are built
// on a circle (whole cycles, circular filters, wrapped events) so their end runs on into their start.
#include "tools/synth/recipes.h"

#include <algorithm>
#include <cmath>

namespace tg::synth::recipes {

namespace {

constexpr int kRate = 44100;

float timeAt(std::size_t i) {
    return static_cast<float>(i) / kRate;
}

// Normalising comes before the fades, so the fades shape the final level and the last samples
// still end at silence. The fade-in is just 8 samples, about 0.18 ms, which removes a click at the
// start without blunting the attack.
Clip oneShot(Buffer samples, float peak, float fadeOutSeconds) {
    normalise(samples, peak);
    fadeEdges(samples, 8, samplesFor(fadeOutSeconds, kRate));
    return {{}, kRate, false, std::move(samples)};
}

// No edge fades here: they would cut a dip into the sound at each repeat. The caller must hand
// over samples whose end already meets their start.
Clip loopClip(Buffer samples, float peak) {
    normalise(samples, peak);
    return {{}, kRate, true, std::move(samples)};
}

// White noise through a circular filter: a stationary noise loop with no seam.
template <typename Filter> Buffer noiseLoop(std::size_t length, Noise& noise, Filter&& filter) {
    // The whole buffer is filled before filtering, because a circular pass needs the end of the
    // loop to lead into its start. Each call takes length draws from the shared generator, so
    // reordering calls changes the sounds made after them.
    Buffer loop(length);
    for (float& s : loop)
        s = noise.white();
    processCircular(loop, filter);
    return loop;
}

// sin(2π · cycles · t / length): a modulation that repeats a whole number of times per loop.
float loopSine(float cycles, std::size_t i, std::size_t length, float phase = 0.0f) {
    // At i = length the angle has advanced by whole turns, so the value meets the one at i = 0; a
    // fractional cycles would leave a step at the seam. With 3 cycles over 88200 samples the
    // period is 29400 samples, or 1.5 Hz.
    return std::sin(kTwoPi * cycles * static_cast<float>(i) / static_cast<float>(length) + phase);
}

} // namespace

// Layers decaying metal modes first, then a noise burst, a gated scrape and a falling thud on top,
// and finally drives the sum into soft clipping to glue it together.
Clip crash() {
    Buffer out(samplesFor(1.5f, kRate));
    Noise noise(31);
    // Metal panels: inharmonic modes struck several times as the bike folds up.
    struct Mode {
        float hz, tau, amplitude;
    };
    const Mode modes[] = {{387, 0.32f, 0.8f},   {842, 0.25f, 0.7f},  {1375, 0.2f, 0.6f},
                          {1913, 0.15f, 0.5f},  {2741, 0.12f, 0.4f}, {3570, 0.085f, 0.3f},
                          {4410, 0.065f, 0.25f}};
    const std::pair<float, float> impacts[] = {
        {0.0f, 1.0f}, {0.06f, 0.6f}, {0.13f, 0.8f}, {0.31f, 0.45f}, {0.52f, 0.3f}};
    for (const auto& [when, strength] : impacts) {
        for (const Mode& mode : modes) {
            // Pitch and strength are redrawn for each mode at each impact, so the five strikes
            // don't sound like copies of one sample.
            const float hz = mode.hz * (1.0f + 0.06f * noise.white());
            const float amplitude = strength * mode.amplitude * noise.range(0.5f, 1.0f);
            const std::size_t start = samplesFor(when, kRate);
            // Eight time constants take an exponential decay down to about 0.0003, so stopping
            // there is inaudible. The min keeps long modes inside the buffer: tau 0.32 asks for
            // 2.56 s, more than the 1.5 s clip holds.
            const std::size_t end = std::min(out.size(), start + samplesFor(8.0f * mode.tau, kRate));
            for (std::size_t i = start; i < end; ++i) {
                const float t = timeAt(i - start);
                out[i] += 0.35f * amplitude * std::sin(kTwoPi * hz * t) * attackDecay(t, 0.0005f, mode.tau);
            }
        }
    }
    Svf burstTone, scrapeTone;
    scrapeTone.set(2200, 3.0f, kRate);
    OnePole gateSmooth;
    gateSmooth.setCutoff(80, kRate);
    const Curve scrapeLevel{{0.0f, 0.0f}, {0.05f, 1.0f}, {0.6f, 0.6f}, {0.9f, 0.0f}};
    Oscillator thud(Oscillator::Wave::Sine);
    float gate = 1.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        // The burst darkens as it dies: its cutoff starts at 7300 Hz, is near 2900 Hz after 0.25 s
        // and settles towards 300 Hz.
        burstTone.set(300.0f + 7000.0f * std::exp(-t / 0.25f), 0.7f, kRate);
        // Every 660 samples, about 15 ms, the scrape is either given a new level or shut off,
        // which makes it stutter. The draw at i = 0 replaces the initial gate value, and
        // gateSmooth rounds the jumps so they don't click.
        if (i % 660 == 0) gate = noise.uniform() < 0.6f ? noise.range(0.3f, 1.0f) : 0.0f;
        float s = burstTone.low(noise.white()) * attackDecay(t, 0.002f, 0.18f);
        s += 0.5f * scrapeTone.band(noise.white()) * gateSmooth.lowpass(gate) * scrapeLevel.at(t);
        s += 0.9f * thud.next(38.0f + 95.0f * std::exp(-t / 0.1f), kRate) * attackDecay(t, 0.002f, 0.16f);
        out[i] += s;
    }
    // Bringing the peak to 1 first makes the clipping drive independent of how loud the layers
    // happened to sum. oneShot then sets the final level.
    normalise(out, 1.0f);
    softClip(out, 2.2f);
    return oneShot(std::move(out), 0.89f, 0.1f);
}

Clip coin() {
    Buffer out(samplesFor(0.75f, kRate));
    // A struck bell note: fundamental, soft octave and twelfth, and a short bright strike partial.
    auto bell = [](float t, float hz, float tau) {
        // The second note is called with negative time until it starts. Without this return the
        // decays would grow instead: at t = -0.075 the strike's exponential is e^5, about 148.
        if (t < 0.0f) return 0.0f;
        const float body = std::sin(kTwoPi * hz * t) +
                           0.3f * std::sin(kTwoPi * 2.0f * hz * t) * std::exp(-t / 0.08f) +
                           0.12f * std::sin(kTwoPi * 3.0f * hz * t) * std::exp(-t / 0.05f);
        const float strike = 0.2f * std::sin(kTwoPi * 4.2f * hz * t) * std::exp(-t / 0.015f);
        return (body + strike) * attackDecay(t, 0.002f, tau);
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        // The first note is quieter and decays faster, yet still rings under the second, which
        // enters 75 ms later.
        out[i] = 0.7f * bell(t, midiToHz(83), 0.07f) + bell(t - 0.075f, midiToHz(88), 0.22f); // B5 then E6
    }
    return oneShot(std::move(out), 0.85f, 0.05f);
}

Clip jumpShout() {
    // "Hey": breath through the vocal tract for the h, then a buzzing voice through a cascade of four formant
    // resonators (each flat below its peak, so together they give the vowel's natural balance) that glide
    // from the e of "hey" towards its closing i.
    Buffer out(samplesFor(0.55f, kRate));
    Noise noise(41);
    const Curve pitch{{0.0f, 190}, {0.08f, 245}, {0.2f, 255}, {0.38f, 225}, {0.55f, 165}};
    // Voicing stays at zero until 0.06 s and is full at 0.1 s, while breath drops from 0.6 to 0.15
    // around the same time. That crossfade turns the h into the vowel, so the two curves should be
    // moved together.
    const Curve voicing{{0.0f, 0}, {0.06f, 0}, {0.1f, 1}, {0.3f, 0.95f}, {0.45f, 0.55f}, {0.55f, 0}};
    const Curve breath{{0.0f, 0}, {0.015f, 0.9f}, {0.07f, 0.6f}, {0.1f, 0.15f}, {0.5f, 0.08f}, {0.55f, 0}};
    const Curve formants[] = {{{0.0f, 620}, {0.12f, 600}, {0.26f, 520}, {0.42f, 360}},
                              {{0.0f, 1800}, {0.12f, 1850}, {0.26f, 2050}, {0.42f, 2250}},
                              {{0.0f, 2550}, {0.26f, 2650}, {0.42f, 2900}},
                              {{0.0f, 3500}}};
    const float bandwidth[] = {90, 110, 160, 250};
    Svf tract[4];
    OnePole dc;
    dc.setCutoff(60, kRate);
    Oscillator glottis(Oscillator::Wave::Saw);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        // The formants glide slowly, so refreshing the filters every 16 samples, about 0.36 ms, is
        // enough. The first pass at i = 0 sets them before they are used.
        if (i % 16 == 0)
            for (int f = 0; f < 4; ++f) {
                const float hz = formants[f].at(t);
                // Dividing by the bandwidth keeps each resonance equally wide in Hz as it glides:
                // the first formant goes from 620 / 90, about 6.9, to 360 / 90 = 4.
                tract[f].set(hz, hz / bandwidth[f], kRate);
            }
        const float vibrato = 1.0f + 0.012f * std::sin(kTwoPi * 5.5f * t);
        const float source =
            voicing.at(t) * glottis.next(pitch.at(t) * vibrato, kRate) + 0.6f * breath.at(t) * noise.white();
        float s = source;
        for (Svf& formant : tract)
            s = formant.low(s);
        out[i] = s;
    }
    normalise(out, 1.0f);
    softClip(out, 1.5f);
    // Clipping an uneven waveform can leave a constant offset. It is removed before the closing
    // fade, with a cutoff well below the voice's lowest pitch of about 165 Hz.
    for (float& x : out)
        x = dc.highpass(x);
    return oneShot(std::move(out), 0.89f, 0.03f);
}

Clip firework() {
    Buffer out(samplesFor(3.2f, kRate));
    Noise noise(51);
    // Ties the parts together: the whistle's level reaches zero here, the bang's envelopes count
    // from here, and the crackle begins 0.08 s later.
    constexpr float burstAt = 1.12f;
    // The rising whistle.
    const Curve whistlePitch{{0.0f, 700}, {1.0f, 2600}, {1.1f, 2700}};
    const Curve whistleLevel{{0.0f, 0}, {0.1f, 0.5f}, {0.95f, 0.8f}, {1.08f, 0.6f}, {burstAt, 0}};
    Oscillator whistle(Oscillator::Wave::Sine), whistleOctave(Oscillator::Wave::Sine);
    Svf air, boomTone, sparkle;
    sparkle.set(6000, 0.7f, kRate);
    Oscillator thump(Oscillator::Wave::Sine);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        const float hz = whistlePitch.at(t) * (1.0f + 0.01f * std::sin(kTwoPi * 7.0f * t));
        air.set(hz, 6.0f, kRate);
        float s = whistleLevel.at(t) *
                  (0.6f * whistle.next(hz, kRate) + 0.12f * whistleOctave.next(2.0f * hz, kRate) +
                   0.5f * air.band(noise.white()));
        // The bang.
        const float sinceBurst = t - burstAt;
        // The max holds the sweep at its starting value until the bang. Unclamped, at t = 0 the
        // exponential would be e^14, over a million, and the cutoff would be absurd.
        boomTone.set(180.0f + 2500.0f * std::exp(-std::max(0.0f, sinceBurst) / 0.08f), 0.7f, kRate);
        s += 1.2f * boomTone.low(noise.white()) * attackDecay(sinceBurst, 0.004f, 0.35f);
        s += 0.8f * thump.next(55.0f + 40.0f * std::exp(-std::max(0.0f, sinceBurst) / 0.1f), kRate) *
             attackDecay(sinceBurst, 0.004f, 0.3f);
        s += 0.08f * sparkle.high(noise.white()) * attackDecay(sinceBurst, 0.05f, 0.6f);
        out[i] = s;
    }
    // The crackle: tiny pops, thick just after the bang and thinning out.
    Svf popTone;
    popTone.set(3000, 0.7f, kRate);
    for (int k = 0; k < 170; ++k) {
        // Turns a uniform draw into an exponentially distributed delay averaging 0.45 s: a draw of
        // 0.5 gives 0.31 s, so a pop at about 1.51 s. Using 1 - u means a draw of zero gives no
        // delay rather than log(0).
        const float when = burstAt + 0.08f - std::log(1.0f - noise.uniform()) * 0.45f;
        // Late stragglers are dropped, not moved, so there may be fewer than 170 pops. The limit
        // keeps them clear of the fade over the last 0.1 s.
        if (when > 3.05f) continue;
        const float amplitude = noise.range(0.3f, 1.0f) * std::exp(-(when - burstAt) / 0.9f);
        const std::size_t start = samplesFor(when, kRate);
        const std::size_t length = samplesFor(noise.range(0.0005f, 0.003f), kRate);
        for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
            const float envelope = 1.0f - static_cast<float>(i) / static_cast<float>(length);
            out[start + i] += 0.9f * amplitude * envelope * popTone.high(noise.white());
        }
    }
    normalise(out, 1.0f);
    softClip(out, 1.8f);
    return oneShot(std::move(out), 0.89f, 0.1f);
}

Clip boost() {
    // A whoosh: darkened noise through a steep band that sweeps up fast and settles slowly, over a jet roar.
    Buffer out(samplesFor(1.6f, kRate));
    Noise noise(61);
    const Curve centre{{0.0f, 300}, {0.3f, 2200}, {0.7f, 1400}, {1.6f, 500}};
    const Curve level{{0.0f, 0}, {0.15f, 1}, {1.2f, 0.8f}, {1.6f, 0}};
    const Curve jetPitch{{0.0f, 90}, {0.4f, 150}, {1.6f, 120}};
    Svf rushA, rushB, roar, jetTone;
    roar.set(150, 0.7f, kRate);
    jetTone.set(600, 0.7f, kRate);
    OnePole darken;
    darken.setCutoff(1500, kRate);
    Oscillator jet(Oscillator::Wave::Saw);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        // Both filters must get the same centre, since together they form the one steep band that
        // sweeps.
        if (i % 16 == 0) {
            rushA.set(centre.at(t), 2.0f, kRate);
            rushB.set(centre.at(t), 2.0f, kRate);
        }
        // One draw feeds both the darkened and the plain path, so the 20% of plain noise restores
        // some treble to the same signal instead of adding a second hiss.
        const float white = noise.white();
        const float rush = rushB.band(rushA.band(darken.lowpass(white) + 0.2f * white));
        const float s = 3.0f * rush + 0.8f * roar.low(noise.white()) +
                        0.1f * jetTone.low(jet.next(jetPitch.at(t), kRate));
        out[i] = level.at(t) * s;
    }
    return oneShot(std::move(out), 0.85f, 0.05f);
}

// Three layers share the attack: a noise tick gone in a few milliseconds, then two tones with
// longer decays that give the click its body. At 0.09 s the slowest has run 4.5 time constants,
// leaving about 1% for the fade to close.
Clip buttonClick() {
    Buffer out(samplesFor(0.09f, kRate));
    Noise noise(71);
    Svf crisp;
    crisp.set(3000, 0.7f, kRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        out[i] = 0.7f * crisp.high(noise.white()) * attackDecay(t, 0.0002f, 0.0015f) +
                 0.6f * std::sin(kTwoPi * 1900.0f * t) * attackDecay(t, 0.0005f, 0.012f) +
                 0.3f * std::sin(kTwoPi * 820.0f * t) * attackDecay(t, 0.001f, 0.02f);
    }
    return oneShot(std::move(out), 0.8f, 0.01f);
}

Clip skid() {
    // Tyre squeal: a wavering tone with a few harmonics over hiss. Every wobble repeats a whole number of
    // times per loop and the tone is trimmed to whole cycles.
    const std::size_t length = samplesFor(2.0f, kRate);
    Buffer frequency(length);
    for (std::size_t i = 0; i < length; ++i)
        frequency[i] =
            950.0f * (1.0f + 0.04f * loopSine(1, i, length, 0.3f) + 0.025f * loopSine(3, i, length, 1.1f) +
                      0.012f * loopSine(7, i, length, 2.0f) + 0.006f * loopSine(46, i, length));
    // The frequencies are tabulated first because the trim depends on their total over the loop.
    // The wobbles average out, so 950 Hz over 2 s comes to about 1900 cycles, and a whole count
    // lets the phase end where it began.
    roundToWholeCycles(frequency, kRate);
    Noise noise(81);
    Svf hissTone, rasp;
    hissTone.set(2500, 0.8f, kRate);
    rasp.set(960, 10.0f, kRate);
    Buffer out = noiseLoop(length, noise, [&](float x) { return 0.15f * hissTone.band(x); });
    // Noise in a narrow band under the tone roughens it from a whistle into rubber on tarmac.
    const Buffer rough = noiseLoop(length, noise, [&](float x) { return 2.0f * rasp.band(x); });
    double phase = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto p = static_cast<float>(phase);
        const float tone = std::sin(kTwoPi * p) + 0.45f * std::sin(2.0f * kTwoPi * p) +
                           0.25f * std::sin(3.0f * kTwoPi * p) + 0.1f * std::sin(5.0f * kTwoPi * p);
        // The level moves between roughly 0.44 and 1.06. Cycle counts of 5, 13 and 37 share no
        // factor, so the flutter pattern doesn't repeat within the loop.
        const float flutter = 0.75f + 0.15f * loopSine(5, i, length) + 0.1f * loopSine(13, i, length, 0.7f) +
                              0.06f * loopSine(37, i, length, 1.9f);
        out[i] += flutter * (0.5f * tone + rough[i]);
        phase += frequency[i] / kRate;
        // Wrapping keeps the phase small, so its float copy stays precise. It causes no jump
        // because the harmonics are whole multiples of the tone; a fractional multiple would click
        // at each wrap.
        phase -= std::floor(phase);
    }
    return loopClip(std::move(out), 0.8f);
}

Clip gravelRoll() {
    // Rolling on gravel: a low rumble and grit, with stones pinging off the tyre laid around the loop.
    const std::size_t length = samplesFor(2.0f, kRate);
    Noise noise(91);
    Svf rumbleA, rumbleB, gritTone;
    rumbleA.set(600, 0.6f, kRate);
    rumbleB.set(600, 0.6f, kRate);
    gritTone.set(2500, 1.0f, kRate);
    // Two equal lowpasses in series cut the treble more steeply than one, leaving a rumble for the
    // separate grit layer to sit above.
    Buffer out = noiseLoop(length, noise, [&](float x) { return 0.6f * rumbleB.low(rumbleA.low(x)); });
    const Buffer grit = noiseLoop(length, noise, [&](float x) { return 0.15f * gritTone.band(x); });
    for (std::size_t i = 0; i < length; ++i)
        out[i] += grit[i];
    for (int k = 0; k < 700; ++k) {
        // About one ping in twenty, some 35 of the 700, is a larger stone: lower, longer and
        // louder than the rest.
        const bool rock = noise.uniform() < 0.05f;
        const float hz = rock ? noise.range(400, 900) : noise.range(1200, 5000);
        const float tau = rock ? 0.008f : noise.range(0.0006f, 0.003f);
        const float amplitude = rock ? 0.6f : noise.range(0.1f, 0.5f);
        Buffer ping(samplesFor(5.0f * tau, kRate));
        for (std::size_t i = 0; i < ping.size(); ++i) {
            const float t = timeAt(i);
            ping[i] = amplitude * std::sin(kTwoPi * hz * t) * attackDecay(t, 0.0002f, tau);
        }
        // A ping may start anywhere, even on the last samples; its tail then carries on at the
        // start of the loop instead of being cut off.
        addWrapped(out, ping, static_cast<std::size_t>(noise.uniform() * static_cast<float>(length)));
    }
    for (std::size_t i = 0; i < length; ++i)
        out[i] *= 1.0f + 0.15f * loopSine(3, i, length) + 0.1f * loopSine(8, i, length, 1.0f);
    OnePole dc;
    dc.setCutoff(40, kRate);
    // The offset filter runs circularly too, since a plain pass would begin from an empty state
    // and reopen the seam.
    processCircular(out, [&](float x) { return dc.highpass(x); });
    return loopClip(std::move(out), 0.75f);
}

} // namespace tg::synth::recipes
