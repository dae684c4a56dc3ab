/*
 * Checks a PrefsStore through its public calls: typed reads and writes, listing, reset, flush and
 * additions, along with the default data directory. Rules about values run against every entry of
 * backends(), which builds a store, applies the writes to the key "k" and hands the store to a
 * callback. Tests about durability go round the store and read save.sqlite with plain SQLite, with
 * or without its write-ahead log. Others open two stores on one directory, where each has its own
 * cache but the file is shared.
 */
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "tests/engine/prefs/prefs_test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

using namespace tg;
using tg::test::TempDir;

namespace {

// Picks the setter from the type the variant holds. std::get throws for anything that is not an
// int, a float or a string, so a new value type needs a branch here.
void write(PrefsStore& store, const std::string& key, const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value))
        store.setInt(key, *i);
    else if (const float* f = std::get_if<float>(&value))
        store.setFloat(key, *f);
    else
        store.setString(key, std::get<std::string>(value));
}

// The three places a value can be read from: memory only, a live file store, and the same file reopened.
struct Backend {
    const char* name;
    // The store is passed to a callback instead of being returned, because its directory must
    // outlive it. check runs before run returns, so it may capture the caller's locals by
    // reference.
    std::function<void(const std::vector<PrefValue>& writes, const std::function<void(PrefsStore&)>& check)>
        run;
};

std::vector<Backend> backends() {
    return {
        {"in memory",
         [](const std::vector<PrefValue>& writes, const std::function<void(PrefsStore&)>& check) {
             PrefsStore store = PrefsStore::inMemory();
             for (const PrefValue& v : writes)
                 write(store, "k", v);
             check(store);
         }},
        {"file, same session",
         [](const std::vector<PrefValue>& writes, const std::function<void(PrefsStore&)>& check) {
             TempDir dir;
             // Declared after dir and so destroyed before it: the store closes its file before the
             // directory is removed.
             PrefsStore store = PrefsStore::open(dir.path());
             for (const PrefValue& v : writes)
                 write(store, "k", v);
             check(store);
         }},
        {"file, reopened",
         [](const std::vector<PrefValue>& writes, const std::function<void(PrefsStore&)>& check) {
             TempDir dir;
             {
                 // Closing this store ends its cache, so check sees only what was read back from
                 // the file.
                 PrefsStore store = PrefsStore::open(dir.path());
                 for (const PrefValue& v : writes)
                     write(store, "k", v);
             }
             PrefsStore store = PrefsStore::open(dir.path());
             check(store);
         }},
    };
}

} // namespace

TEST(PrefsStore, ReadingRulesHoldInMemoryOnFileAndAfterReopening) {
    struct Case {
        const char* name;
        std::vector<PrefValue> writes; // applied in order to key "k"
        // Kept apart from the values, since a stored 0 and an absent key both read as 0.
        bool has;
        int asInt;
        float asFloat; // read with default 0.5
        std::string asString;
    };
    // Reads do not convert between types. With 0.25f stored, getInt gives 0; with 7 stored,
    // getFloat gives the default 0.5; with the string "7" stored, getInt still gives 0. Where a
    // case has two writes, the second replaces both value and type: 5 and then "ON" leaves nothing
    // for getInt to find.
    const Case cases[] = {
        {"absent", {}, false, 0, 0.5f, ""},
        {"int", {7}, true, 7, 0.5f, ""},
        {"int zero is present", {0}, true, 0, 0.5f, ""},
        {"int extremes", {INT_MIN, INT_MAX}, true, INT_MAX, 0.5f, ""},
        {"negative int", {-1000}, true, -1000, 0.5f, ""},
        {"float", {0.25f}, true, 0, 0.25f, ""},
        {"float zero beats the default", {0.0f}, true, 0, 0.0f, ""},
        {"float keeps every bit", {0.1f}, true, 0, 0.1f, ""},
        {"string", {std::string("unlock")}, true, 0, 0.5f, "unlock"},
        {"empty string is present", {std::string()}, true, 0, 0.5f, ""},
        {"digits in a string are not an int", {std::string("7")}, true, 0, 0.5f, "7"},
        {"int replaced by string", {5, std::string("ON")}, true, 0, 0.5f, "ON"},
        {"string replaced by float", {std::string("ON"), 1.5f}, true, 0, 1.5f, ""},
        {"float replaced by int", {1.5f, 3}, true, 3, 0.5f, ""},
    };
    for (const Backend& backend : backends()) {
        for (const Case& c : cases) {
            backend.run(c.writes, [&](PrefsStore& store) {
                SCOPED_TRACE(std::string(backend.name) + ": " + c.name);
                EXPECT_EQ(store.hasKey("k"), c.has);
                EXPECT_EQ(store.getInt("k"), c.asInt);
                // The comparison is exact, so 0.1f must come back from the file as the very same
                // float, not a near one.
                EXPECT_EQ(store.getFloat("k", 0.5f), c.asFloat);
                EXPECT_EQ(store.getString("k"), c.asString);
                EXPECT_FALSE(store.hasKey("K")) << "keys are case-sensitive";
            });
        }
        // NaN is unequal to itself and cannot go in the table. It is also a special case on file,
        // because SQLite turns a NaN bound as a double into NULL.
        backend.run({std::numeric_limits<float>::quiet_NaN()}, [&](PrefsStore& store) {
            SCOPED_TRACE(std::string(backend.name) + ": NaN");
            EXPECT_TRUE(std::isnan(store.getFloat("k", 0.5f)));
        });
    }
}

