// The two music loops: a chord progression with bass, drums and a lead. Every note is laid on a circular
// bar grid (a note ringing past the end carries on at the start) and the echo runs round the circle, so the
// loops have no seam.
#include "tools/synth/recipes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// A race song: sections of four bars, each with its chords and its tune (beats counted from the section's
// start). A breakdown section drops the kick and the driving bass for long notes, so the return of the full
// band lifts; the last bar of every section ends on a snare fill.
struct Section {
    Chord chords[4];
    std::vector<Note> tune;
    bool breakdown = false;
    int leadShift = 0; // semitones added to the tune, for a section sung an octave up
};

struct RaceSong {
    float bpm;
    std::uint32_t seed;
    std::vector<Section> sections;
    int arpOctave = 12; // the arpeggio's distance above the pad, semitones
};

Clip raceSong(const RaceSong& song) {
    const int bars = 4 * static_cast<int>(song.sections.size()), beats = bars * 4;
    Noise noise(song.seed);
    Part padPart(song.bpm, beats), bassPart(song.bpm, beats), arpPart(song.bpm, beats),
        drumPart(song.bpm, beats), leadPart(song.bpm, beats);
    const float beat = padPart.secondsPerBeat();
    const int arpOrder[] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 2, 1, 3};
    for (std::size_t si = 0; si < song.sections.size(); ++si) {
        const Section& section = song.sections[si];
        const float sectionAt = 16.0f * static_cast<float>(si);
        for (int b = 0; b < 4; ++b) {
            const Chord& chord = section.chords[b];
            const float at = sectionAt + 4.0f * static_cast<float>(b);
            const bool lastBar = b == 3;
            for (int pitch : chord.voicing)
                padPart.add(pad(midiToHz(static_cast<float>(pitch)), 4.0f * beat, noise), at,
                            section.breakdown ? 1.3f : 1.0f);
            if (section.breakdown) {
                bassPart.add(bass(midiToHz(static_cast<float>(chord.root)), 3.6f * beat, 0.2f), at);
            } else {
                for (int e = 0; e < 8; ++e) {
                    const int pitch = chord.root + (e == 3 || e == 7 ? 12 : 0);
                    bassPart.add(bass(midiToHz(static_cast<float>(pitch)), 0.4f * beat, 0.8f),
                                 at + 0.5f * static_cast<float>(e), e % 2 ? 0.8f : 1.0f);
                }
            }
            for (int st = 0; st < 16; ++st) {
                const int step = arpOrder[st];
                const int pitch = step < 3 ? chord.voicing[static_cast<std::size_t>(step)] + song.arpOctave
                                           : chord.voicing[0] + song.arpOctave + 12;
                arpPart.add(pluck(midiToHz(static_cast<float>(pitch))), at + 0.25f * static_cast<float>(st),
                            (st % 4 ? 0.6f : 1.0f) * (section.breakdown ? 0.7f : 1.0f));
            }
            if (!section.breakdown)
                for (int k = 0; k < 4; ++k)
                    drumPart.add(kick(), at + static_cast<float>(k), 1.0f);
            drumPart.add(snare(noise, section.breakdown), at + 1.0f, 0.7f);
            if (lastBar) {
                for (int f = 0; f < 6; ++f)
                    drumPart.add(snare(noise, false), at + 2.5f + 0.25f * static_cast<float>(f),
                                 0.35f + 0.08f * static_cast<float>(f));
            } else {
                drumPart.add(snare(noise, section.breakdown), at + 3.0f, 0.7f);
            }
            for (int st = 0; st < 16; ++st) {
                const bool offbeat = st % 4 == 2;
                if (section.breakdown && !offbeat) continue;
                drumPart.add(metal(noise, offbeat && st == 14 ? 0.12f : 0.025f),
                             at + 0.25f * static_cast<float>(st), offbeat ? 0.3f : 0.12f);
            }
            if (b == 0) drumPart.add(metal(noise, 0.7f), at, 0.35f);
        }
        for (const Note& n : section.tune) {
            const float hz = midiToHz(static_cast<float>(n.pitch + section.leadShift));
            if (section.breakdown)
                leadPart.add(bell(hz, n.beats * beat), sectionAt + n.beat, 1.2f);
            else
                leadPart.add(lead(hz, n.beats * beat), sectionAt + n.beat);
        }
    }
    echoCircular(leadPart.samples(), static_cast<std::size_t>(std::lround(0.75f * beat * kRate)), 0.3f, 0.3f);
    return {
        {},
        kRate,
        true,
        mix({{&padPart, 0.3f}, {&bassPart, 0.55f}, {&arpPart, 0.18f}, {&drumPart, 0.6f}, {&leadPart, 0.3f}})};
}

} // namespace

