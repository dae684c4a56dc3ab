#pragma once
// The synthesiser's building blocks: noise, oscillators, filters, envelopes and whole-buffer shaping.
// Everything is deterministic: randomness comes only from a Noise seeded by the caller.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tg::synth {

using Buffer = std::vector<float>;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kTwoPi = 2.0f * kPi;

// Samples in the given time (rounded), e.g. 0.5 s at 44100 Hz is 22050.
std::size_t samplesFor(float seconds, int sampleRate);
// Equal-tempered pitch: 69 is A4 = 440 Hz, 60 is middle C.
float midiToHz(float note);

// Seeded pseudo-random source (xorshift32); the same seed always gives the same sequence.
class Noise {
public:
    explicit Noise(std::uint32_t seed);
    std::uint32_t next();
    // Uniform in [0, 1).
    float uniform();
    // Uniform in [-1, 1): white noise.
    float white() { return uniform() * 2.0f - 1.0f; }
    // Uniform in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint32_t state_;
};

// Band-limited oscillator: saw and square get a polynomial correction at their steps so high notes do not
// alias into whistles. The phase is in cycles, [0, 1).
class Oscillator {
public:
    enum class Wave { Sine, Triangle, Saw, Square };
    explicit Oscillator(Wave wave, float startPhase = 0.0f) : wave_(wave), phase_(startPhase) {}
    // One sample at frequencyHz, then advances the phase; the frequency may change every sample.
    float next(float frequencyHz, float sampleRate);
    float phase() const { return phase_; }

private:
    Wave wave_;
    float phase_;
};

// One-pole smoother: cheap 6 dB/octave tone control and DC removal.
class OnePole {
public:
    void setCutoff(float cutoffHz, float sampleRate);
    float lowpass(float x);
    // x minus its low band: a 6 dB/octave highpass, used to take DC out.
    float highpass(float x) { return x - lowpass(x); }

private:
    float coefficient_ = 1.0f;
    float state_ = 0.0f;
};

// State-variable filter (trapezoidal form): stays stable while its cutoff sweeps every sample, which is what
// the whooshes, formants and filter envelopes need. q around 0.7 is flat; 5..20 rings.
class Svf {
public:
    struct Out {
        float low, band, high;
    };
    // band is scaled to unit gain at the cutoff whatever q is.
    void set(float cutoffHz, float q, float sampleRate);
    Out process(float x);
    float low(float x) { return process(x).low; }
    float band(float x) { return process(x).band; }
    float high(float x) { return process(x).high; }

private:
    float g_ = 0, k_ = 1.4f, a1_ = 0, a2_ = 0, a3_ = 0;
    float ic1_ = 0, ic2_ = 0;
};

// 0 before t = 0, a linear rise to 1 over attack seconds, then exponential decay with time constant tau.
float attackDecay(float t, float attack, float tau);
// Gate held for gate seconds: linear attack, linear decay to sustain, linear release after the gate.
float adsr(float t, float gate, float attack, float decay, float sustain, float release);

// Piecewise-linear curve through (time, value) points in increasing time; held flat beyond its ends.
class Curve {
public:
    Curve(std::initializer_list<std::pair<float, float>> points) : points_(points) {}
    float at(float t) const;

private:
    std::vector<std::pair<float, float>> points_;
};

// Adds piece into out from sample start on, dropping whatever runs past the end.
void addAt(Buffer& out, const Buffer& piece, std::size_t start, float gain = 1.0f);
// Adds piece into a loop from sample start on, wrapping past the end to the beginning: a sound that rings
// over the seam carries on at the loop's start, so the loop is continuous.
void addWrapped(Buffer& loop, const Buffer& piece, std::size_t start, float gain = 1.0f);

// Runs a stateful step over a loop twice: the first lap only settles the state (filters, echoes), the second
// writes, so the end of the loop flows into its beginning. step is float(float).
template <typename Step> void processCircular(Buffer& loop, Step&& step) {
    for (float x : loop)
        step(x);
    for (float& x : loop)
        x = step(x);
}

// Circular feedback echo: delay in samples, feedback 0..0.9, wet level of the echoes only.
void echoCircular(Buffer& loop, std::size_t delay, float feedback, float wet);

// Scales so the largest magnitude equals peak (usually 0.89, about -1 dBFS). A silent buffer stays silent.
void normalise(Buffer& buffer, float peak);
// Smooth saturation: tanh(drive * x) / tanh(drive); drive 1..4, higher is dirtier. Memoryless, so loops stay
// seamless.
void softClip(Buffer& buffer, float drive);
// Raised-cosine fades over the first and last samples, so a one-shot neither starts nor ends with a click.
void fadeEdges(Buffer& buffer, std::size_t fadeInSamples, std::size_t fadeOutSamples);
// Scales a per-sample frequency track (Hz) by the smallest factor that makes it sum to a whole number of
// cycles: an oscillator driven by it ends its loop at the phase it started with.
void roundToWholeCycles(Buffer& frequencyHz, float sampleRate);

} // namespace tg::synth
