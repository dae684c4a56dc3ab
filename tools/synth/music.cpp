// The two music loops: a chord progression with bass, drums and a lead. Every note is laid on a circular
// bar grid (a note ringing past the end carries on at the start) and the echo runs round the circle, so the
// loops have no seam.
#include "tools/synth/recipes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tg::synth::recipes {

namespace {

constexpr int kRate = 22050;

// A note on the bar grid: start and length in beats, pitch as a MIDI number.
struct Note {
    float beat;
    float beats;
    int pitch;
};

// One instrument's part of a song: a loop buffer on the song's beat grid.
class Part {
public:
    Part(float bpm, int beats)
        : samplesPerBeat_(60.0f * kRate / bpm), loop_(static_cast<std::size_t>(samplesPerBeat_ * beats)) {}
    float secondsPerBeat() const { return samplesPerBeat_ / kRate; }
    void add(const Buffer& sound, float beat, float gain = 1.0f) {
        addWrapped(loop_, sound, static_cast<std::size_t>(std::lround(beat * samplesPerBeat_)), gain);
    }
    Buffer& samples() { return loop_; }

private:
    float samplesPerBeat_;
    Buffer loop_;
};

float timeAt(std::size_t i) {
    return static_cast<float>(i) / kRate;
}

// Instruments: each renders one note, release tail included.

Buffer pad(float hz, float seconds, Noise& noise) {
    constexpr float release = 0.9f;
    Buffer out(samplesFor(seconds + release, kRate));
    Oscillator voices[] = {Oscillator(Oscillator::Wave::Saw, noise.uniform()),
                           Oscillator(Oscillator::Wave::Saw, noise.uniform()),
                           Oscillator(Oscillator::Wave::Saw, noise.uniform())};
    const float detune[] = {0.994f, 1.0f, 1.006f};
    Svf tone;
    tone.set(1100, 0.7f, kRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float s = 0.0f;
        for (int v = 0; v < 3; ++v)
            s += voices[v].next(hz * detune[v], kRate);
        out[i] = tone.low(s) * adsr(timeAt(i), seconds, 0.35f, 0.5f, 0.8f, release) / 3.0f;
    }
    return out;
}

// Saw bass with a plucked filter; bright 0 is round, 1 is snappy.
Buffer bass(float hz, float seconds, float bright) {
    Buffer out(samplesFor(seconds + 0.1f, kRate));
    Oscillator saw(Oscillator::Wave::Saw), sub(Oscillator::Wave::Sine);
    Svf tone;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        tone.set(200.0f + bright * 1500.0f * std::exp(-t / 0.08f), 1.1f, kRate);
        const float s = (0.3f + 0.5f * bright) * tone.low(saw.next(hz, kRate)) + 0.7f * sub.next(hz, kRate);
        out[i] = s * adsr(t, seconds, 0.005f, 0.15f, 0.7f, 0.08f);
    }
    return out;
}

// Electric-piano bell: two-operator FM whose brightness fades as the note rings.
Buffer bell(float hz, float seconds) {
    constexpr float release = 0.4f;
    Buffer out(samplesFor(seconds + release, kRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        const float index = 2.2f * std::exp(-t / 0.3f) + 0.3f;
        const float s = std::sin(kTwoPi * hz * t + index * std::sin(kTwoPi * hz * t)) +
                        0.2f * std::sin(kTwoPi * 4.0f * hz * t) * std::exp(-t / 0.05f);
        const float held = t < seconds ? 1.0f : std::max(0.0f, 1.0f - (t - seconds) / release);
        out[i] = s * attackDecay(t, 0.003f, 0.9f) * held;
    }
    return out;
}

// Short square pluck for arpeggios.
Buffer pluck(float hz) {
    Buffer out(samplesFor(0.35f, kRate));
    Oscillator square(Oscillator::Wave::Square);
    Svf tone;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        tone.set(300.0f + 3000.0f * std::exp(-t / 0.05f), 0.9f, kRate);
        out[i] = tone.low(square.next(hz, kRate)) * attackDecay(t, 0.002f, 0.12f);
    }
    return out;
}

// Singing lead: saw and square, a touch of vibrato once the note settles.
Buffer lead(float hz, float seconds) {
    Buffer out(samplesFor(seconds + 0.12f, kRate));
    Oscillator saw(Oscillator::Wave::Saw), square(Oscillator::Wave::Square, 0.25f);
    Svf tone;
    tone.set(2600, 1.2f, kRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        const float vibrato =
            1.0f + 0.004f * std::sin(kTwoPi * 5.5f * t) * std::min(1.0f, std::max(0.0f, t - 0.15f) * 5);
        const float s = saw.next(hz * vibrato, kRate) + 0.5f * square.next(hz * vibrato * 1.003f, kRate);
        out[i] = tone.low(s) * adsr(t, seconds, 0.01f, 0.1f, 0.75f, 0.1f);
    }
    return out;
}