Clip musicMenu() {
    // 90 bpm, twelve bars: Am7, Fmaj7, C, G under a slow bell tune, a middle over Dm7, G, Em7, Am that
    // climbs, then the first tune again with a turn at its end; half-time drums kept soft.
    constexpr float bpm = 90;
    constexpr int bars = 12, beats = bars * 4;
    Noise noise(101);
    const Chord chords[bars] = {{45, {57, 60, 64, 67}}, {41, {57, 60, 64, 65}}, {48, {55, 60, 64, 67}},
                                {43, {55, 59, 62, 67}}, {38, {57, 60, 62, 65}}, {43, {55, 59, 62, 65}},
                                {40, {55, 59, 62, 64}}, {45, {57, 60, 64, 69}}, {45, {57, 60, 64, 67}},
                                {41, {57, 60, 64, 65}}, {48, {55, 60, 64, 67}}, {43, {55, 59, 62, 67}}};
    const Note tune[] = {
        {0, 1.5f, 76},     {1.5f, 0.5f, 74}, {2, 1, 72},        {3, 1, 69},        {4, 0.5f, 69},
        {4.5f, 0.5f, 72},  {5, 2, 76},       {7, 1, 74},        {8, 1, 76},        {9, 1.5f, 79},
        {10.5f, 0.5f, 76}, {11, 1, 74},      {12, 1.5f, 74},    {13.5f, 0.5f, 71}, {14, 1.5f, 74},
        {16, 1, 77},       {17, 1, 76},      {18, 1, 74},       {19, 1, 72},       {20, 1.5f, 74},
        {21.5f, 0.5f, 71}, {22, 2, 67},      {24, 1, 71},       {25, 1, 74},       {26, 1.5f, 79},
        {27.5f, 0.5f, 77}, {28, 2, 76},      {30, 1, 72},       {31, 1, 71},       {32, 1.5f, 76},
        {33.5f, 0.5f, 74}, {34, 1, 72},      {35, 1, 69},       {36, 0.5f, 69},    {36.5f, 0.5f, 72},
        {37, 2, 76},       {39, 1, 79},      {40, 1, 81},       {41, 1, 79},       {42, 1, 76},
        {43, 1, 74},       {44, 1.5f, 72},   {45.5f, 0.5f, 71}, {46, 1.5f, 69}};
    Part padPart(bpm, beats), bassPart(bpm, beats), drumPart(bpm, beats), leadPart(bpm, beats);
    const float beat = padPart.secondsPerBeat();
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& chord = chords[bar];
        const float at = 4.0f * static_cast<float>(bar);
        const bool middle = bar >= 4 && bar < 8;
        for (int pitch : chord.voicing)
            padPart.add(pad(midiToHz(static_cast<float>(pitch)), 4.0f * beat, noise), at);
        bassPart.add(bass(midiToHz(static_cast<float>(chord.root)), 2.8f * beat, 0.1f), at);
        bassPart.add(bass(midiToHz(static_cast<float>(chord.root + (middle ? 12 : 7))), 0.9f * beat, 0.1f),
                     at + 3.0f);
        drumPart.add(kick(), at, 0.8f);
        drumPart.add(kick(), at + 2.5f, 0.5f);
        if (middle) drumPart.add(kick(), at + 1.5f, 0.35f);
        drumPart.add(snare(noise, true), at + 1.0f, 0.35f);
        drumPart.add(snare(noise, true), at + 3.0f, 0.35f);
        for (int e = 0; e < 8; ++e)
            drumPart.add(metal(noise, middle && e == 7 ? 0.12f : 0.025f), at + 0.5f * static_cast<float>(e),
                         e % 2 ? 0.1f : 0.18f);
    }
    for (const Note& n : tune)
        leadPart.add(bell(midiToHz(static_cast<float>(n.pitch)), n.beats * beat), n.beat);
    echoCircular(leadPart.samples(), static_cast<std::size_t>(std::lround(0.75f * beat * kRate)), 0.35f,
                 0.35f);
    return {
        {}, kRate, true, mix({{&padPart, 0.5f}, {&bassPart, 0.7f}, {&drumPart, 0.6f}, {&leadPart, 0.35f}})};
}

Clip musicRace() {
    // 150 bpm in A minor: the tune over Am, F, C, G, sung again an octave up, a bridge over F, G, Em, Am, and
    // a breakdown on bells before the loop comes round.
    const Chord am{45, {57, 60, 64}}, f{41, {57, 60, 65}}, c{48, {55, 60, 64}}, g{43, {55, 59, 62}},
        em{40, {55, 59, 64}};
    const std::vector<Note> verse = {{0, 0.5f, 69},     {0.5f, 0.5f, 72}, {1, 1, 76},    {2, 0.5f, 74},
                                     {2.5f, 0.5f, 72},  {3, 1, 76},       {4, 1.5f, 77}, {5.5f, 0.5f, 76},
                                     {6, 1, 72},        {7, 1, 69},       {8, 0.5f, 67}, {8.5f, 0.5f, 72},
                                     {9, 1, 76},        {10, 1, 79},      {11, 1, 76},   {12, 1.5f, 74},
                                     {13.5f, 0.5f, 71}, {14, 1, 74},      {15, 1, 79}};
    const std::vector<Note> bridge = {{0, 1, 81},        {1, 0.5f, 79},    {1.5f, 0.5f, 77}, {2, 2, 76},
                                      {4, 1, 79},        {5, 0.5f, 77},    {5.5f, 0.5f, 76}, {6, 2, 74},
                                      {8, 0.5f, 76},     {8.5f, 0.5f, 79}, {9, 1, 83},       {10, 0.5f, 81},
                                      {10.5f, 0.5f, 79}, {11, 1, 76},      {12, 2, 76},      {14, 1, 72},
                                      {15, 0.5f, 74},    {15.5f, 0.5f, 76}};
    const std::vector<Note> hush = {{0, 2, 69}, {2, 2, 72},  {4, 2, 77},  {6, 2, 76},
                                    {8, 2, 72}, {10, 2, 76}, {12, 3, 74}, {15, 1, 71}};
    return raceSong({150,
                     202,
                     {{{am, f, c, g}, verse},
                      {{am, f, c, g}, verse, false, 12},
                      {{f, g, em, am}, bridge},
                      {{am, f, c, g}, hush, true}}});
}

