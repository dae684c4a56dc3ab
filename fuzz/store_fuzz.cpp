// The save store's values: each input line puts one row straight into a store file, of any type and any
// bytes, as an older build, a hand edit or a broken disk could leave it. The store, the support tool and a
// few frames of the menu then read it. Whatever is there must be read or left with a warning, never crash,
// and never take a coin the file holds.
//
// Input lines: "<t><key>=<value>", t one of i (int64), f (double), s (text), b (blob), n (null).
#include "app/save_tool.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "fuzz/fuzz_support.h"
#include "game/progress/owned_bikes.h"
#include "game/progress/progress.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tg;

namespace {

struct Row {
    char type;
    std::string key, value;
};

std::vector<Row> rowsOf(std::string_view text) {
    std::vector<Row> rows;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        const size_t equals = line.find('=');
        if (line.empty() || equals == std::string_view::npos) continue;
        rows.push_back(
            {line[0], std::string(line.substr(1, equals - 1)), std::string(line.substr(equals + 1))});
    }
    return rows;
}

// Writes the rows behind the store's back, as plain SQLite would.
void writeRows(const fs::path& file, const std::vector<Row>& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &insert,
                           nullptr) != SQLITE_OK)
        std::abort();
    for (const Row& r : rows) {
        sqlite3_bind_text(insert, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_TRANSIENT);
        switch (r.type) {
        case 'i':
            sqlite3_bind_int64(insert, 2, std::strtoll(r.value.c_str(), nullptr, 10));
            break;
        case 'f':
            sqlite3_bind_double(insert, 2, std::strtod(r.value.c_str(), nullptr));
            break;
        case 'b':
            sqlite3_bind_blob(insert, 2, r.value.data(), static_cast<int>(r.value.size()), SQLITE_TRANSIENT);
            break;
        case 'n':
            sqlite3_bind_null(insert, 2);
            break;
        default:
            sqlite3_bind_text(insert, 2, r.value.data(), static_cast<int>(r.value.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

int coinsOnDisk(const fs::path& dir) {
    return PrefsStore::open(dir).getInt(game::keys::kCoins);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp(TWISTGRIP_CONTENT_DIR);
    // The support tool prints the store; the fuzzer's own lines go to stderr.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path dir = fuzz::scratch() / "data";
    std::error_code ec;
    fs::remove_all(dir, ec);
    { PrefsStore::open(dir); } // a fresh store file with its table
    const std::vector<Row> rows = rowsOf(fuzz::asText(data, size));
    writeRows(dir / "save.sqlite", rows);

    std::vector<std::string> keys; // what the store reads back

    {
        PrefsStore store = PrefsStore::open(dir);
        keys.clear();
        for (const PrefEntry& e : store.entries()) {
            keys.push_back(e.key);
            (void)store.getInt(e.key);
            (void)store.getFloat(e.key, 0.5f);
            (void)store.getString(e.key);
        }
        (void)game::chosenBike(store);
        (void)game::musicVolume(store);
        (void)game::listenerVolume(store, 1);
        const int before = store.getInt(game::keys::kCoins);
        game::addCoins(store, 355);
        // Coins only ever grow by a ride, up to the int's limit.
        if (store.hasKey(game::keys::kCoins) && store.getInt(game::keys::kCoins) < before) std::abort();
        (void)game::spendCoins(store, 100);
    }
    const int coins = coinsOnDisk(dir);
    app::runSaveTool({"show"}, dir.string());
    for (const std::string& key : keys)
        app::runSaveTool({"get", key}, dir.string());
    // The menu reads the progress (levels open, coins, bikes owned); a level's own reads are the calls above.
    fuzz::runHeadless("Menu", dir);
    // A few frames never take coins.
    if (coinsOnDisk(dir) < coins) {
        std::fprintf(stderr, "the store lost coins: %d before the runs, %d after\n", coins, coinsOnDisk(dir));
        std::abort();
    }
    return 0;
}