Buffer kick() {
    Buffer out(samplesFor(0.4f, kRate));
    Oscillator body(Oscillator::Wave::Sine);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        out[i] = body.next(50.0f + 120.0f * std::exp(-t / 0.03f), kRate) * attackDecay(t, 0.001f, 0.18f);
    }
    return out;
}

// Snare: a tuned drum head under a burst of wire noise; soft is the brushed, quieter menu version.
Buffer snare(Noise& noise, bool soft) {
    Buffer out(samplesFor(0.3f, kRate));
    Svf wires;
    wires.set(soft ? 2500.0f : 3000.0f, 0.7f, kRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeAt(i);
        const float head =
            std::sin(kTwoPi * (soft ? 400.0f : 190.0f) * t) * std::exp(-t / (soft ? 0.03f : 0.06f));
        out[i] =
            0.5f * head + wires.band(noise.white()) * attackDecay(t, 0.001f, soft ? 0.05f : 0.09f) * 1.4f;
    }
    return out;
}

// Hi-hat (tau about 0.025 s closed, 0.12 s open) or a cymbal crash (0.7 s).
Buffer metal(Noise& noise, float tau) {
    Buffer out(samplesFor(5.0f * tau, kRate));
    Svf sizzle;
    sizzle.set(7000, 0.7f, kRate);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = sizzle.high(noise.white()) * attackDecay(timeAt(i), 0.0005f, tau);
    return out;
}

struct Chord {
    int root;                 // bass note, MIDI
    std::vector<int> voicing; // pad notes, MIDI
};

Buffer mix(std::initializer_list<std::pair<Part*, float>> parts) {
    Buffer out(parts.begin()->first->samples().size());
    for (const auto& [part, gain] : parts)
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] += gain * part->samples()[i];
    OnePole dc;
    dc.setCutoff(30, kRate);
    processCircular(out, [&](float x) { return dc.highpass(x); });
    normalise(out, 1.0f);
    softClip(out, 1.3f);
    normalise(out, 0.85f);
    return out;
}

} // namespace

Clip musicMenu() {
    // 90 bpm, four bars: Am7, Fmaj7, C, G under a slow bell tune; half-time drums kept soft.
    constexpr float bpm = 90;
    constexpr int bars = 4, beats = bars * 4;
    Noise noise(101);
    const Chord chords[bars] = {
        {45, {57, 60, 64, 67}}, {41, {57, 60, 64, 65}}, {48, {55, 60, 64, 67}}, {43, {55, 59, 62, 67}}};
    const Note tune[] = {{0, 1.5f, 76},  {1.5f, 0.5f, 74},  {2, 1, 72},        {3, 1, 69},
                         {4, 0.5f, 69},  {4.5f, 0.5f, 72},  {5, 2, 76},        {7, 1, 74},
                         {8, 1, 76},     {9, 1.5f, 79},     {10.5f, 0.5f, 76}, {11, 1, 74},
                         {12, 1.5f, 74}, {13.5f, 0.5f, 71}, {14, 1.5f, 74}};
    Part padPart(bpm, beats), bassPart(bpm, beats), drumPart(bpm, beats), leadPart(bpm, beats);
    const float beat = padPart.secondsPerBeat();
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& chord = chords[bar];
        const float at = 4.0f * static_cast<float>(bar);
        for (int pitch : chord.voicing)
            padPart.add(pad(midiToHz(static_cast<float>(pitch)), 4.0f * beat, noise), at);
        bassPart.add(bass(midiToHz(static_cast<float>(chord.root)), 2.8f * beat, 0.1f), at);
        bassPart.add(bass(midiToHz(static_cast<float>(chord.root + 7)), 0.9f * beat, 0.1f), at + 3.0f);
        drumPart.add(kick(), at, 0.8f);
        drumPart.add(kick(), at + 2.5f, 0.5f);
        drumPart.add(snare(noise, true), at + 1.0f, 0.35f);
        drumPart.add(snare(noise, true), at + 3.0f, 0.35f);
        for (int e = 0; e < 8; ++e)
            drumPart.add(metal(noise, 0.025f), at + 0.5f * static_cast<float>(e), e % 2 ? 0.1f : 0.18f);
    }
    for (const Note& n : tune)
        leadPart.add(bell(midiToHz(static_cast<float>(n.pitch)), n.beats * beat), n.beat);
    echoCircular(leadPart.samples(), static_cast<std::size_t>(std::lround(0.75f * beat * kRate)), 0.35f,
                 0.35f);
    return {
        {}, kRate, true, mix({{&padPart, 0.5f}, {&bassPart, 0.7f}, {&drumPart, 0.6f}, {&leadPart, 0.35f}})};
}

