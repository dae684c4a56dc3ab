// The engine heard through OpenAL's loopback device while the bike rides off at full throttle: the pitch
// of what comes out rises with the engine speed through a gear and drops at the up-shift.
#include "bike_rig.h"
#include "tests/scratch_dir.h"

#include "engine/audio/wav.h"

#include <unistd.h>

#include <cmath>
#include <fstream>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;
constexpr double kLayerHz = 200; // the low and high layers' tone at pitch 1
constexpr double kIdleHz = 50;   // the idle layer, never pitched

// Stand-in engine layers: one sine each, so the mix's pitch can be read off.
fs::path engineSounds() {
    static const tg::scratch::ScratchDir scratch("twistgrip-engine");
    static const fs::path dir = [] {
        const fs::path& d = scratch.path();
        auto write = [&](const char* name, double hz) {
            PcmSound sound{.sampleRate = kRate, .channels = 1, .samples = {}};
            for (int i = 0; i < kRate; ++i) // one second: whole cycles of both tones, so the loop has no seam
                sound.samples.push_back(static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * i / kRate)));
            const std::vector<uint8_t> bytes = encodeWav(sound);
            std::ofstream(d / (std::string(name) + ".wav"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        };
        write("engine_idle", kIdleHz);
        write("engine_low", kLayerHz);
        write("engine_high", kLayerHz);
        return d;
    }();
    return dir;
}

// The strongest frequency between lo and hi Hz (Goertzel, 1 Hz apart).
double dominantHz(const std::vector<float>& s, double lo, double hi) {
    double best = 0, bestPower = -1;
    for (double hz = lo; hz <= hi; hz += 1) {
        const double c = 2 * std::cos(2 * M_PI * hz / kRate);
        double s1 = 0, s2 = 0;
        for (float v : s) {
            const double s0 = v + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        if (power > bestPower) bestPower = power, best = hz;
    }
    return best;
}

struct HeardBike : BikeRig {
    std::unique_ptr<AudioService> makeAudio() override {
        return std::make_unique<AudioService>(
            AudioSettings{.backend = AudioBackendKind::Loopback, .loopbackSampleRate = kRate},
            engineSounds());
    }
    AudioService& audio() { return *rt->service<AudioService>(); }
    // What the speakers give over the next stretch, after the mixer's gain ramps settle.
    std::vector<float> listen(double seconds = 0.1) {
        std::vector<float> settle(2 * static_cast<size_t>(0.02 * kRate));
        audio().system().render(settle);
        std::vector<float> interleaved(2 * static_cast<size_t>(seconds * kRate));
        audio().system().render(interleaved);
        std::vector<float> mono(interleaved.size() / 2);
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] = 0.5f * (interleaved[2 * i] + interleaved[2 * i + 1]);
        return mono;
    }
};

struct Heard {
    int gear;
    float motorRPM, pitch;
    double hz;
};

// The drive step alone on a parked bike, the engine speed set as a ride would leave it: the revs climb in
// first gear to 4000, then the up-shift to second (ratio 9 to 6) drops them to 2667.
TEST_F(HeardBike, ThePitchRisesWithTheRevsThroughAGearAndDropsAtTheUpShift) {
    if (audio().system().backend() != AudioBackendKind::Loopback)
        GTEST_SKIP() << "OpenAL Soft's loopback device is not available: " << audio().system().silentReason();
    flatRoad();
    BikeControl& b = bike();
    steps(25);
    b.controlMode = ControlMode::none;
    b.bikeSetting.automaticGear = false;
    b.NeutralGear = false;
    b.currentGear = 1;
    b.accel = 1;
    b.brake = false;
    auto at = [&](float rpm) {
        for (int i = 0; i < 20; ++i) {       // long enough for the layers' fades
            b.motorRPM = revsBefore(b, rpm); // held there
            b.physicsStep();
        }
        return Heard{b.currentGear, b.motorRPM, b.Pitch, dominantHz(listen(), 150, 800)};
    };
    std::vector<Heard> heard;
    for (float rpm : {1000.0f, 2000.0f, 3000.0f, 4000.0f})
        heard.push_back(at(rpm));
    b.shiftDelay = 0;
    b.ShiftUp();
    ASSERT_EQ(b.currentGear, 2);
    heard.push_back(at(4000.0f * 6 / 9));

    for (size_t i = 0; i < heard.size(); ++i) {
        const Heard& h = heard[i];
        SCOPED_TRACE("gear " + std::to_string(h.gear) + " at " + std::to_string(int(h.motorRPM)) + " rpm");
        EXPECT_NEAR(h.hz, kLayerHz * h.pitch, 6) << "the layers' tone times the engine's pitch";
        if (i > 0 && i < 4) {
            EXPECT_GT(h.hz, heard[i - 1].hz + 40);
        }
    }
    EXPECT_LT(heard[4].hz, heard[3].hz - 30);
}

// A real ride off the line at full throttle: first gear's climb is heard, and the drop as second bites.
TEST_F(HeardBike, RidingOffTheToneClimbsThroughFirstGearAndDropsAtTheShift) {
    if (audio().system().backend() != AudioBackendKind::Loopback)
        GTEST_SKIP() << "OpenAL Soft's loopback device is not available: " << audio().system().silentReason();
    flatRoad();
    BikeControl& b = bike();
    steps(25);
    key("up", true);
    std::vector<Heard> heard;
    int inSecond = 0; // samples taken in second gear, 0.04 s apart
    for (int n = 0; n < 100 && inSecond < 5; ++n) {
        steps(2);
        heard.push_back({b.currentGear, b.motorRPM, b.Pitch, dominantHz(listen(0.05), 150, 800)});
        if (b.currentGear == 2) ++inSecond;
    }
    const Heard* first = nullptr;
    const Heard* last = nullptr;
    for (const Heard& h : heard)
        if (h.gear == 1 && h.motorRPM < 5500) {
            if (!first) first = &h;
            last = &h;
        }
    ASSERT_TRUE(first && last);
    ASSERT_GT(last->motorRPM - first->motorRPM, 1500);
    EXPECT_GT(last->hz, first->hz * 1.3);
    ASSERT_EQ(inSecond, 5) << "shifted into second";
    const Heard& bitten = heard.back(); // 0.2 s into second gear
    EXPECT_LT(bitten.hz, last->hz * 0.95)
        << "the tone drops at the up-shift (" << last->hz << " Hz, then " << bitten.hz << " Hz)";
}

} // namespace