TEST(PrefsStore, KeysAndValuesAreStoredLiterallyNeverAsSql) {
    // The explicit length 10 keeps the zero byte and the text after it. Code that stops at the
    // zero byte would merge that key with the plain "nul" in the list, and one of the two values
    // would be lost.
    const std::string nasty[] = {
        "x'); DROP TABLE prefs;--",
        "Robert\"; DELETE FROM prefs WHERE 1=1; --",
        "",
        " leading and trailing ",
        "?1 :key @v $x",
        "%s%n%x",
        std::string("nul\0inside", 10),
        "nul",
        "ключ 鍵 🏍",
        std::string(10000, 'k'),
    };
    TempDir dir;
    {
        PrefsStore store = PrefsStore::open(dir.path());
        // Each value is built from its own key, so a row stored under the wrong key shows up as a
        // wrong value.
        for (const std::string& key : nasty)
            store.setString(key, key + "|" + key);
        store.setInt("Coins", 5);
    }
    log::Capture capture;
    PrefsStore store = PrefsStore::open(dir.path());
    EXPECT_TRUE(capture.lines().empty());
    for (const std::string& key : nasty)
        EXPECT_EQ(store.getString(key), key + "|" + key) << key;
    EXPECT_EQ(store.getInt("Coins"), 5);
    // Ten keys from the list and "Coins" make 11. Fewer would mean that two keys were merged, more
    // that one was split or altered.
    EXPECT_EQ(store.entries().size(), std::size(nasty) + 1);

    // The table is still there and holds exactly those rows.
    sqlite3* db = nullptr;
    // A second, read-only connection counts the rows independently of the store, which is still
    // open.
    ASSERT_EQ(sqlite3_open_v2((dir / "save.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), static_cast<int>(std::size(nasty) + 1));
    // The statement has to go first: sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(PrefsStore, EntriesListEveryKeySortedWithItsType) {
    PrefsStore store = PrefsStore::inMemory();
    store.setString("level1Status", "unlock");
    store.setInt("Coins", 305);
    store.setFloat("music", 0.75f);
    store.setInt("Bike", 2);
    // The second write to "Coins" must replace the first, leaving four entries from five writes.
    store.setInt("Coins", 310);

    const std::vector<PrefEntry> list = store.entries();
    // Stops the test on a wrong size, since the loop below indexes expected by the list's length.
    ASSERT_EQ(list.size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"Bike", "int"}, {"Coins", "int"}, {"level1Status", "string"}, {"music", "float"}};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].key, expected[i].first);
        EXPECT_EQ(prefTypeName(list[i].value), expected[i].second) << list[i].key;
    }
    EXPECT_EQ(std::get<int>(list[1].value), 310);
}