Clip musicRace() {
    // 150 bpm, eight bars: Am, F, C, G twice, with driving eighth-note bass, a sixteenth arpeggio, four-on-
    // the-floor drums and a lead that climbs an octave the second time round.
    constexpr float bpm = 150;
    constexpr int bars = 8, beats = bars * 4;
    Noise noise(202);
    const Chord chords[4] = {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};
    const Note tune[] = {
        {0, 0.5f, 69},     {0.5f, 0.5f, 72},  {1, 1, 76},        {2, 0.5f, 74},  {2.5f, 0.5f, 72},
        {3, 1, 76},        {4, 1.5f, 77},     {5.5f, 0.5f, 76},  {6, 1, 72},     {7, 1, 69},
        {8, 0.5f, 67},     {8.5f, 0.5f, 72},  {9, 1, 76},        {10, 1, 79},    {11, 1, 76},
        {12, 1.5f, 74},    {13.5f, 0.5f, 71}, {14, 1, 74},       {15, 1, 79},    {16, 1, 81},
        {17, 0.5f, 79},    {17.5f, 0.5f, 76}, {18, 1, 81},       {19, 1, 84},    {20, 1.5f, 81},
        {21.5f, 0.5f, 79}, {22, 1, 77},       {23, 1, 76},       {24, 0.5f, 76}, {24.5f, 0.5f, 79},
        {25, 1, 84},       {26, 0.5f, 83},    {26.5f, 0.5f, 79}, {27, 1, 76},    {28, 2, 74},
        {30, 1, 71},       {31, 0.5f, 74},    {31.5f, 0.5f, 76}};
    Part padPart(bpm, beats), bassPart(bpm, beats), arpPart(bpm, beats), drumPart(bpm, beats),
        leadPart(bpm, beats);
    const float beat = padPart.secondsPerBeat();
    const int arpOrder[] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 2, 1, 3};
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& chord = chords[bar % 4];
        const float at = 4.0f * static_cast<float>(bar);
        for (int pitch : chord.voicing)
            padPart.add(pad(midiToHz(static_cast<float>(pitch)), 4.0f * beat, noise), at);
        for (int e = 0; e < 8; ++e) {
            const int pitch = chord.root + (e == 3 || e == 7 ? 12 : 0);
            bassPart.add(bass(midiToHz(static_cast<float>(pitch)), 0.4f * beat, 0.8f),
                         at + 0.5f * static_cast<float>(e), e % 2 ? 0.8f : 1.0f);
        }
        for (int s = 0; s < 16; ++s) {
            const int step = arpOrder[s];
            const int pitch =
                step < 3 ? chord.voicing[static_cast<std::size_t>(step)] + 12 : chord.voicing[0] + 24;
            arpPart.add(pluck(midiToHz(static_cast<float>(pitch))), at + 0.25f * static_cast<float>(s),
                        s % 4 ? 0.6f : 1.0f);
        }
        for (int b = 0; b < 4; ++b)
            drumPart.add(kick(), at + static_cast<float>(b), 1.0f);
        drumPart.add(snare(noise, false), at + 1.0f, 0.7f);
        drumPart.add(snare(noise, false), at + 3.0f, 0.7f);
        for (int s = 0; s < 16; ++s) {
            const bool offbeat = s % 4 == 2;
            drumPart.add(metal(noise, offbeat && s == 14 ? 0.12f : 0.025f),
                         at + 0.25f * static_cast<float>(s), offbeat ? 0.3f : 0.12f);
        }
        if (bar % 4 == 0) drumPart.add(metal(noise, 0.7f), at, 0.35f);
    }
    for (const Note& n : tune)
        leadPart.add(lead(midiToHz(static_cast<float>(n.pitch)), n.beats * beat), n.beat);
    echoCircular(leadPart.samples(), static_cast<std::size_t>(std::lround(0.75f * beat * kRate)), 0.3f, 0.3f);
    return {
        {},
        kRate,
        true,
        mix({{&padPart, 0.3f}, {&bassPart, 0.55f}, {&arpPart, 0.18f}, {&drumPart, 0.6f}, {&leadPart, 0.3f}})};
}

} // namespace tg::synth::recipes