Clip musicRaceSun() {
    // 140 bpm in D minor with a bright turn to A major: Dm, Bb, C, A under a tune that leans on the sharp
    // seventh, a second verse over Gm, Dm, Bb, A, and a breakdown.
    const Chord dm{38, {57, 62, 65}}, bb{46, {58, 62, 65}}, c{48, {55, 60, 64}}, a{45, {57, 61, 64}},
        gm{43, {55, 58, 62}};
    const std::vector<Note> verse = {{0, 1, 74},    {1, 0.5f, 76},    {1.5f, 0.5f, 77}, {2, 1, 76},
                                     {3, 1, 74},    {4, 1.5f, 77},    {5.5f, 0.5f, 74}, {6, 2, 70},
                                     {8, 0.5f, 72}, {8.5f, 0.5f, 74}, {9, 1, 76},       {10, 1, 79},
                                     {11, 1, 76},   {12, 1, 73},      {13, 1, 76},      {14, 2, 81}};
    const std::vector<Note> second = {
        {0, 1.5f, 79}, {1.5f, 0.5f, 77}, {2, 1, 74},        {3, 1, 70},       {4, 1, 77}, {5, 1, 74},
        {6, 1, 69},    {7, 1, 74},       {8, 0.5f, 77},     {8.5f, 0.5f, 79}, {9, 1, 82}, {10, 1, 77},
        {11, 1, 74},   {12, 1.5f, 76},   {13.5f, 0.5f, 73}, {14, 1, 69},      {15, 1, 73}};
    const std::vector<Note> hush = {{0, 3, 74}, {3, 1, 77},  {4, 3, 74}, {7, 1, 70},
                                    {8, 2, 72}, {10, 2, 76}, {12, 4, 73}};
    return raceSong({140,
                     303,
                     {{{dm, bb, c, a}, verse},
                      {{gm, dm, bb, a}, second},
                      {{dm, bb, c, a}, verse, false, 12},
                      {{dm, bb, c, a}, hush, true}},
                     12});
}

Clip musicRaceNight() {
    // 160 bpm in E minor, low and tight: Em, C, Am, B, a tune that stays close to its root and bites on the
    // B major's sharp, a lifted second half over C, D, Em, B, and a breakdown.
    const Chord em{40, {52, 55, 59}}, c{36, {52, 55, 60}}, am{45, {52, 57, 60}}, b{47, {51, 54, 59}},
        d{38, {54, 57, 62}};
    const std::vector<Note> verse = {{0, 0.5f, 64},    {0.5f, 0.5f, 64}, {1, 0.5f, 67}, {1.5f, 0.5f, 66},
                                     {2, 1, 64},       {3, 1, 71},       {4, 1, 72},    {5, 0.5f, 71},
                                     {5.5f, 0.5f, 69}, {6, 2, 67},       {8, 0.5f, 69}, {8.5f, 0.5f, 69},
                                     {9, 0.5f, 72},    {9.5f, 0.5f, 71}, {10, 1, 69},   {11, 1, 76},
                                     {12, 1, 75},      {13, 1, 71},      {14, 1, 66},   {15, 1, 63}};
    const std::vector<Note> lift = {{0, 1, 72},  {1, 1, 76},  {2, 1, 79},  {3, 1, 76},    {4, 1, 74},
                                    {5, 1, 78},  {6, 2, 81},  {8, 1, 79},  {9, 0.5f, 78}, {9.5f, 0.5f, 76},
                                    {10, 2, 71}, {12, 1, 75}, {13, 1, 78}, {14, 2, 83}};
    const std::vector<Note> hush = {{0, 4, 64}, {4, 4, 67}, {8, 4, 69}, {12, 4, 66}};
    return raceSong({160,
                     404,
                     {{{em, c, am, b}, verse},
                      {{c, d, em, b}, lift},
                      {{em, c, am, b}, verse, false, 12},
                      {{em, c, am, b}, hush, true}},
                     24});
}

} // namespace tg::synth::recipes
