/*
 * Each test puts save.sqlite in some awkward state inside a scratch directory, opens a PrefsStore
 * on that directory, and checks what the store reports, what it logs and what is left on disk. The
 * outcomes covered are a fresh file store, a fresh store beside the set-aside old file, a store
 * that runs on memory alone, and a normal store with some rows skipped. A log capture is set up
 * before the open under test, because the number of warnings is part of what is checked. Stores
 * live in inner scopes wherever the file must be closed before it is read, changed or reopened.
 */
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "tests/engine/prefs/prefs_test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <functional>
#include <random>

using namespace tg;
using namespace tg::test;
namespace fs = std::filesystem;

namespace {

// Runs SQL on a file with plain SQLite, as another program would. leaveLog: close as a killed process
// would, with the change still in the write-ahead log.
void runSql(const fs::path& file, const std::string& sql, bool leaveLog = false) {
    // A failed ASSERT here returns from this helper only, and the calling test carries on with the
    // file as it is.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The last connection to close normally copies the log into the main file and deletes it. With
    // this switch save.sqlite-wal stays behind with the change in it.
    if (leaveLog) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A real store of several pages, closed, so there is something to damage.
std::string realStoreBytes() {
    // The inner scope closes the store before its file is read, and the returned bytes are built
    // before TempDir removes the directory.
    TempDir dir;
    {
        PrefsStore store = PrefsStore::open(dir.path());
        // 300 values of 100 characters are at least 30000 bytes of text, well over the 8192 the
        // caller asks for.
        for (int i = 0; i < 300; ++i)
            store.setString("key" + std::to_string(i), std::string(100, 'v'));
    }
    return readFile(dir / "save.sqlite");
}

} // namespace

TEST(PrefsOpen, AFileThatIsNotOurStoreIsMovedAsideAndTheGameStartsEmpty) {
    const std::string real = realStoreBytes();
    // Keeps the cuts below meaningful: half of the file is still more than 4096 bytes, while a cut
    // at 60 ends inside SQLite's 100-byte header.
    ASSERT_GT(real.size(), 8192u);
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> make;
    };
    // The cases run from bytes that are no database at all, through damaged copies of a real
    // store, to sound SQLite files that lack the right mark, table or schema version. All of them
    // must end the same way.
    const Case cases[] = {
        {"garbage bytes",
         [](const fs::path& file) {
             // The fixed seed gives the same bytes on every run, so a failure can be repeated.
             std::mt19937 random(7);
             std::string bytes(4096, '\0');
             for (char& c : bytes)
                 c = static_cast<char>(random());
             writeFile(file, bytes);
         }},
        {"a text file", [](const fs::path& file) { writeFile(file, "Coins=5000\n"); }},
        {"truncated store", [&](const fs::path& file) { writeFile(file, real.substr(0, real.size() / 2)); }},
        {"truncated inside the header", [&](const fs::path& file) { writeFile(file, real.substr(0, 60)); }},
        {"another program's database",
         [](const fs::path& file) { runSql(file, "CREATE TABLE scores (name TEXT, points INTEGER);"); }},
        {"our mark but no prefs table",
         [](const fs::path& file) {
             runSql(file,
                    "CREATE TABLE other (a); PRAGMA application_id = 1413960534; PRAGMA user_version = 1;");
         }},
        {"our mark at schema 0",
         [](const fs::path& file) { runSql(file, "PRAGMA application_id = 1413960534;"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "save.sqlite";
        c.make(file);
        // Read before the open, so that the file moved aside can be compared byte for byte.
        const std::string before = readFile(file);

        log::Capture capture;
        {
            PrefsStore store = PrefsStore::open(dir.path());
            EXPECT_TRUE(store.persistent());
            EXPECT_TRUE(store.entries().empty());
            store.setInt("Coins", 5);
        }
        // Exactly one line covers the whole session, the write and the close included. It is an
        // ASSERT because lines()[0] is read next.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.countContaining("warning: save store " + file.string()), 1) << capture.lines()[0];
        const std::vector<fs::path> moved = filesStartingWith(dir.path(), "save.sqlite.broken-");
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(capture.countContaining(moved[0].string()), 1) << capture.lines()[0];
        EXPECT_EQ(readFile(moved[0]), before) << "the broken file is kept as it was";
        // The suffix is the time of the move and differs per run, so only the length is compared:
        // 15 characters after the prefix.
        EXPECT_EQ(moved[0].filename().string().size(),
                  std::string("save.sqlite.broken-20261223T101500").size());

        // The first store is closed by now, so the 5 below comes from the replacement file.
        capture.clear();
        PrefsStore again = PrefsStore::open(dir.path());
        EXPECT_TRUE(capture.lines().empty()) << "the new store opens clean";
        EXPECT_EQ(again.getInt("Coins"), 5);
    }
}

TEST(PrefsOpen, AStoreFromANewerVersionIsRefusedAndNeverWritten) {
    TempDir dir;
    const fs::path file = dir / "save.sqlite";
    {
        // This first session creates the prefs table, which the INSERT below needs.
        PrefsStore store = PrefsStore::open(dir.path());
        store.setInt("Coins", 9000);
    }
    // Leaving the log means that version 2 and the extra row are in save.sqlite-wal and not yet in
    // the main file. The store has to look through the log to see that it must refuse.
    runSql(file, "PRAGMA user_version = 2; INSERT INTO prefs VALUES ('future', 1);", true);
    const fs::path wal = dir / "save.sqlite-wal";
    ASSERT_GT(fs::file_size(wal), 0u);
    // Both files are compared, because merely opening and closing the database could copy the log
    // into the main file, changing one and removing the other.
    const std::string before = readFile(file), walBefore = readFile(wal);
    const auto stamp = fs::last_write_time(file);

    log::Capture capture;
    {
        PrefsStore store = PrefsStore::open(dir.path());
        EXPECT_FALSE(store.persistent());
        // The 9000 on disk is not carried over: a refused store starts from nothing.
        EXPECT_EQ(store.getInt("Coins"), 0);
        store.setInt("Coins", 5);
        EXPECT_EQ(store.getInt("Coins"), 5) << "the game runs on memory";
        // flush and reset would be the calls most likely to touch the disk, and the scope's end
        // adds the close. None of the three may change the files compared below.
        store.flush();
        store.reset();
    }
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.countContaining(file.string()), 1);
    EXPECT_EQ(capture.countContaining("newer version"), 1);
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(readFile(wal), walBefore);
    EXPECT_EQ(fs::last_write_time(file), stamp);
    // A newer store is sound, so it stays under its own name instead of being moved aside like a
    // broken one.
    EXPECT_TRUE(filesStartingWith(dir.path(), "save.sqlite.broken-").empty());
}

TEST(PrefsOpen, AnEmptyFileOrAMissingDirectoryStartsAFreshStoreQuietly) {
    TempDir dir;
    fs::create_directories(dir / "empty");
    // SQLite takes a file of zero bytes as a new, empty database, so this one is no broken store.
    writeFile(dir / "empty" / "save.sqlite", "");
    // The second path lacks three levels of directories, and open has to create them all.
    for (const fs::path& data : {dir / "empty", dir / "not" / "there" / "yet"}) {
        SCOPED_TRACE(data.string());
        log::Capture capture;
        {
            PrefsStore store = PrefsStore::open(data);
            EXPECT_TRUE(store.persistent());
            EXPECT_EQ(store.path(), data / "save.sqlite");
            store.setString("MusicStatus", "ON");
        }
        // The temporary store is closed at the end of this statement. The capture covers both
        // opens, so neither may log.
        EXPECT_EQ(PrefsStore::open(data).getString("MusicStatus"), "ON");
        EXPECT_TRUE(capture.lines().empty());
    }
}

TEST(PrefsOpen, AnUnopenablePlaceFallsBackToMemoryWithOneWarning) {
    TempDir dir;
    // The obstacles are of the wrong file type rather than lacking permissions, so they block the
    // open for root as well.
    writeFile(dir / "plain-file", "x");
    fs::create_directories(dir / "has-dir" / "save.sqlite");
    struct Case {
        const char* name;
        fs::path data;
        const char* says;
    };
    const Case cases[] = {
        {"data dir under a file", dir / "plain-file" / "sub", "cannot create data directory"},
        {"data dir is a file", dir / "plain-file", "cannot create data directory"},
        {"save.sqlite is a directory", dir / "has-dir", "cannot open save store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::Capture capture;
        PrefsStore store = PrefsStore::open(c.data);
        EXPECT_FALSE(store.persistent());
        store.setInt("Coins", 5);
        EXPECT_EQ(store.getInt("Coins"), 5);
        // The write and read above went through memory and must not add a second line to the one
        // from open.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.countContaining(c.says), 1) << capture.lines()[0];
    }
    // Whatever stood in the way is left untouched, neither replaced nor moved aside.
    EXPECT_TRUE(fs::is_directory(dir / "has-dir" / "save.sqlite"));
    EXPECT_EQ(readFile(dir / "plain-file"), "x");
}

TEST(PrefsOpen, RowsThatNoBuildWritesAreSkippedWithOneWarning) {
    TempDir dir;
    const fs::path file = dir / "save.sqlite";
    {
        PrefsStore store = PrefsStore::open(dir.path());
        store.setInt("Coins", 5);
    }
    // x'00ff' is a blob, and 9000000000 is beyond an int's 2147483647. The last two are the limits
    // of SQLite's 64-bit integers, where adding in 64 bits would itself overflow.
    runSql(file, "INSERT INTO prefs VALUES ('blob', x'00ff'), ('huge', 9000000000), "
                 "('vast', 9223372036854775807), ('tiny', -9223372036854775808);");
    log::Capture capture;
    PrefsStore store = PrefsStore::open(dir.path());
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.getInt("Coins"), 5);
    EXPECT_FALSE(store.hasKey("blob"));
    EXPECT_FALSE(store.hasKey("huge"));
    EXPECT_EQ(capture.countContaining("skipped 4 unreadable values"), 1);
    // An addition reads the row on disk: beyond an int's range it counts as the int's limit.
    EXPECT_TRUE(store.addInt("vast", 355));
    // The row counts as 2147483647, and adding 355 stays at that limit. In the same way "tiny"
    // counts as -2147483648 and stays there after -355.
    EXPECT_EQ(store.getInt("vast"), INT_MAX);
    EXPECT_TRUE(store.addInt("tiny", -355));
    EXPECT_EQ(store.getInt("tiny"), INT_MIN);
    store.setInt("huge", 1);
    // The first store is still open here, so the write must already be visible to a second
    // connection.
    EXPECT_EQ(PrefsStore::open(dir.path()).getInt("huge"), 1) << "a later write replaces the bad row";
}