TEST(PrefsStore, ResetEmptiesTheFileAndTheStoreStaysUsable) {
    TempDir dir;
    {
        PrefsStore store = PrefsStore::open(dir.path());
        store.setInt("Coins", 5);
        store.setString("MusicStatus", "ON");
        EXPECT_TRUE(store.reset());
        EXPECT_FALSE(store.hasKey("Coins"));
        EXPECT_TRUE(store.entries().empty());
        // Written after the reset in the same session, so the table must still be there to take
        // it.
        store.setInt("level", 2);
    }
    PrefsStore store = PrefsStore::open(dir.path());
    // One entry after reopening shows that the old rows left the file and not just the cache.
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.getInt("level"), 2);
}

namespace {

// "Coins" as the main file alone holds it, ignoring the write-ahead log (immutable=1): what a power cut
// would leave. Empty when the file has no such row (or no table yet).
std::optional<int> coinsInMainFile(const TempDir& dir) {
    // SQLite reads immutable=1 only from a URI, hence the "file:" prefix here and SQLITE_OPEN_URI
    // below.
    const std::string uri = "file:" + (dir / "save.sqlite").string() + "?immutable=1";
    sqlite3* db = nullptr;
    std::optional<int> value;
    sqlite3_stmt* stmt = nullptr;
    // The chain stops at the first failure and leaves value empty. stmt is then still null, which
    // sqlite3_finalize accepts, and the connection is closed even when opening it failed.
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Coins'", -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

} // namespace

TEST(PrefsStore, FlushLeavesEverythingInTheMainFile) {
    TempDir dir;
    PrefsStore store = PrefsStore::open(dir.path());
    store.setInt("Coins", 42);
    store.setString("level3Status", "unlock");
    // The store stays open through the checks below, so it is the flush and not a close that moves
    // the data.
    ASSERT_TRUE(store.flush());

    // An empty optional is unequal to 42, so a missing table or row fails here too.
    EXPECT_EQ(coinsInMainFile(dir), 42);
    std::error_code ec;
    // The log must exist and be empty. For a missing file this overload returns the largest
    // uintmax_t instead of throwing, and that is not 0 either.
    EXPECT_EQ(std::filesystem::file_size(dir / "save.sqlite-wal", ec), 0u);
}

TEST(PrefsStore, InMemoryStoreHasNoFileAndFlushesTrivially) {
    PrefsStore store = PrefsStore::inMemory();
    store.setInt("Coins", 1);
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(store.path().empty());
    // With no file there is nothing to write, and that counts as success.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.getInt("Coins"), 1);
}

TEST(PrefsStore, DefaultDataDirFollowsXdgDataHome) {
    // The value is copied into a string because the pointer from getenv may stop being valid once
    // setenv changes the variable. An unset variable stays distinct from an empty one.
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const std::optional<std::string> xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    setenv("HOME", "/home/rider", 1);

    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(defaultDataDir(), "/data/xdg/twistgrip");
    // The XDG rules call for absolute paths, so a relative one counts as unset and the path under
    // HOME is used.
    setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(defaultDataDir(), "/home/rider/.local/share/twistgrip");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultDataDir(), "/home/rider/.local/share/twistgrip");

    // The environment belongs to the whole process, so later tests would see the changes. The
    // checks above are EXPECTs, which do not return early, so this loop is reached even when one
    // fails.
    for (auto [name, value] : {std::pair{"XDG_DATA_HOME", xdg}, std::pair{"HOME", home}}) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
}

TEST(PrefsStore, AdditionsCountWhatAnotherCopyCommitted) {
    TempDir dir;
    PrefsStore first = PrefsStore::open(dir.path());
    PrefsStore second = PrefsStore::open(dir.path()); // the same data directory, as a second game would
    // Both stores are already open, so second can learn of this value only by reading the file
    // again.
    first.setInt("Coins", 1000);
    ASSERT_TRUE(second.addInt("Coins", 300)); // second's cache never saw the 1000
    // The file holds 1000 + 300 = 1300 by now, while first last wrote 1000. Adding to its own
    // cached value would give 1005 and lose the 300.
    ASSERT_TRUE(first.addInt("Coins", 5));
    EXPECT_EQ(first.getInt("Coins"), 1305);
    // The third argument is the lowest result allowed: 1305 - 2000 = -695 is below 0, so nothing
    // is written.
    EXPECT_FALSE(second.addInt("Coins", -2000, 0)) << "a spend beyond the balance on disk";
    EXPECT_EQ(second.getInt("Coins"), 1305) << "a refused spend still brings the balance up to date";
    // A result of exactly 0 is still allowed, so the whole balance can be spent.
    EXPECT_TRUE(second.addInt("Coins", -1305, 0));
    EXPECT_EQ(PrefsStore::open(dir.path()).getInt("Coins"), 0);
}

