// The save store's costs: the per-frame read of "Coins" (goal: under 50 ns) and one durable write (goal:
// median under 200 µs). Both on a real file in a scratch directory under $TMPDIR (or /tmp): point TMPDIR
// at the disk the game would use, since a tmpfs makes writes look cheaper than they are.
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "twistgrip-bench-prefs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The store as the game has it after a while: every key in use.
void fillLikeTheGame(tg::PrefsStore& store) {
    store.setInt("level", 7);
    for (int n = 1; n <= 20; ++n)
        store.setString("level" + std::to_string(n) + "Status", "unlock");
    store.setInt("Coins", 12345);
    store.setInt("UBike1", 1);
    store.setInt("UBike2", 0);
    store.setInt("Bike", 2);
    store.setString("MusicStatus", "ON");
    store.setString("SoundStatus", "OFF");
    store.setInt("SFX", 1);
    store.setInt("BackgroundSound", 1);
    store.setFloat("music", 0.5f);
    store.setFloat("sound", 0.8f);
}

void BM_PrefsReadInt(benchmark::State& state) {
    ScratchDir dir;
    tg::PrefsStore store = tg::PrefsStore::open(dir.path());
    fillLikeTheGame(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.getInt("Coins"));
}
BENCHMARK(BM_PrefsReadInt);

// Reports the median and the 99th percentile of single writes besides the mean: an occasional
// checkpoint costs fsyncs and pulls the mean up.
void BM_PrefsWriteInt(benchmark::State& state) {
    ScratchDir dir;
    tg::PrefsStore store = tg::PrefsStore::open(dir.path());
    fillLikeTheGame(store);
    std::vector<double> micros;
    micros.reserve(1 << 20);
    int coins = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        store.setInt("Coins", ++coins);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
}
BENCHMARK(BM_PrefsWriteInt);

// Not a goal, for scale: what each of the game's few explicit flushes costs.
void BM_PrefsFlush(benchmark::State& state) {
    ScratchDir dir;
    tg::PrefsStore store = tg::PrefsStore::open(dir.path());
    fillLikeTheGame(store);
    int value = 0;
    for (auto _ : state) {
        store.setInt("SFX", ++value & 1);
        store.flush();
    }
}
BENCHMARK(BM_PrefsFlush)->Unit(benchmark::kMicrosecond);

} // namespace