TEST(PrefsStore, AdditionsSaturateAndNeverOverwriteAnotherType) {
    struct Case {
        const char* what;
        // nullopt means that the key is never written, so the addition starts from an absent row.
        std::optional<PrefValue> stored;
        int delta;
        bool ok;
        PrefValue after;
        int warnings;
    };
    // 2147483600 + 355 would be 2147483955, above an int's 2147483647, so it stops at INT_MAX and
    // still counts as done. At the other end INT_MIN + 10 - 355 stops at INT_MIN. A stored float
    // or string makes the call fail, even a whole number like 1000.0f.
    const Case cases[] = {
        {"absent reads 0", std::nullopt, 355, true, 355, 0},
        {"up to the limit", 2147483600, 355, true, INT_MAX, 0},
        {"down to the limit", INT_MIN + 10, -355, true, INT_MIN, 0},
        {"a float is left alone", 1000.0f, 355, false, 1000.0f, 1},
        {"a string is left alone", std::string("lots"), 5, false, std::string("lots"), 1},
    };
    for (const Backend& b : backends())
        for (const Case& c : cases) {
            std::vector<PrefValue> writes;
            if (c.stored) writes.push_back(*c.stored);
            b.run(writes, [&](PrefsStore& store) {
                // Created inside check, so it counts only lines logged by the additions and none
                // from opening the store.
                log::Capture cap;
                EXPECT_EQ(store.addInt("k", c.delta), c.ok) << b.name << ": " << c.what;
                if (!c.ok) store.addInt("k", c.delta); // a second try warns no more
                EXPECT_EQ(static_cast<int>(cap.lines().size()), c.warnings) << b.name << ": " << c.what;
                // An int result is read with getInt. Otherwise the whole variant is compared, so a
                // change of type would fail as well; "k" is the only key, which makes it entry 0.
                if (const int* i = std::get_if<int>(&c.after))
                    EXPECT_EQ(store.getInt("k"), *i) << b.name << ": " << c.what;
                else
                    EXPECT_EQ(store.entries().at(0).value, c.after) << b.name << ": " << c.what;
            });
        }
}

// Between flushes the log is copied into the main file by the store's own thread, not by a write: after a
// ride's worth of coin writes the main file alone (what a power cut leaves) holds one of them.
TEST(PrefsStore, AGrowingLogReachesTheMainFileWithoutAFlush) {
    TempDir dir;
    PrefsStore store = PrefsStore::open(dir.path());
    int written = 0;
    // Several times the writes one background checkpoint asks for.
    while (written < 600)
        store.setInt("Coins", ++written);
    // Polls for up to 500 × 10 ms = 5 seconds, since the copy happens on another thread. It ends
    // as soon as one checkpoint is counted.
    for (int wait = 0; wait < 500 && store.backgroundCheckpoints() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(store.backgroundCheckpoints(), 0);

    // Read while a later checkpoint is still copying, the main file can be half written: read it again
    // once that copy is through (no writes come now, so one does come through).
    std::optional<int> inMainFile = coinsInMainFile(dir);
    for (int wait = 0; wait < 500 && !inMainFile; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        inMainFile = coinsInMainFile(dir);
    }
    ASSERT_TRUE(inMainFile);
    // The copy can stop at any of the writes, so any value from 1 to 600 is right. Expecting the
    // last one would make the test depend on timing.
    EXPECT_GT(*inMainFile, 0);
    EXPECT_LE(*inMainFile, written);

    // The writes carry on as before and the last one is what a reopened store reads.
    store.setInt("Coins", ++written);
    // The first store is still open. The new one reads the main file and the log together, so it
    // sees 601 even if no checkpoint has copied it yet.
    EXPECT_EQ(PrefsStore::open(dir.path()).getInt("Coins"), written);
}
