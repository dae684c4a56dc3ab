// Opening the save store: find the data directory, judge the file before writing a byte to it, and fall
// back (a fresh file, or memory only) so the game always starts.
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/prefs/prefs_store_impl.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <limits>

namespace tg {
namespace fs = std::filesystem;

fs::path defaultDataDir() {
    // Relative values are to be ignored, by the XDG rules.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return fs::path(xdg) / "twistgrip";
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : ".";
    }
    return fs::path(home) / ".local" / "share" / "twistgrip";
}

namespace {

enum class Verdict {
    Fresh,   // an empty database: give it our schema
    Ours,    // our schema at our version
    Broken,  // not a store of ours: move it aside
    Newer,   // ours, from a newer build: leave it alone
    Unusable // cannot be opened or read right now (permissions, locks, I/O): leave it alone
};

struct Judgement {
    Verdict verdict;
    std::string reason;
};

Judgement fromError(sqlite3* db, int rc) {
    const int primary = rc & 0xff;
    const bool broken = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    return {broken ? Verdict::Broken : Verdict::Unusable, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

// Runs a one-column query and hands back its first row, or the error.
int queryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out.clear();
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

// Reads the file without changing it: query_only blocks our writes and, should we walk away, closing
// without a checkpoint leaves the main file exactly as it was.
Judgement judge(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    std::string check, appId, version, objects;
    int rc = queryText(db, "PRAGMA quick_check", check);
    if (rc != SQLITE_OK) return fromError(db, rc);
    if (check != "ok") return {Verdict::Broken, "damaged: " + check};
    if ((rc = queryText(db, "PRAGMA application_id", appId)) != SQLITE_OK ||
        (rc = queryText(db, "PRAGMA user_version", version)) != SQLITE_OK ||
        (rc = queryText(db, "SELECT count(*) FROM sqlite_schema", objects)) != SQLITE_OK)
        return fromError(db, rc);
    if (appId == "0" && version == "0" && objects == "0") return {Verdict::Fresh, {}};
    if (appId != std::to_string(kPrefsApplicationId)) return {Verdict::Broken, "another program's database"};
    const long schema = std::strtol(version.c_str(), nullptr, 10);
    if (schema > kPrefsSchemaVersion)
        return {Verdict::Newer,
                "schema " + version + ", this build reads up to " + std::to_string(kPrefsSchemaVersion)};
    if (schema < kPrefsSchemaVersion) return {Verdict::Broken, "unknown schema " + version};
    std::string ignored;
    rc = queryText(db, "SELECT key, value FROM prefs LIMIT 1", ignored);
    if (rc != SQLITE_OK) return {Verdict::Broken, sqlite3_errmsg(db)};
    return {Verdict::Ours, {}};
}

// A value column with no declared type keeps the storage class it was written with, which is the type.
bool loadCache(sqlite3* db, PrefsStoreImpl::Cache& cache, int& skipped) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        switch (sqlite3_column_type(stmt, 1)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 i = sqlite3_column_int64(stmt, 1);
            if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
                ++skipped;
            else
                cache[key] = static_cast<int>(i);
            break;
        }
        case SQLITE_FLOAT:
            cache[key] = static_cast<float>(sqlite3_column_double(stmt, 1));
            break;
        case SQLITE_NULL:
            cache[key] = std::numeric_limits<float>::quiet_NaN();
            break;
        case SQLITE_TEXT: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            cache[key] = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
            break;
        }
        default:
            ++skipped;
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// Turns a judged-good connection into the store's: WAL so a returned commit survives a killed process,
// synchronous=NORMAL so a commit costs no fsync.
bool setUp(sqlite3* db, Verdict verdict) {
    const std::string schema = "BEGIN;"
                               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                               "PRAGMA application_id = " +
                               std::to_string(kPrefsApplicationId) +
                               ";PRAGMA user_version = " + std::to_string(kPrefsSchemaVersion) + ";COMMIT;";
    return sqlite3_exec(db, "PRAGMA query_only = 0", nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK &&
           (verdict == Verdict::Ours ||
            sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK);
}

std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &local);
    return text;
}

// save.sqlite → save.sqlite.broken-<time>, with its log beside it when the log holds anything; the index
// file is only a cache of the log, so it goes.
bool moveAside(const fs::path& file, fs::path& target, std::error_code& ec) {
    const std::string base = file.string() + ".broken-" + timeStamp();
    target = base;
    for (int n = 2; fs::exists(target, ec) || fs::exists(target.string() + "-wal", ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(file, target, ec);
    if (ec) return false;
    std::error_code ignored;
    const fs::path wal = file.string() + "-wal";
    if (fs::file_size(wal, ignored) > 0 && !ignored)
        fs::rename(wal, target.string() + "-wal", ignored);
    else
        fs::remove(wal, ignored);
    fs::remove(file.string() + "-shm", ignored);
    return true;
}

std::unique_ptr<PrefsStoreImpl> openFile(const fs::path& dataDir) {
    auto memory = std::make_unique<PrefsStoreImpl>();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir, ec)) {
        log::warningf("cannot create data directory {} ({}); progress is kept in memory only this run",
                      dataDir.string(), ec ? ec.message() : "not a directory");
        return memory;
    }
    const fs::path file = dataDir / "save.sqlite";
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto impl = std::make_unique<PrefsStoreImpl>();
        impl->path = file;
        const int rc =
            sqlite3_open_v2(file.c_str(), &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // A short wait rides out the support tool holding the file for a moment.
        if (impl->db) sqlite3_busy_timeout(impl->db, 100);
        Judgement j = rc == SQLITE_OK ? judge(impl->db) : fromError(impl->db, rc);
        if (j.verdict == Verdict::Fresh || j.verdict == Verdict::Ours) {
            int skipped = 0;
            if (setUp(impl->db, j.verdict) && loadCache(impl->db, impl->cache, skipped) &&
                sqlite3_prepare_v3(impl->db,
                                   "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                                   -1, SQLITE_PREPARE_PERSISTENT, &impl->upsert, nullptr) == SQLITE_OK) {
                sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
                impl->checkpointInBackground();
                if (skipped > 0)
                    log::warningf("save store {}: skipped {} unreadable {}", file.string(), skipped,
                                  skipped == 1 ? "value" : "values");
                return impl;
            }
            j = {Verdict::Unusable, sqlite3_errmsg(impl->db)};
        }
        impl.reset(); // closes the file before it is moved or left
        switch (j.verdict) {
        case Verdict::Broken: {
            fs::path target;
            if (!moveAside(file, target, ec)) {
                log::warningf("save store {} is not a save store ({}) and cannot be moved aside ({}); "
                              "progress is kept in memory only this run",
                              file.string(), j.reason, ec.message());
                return memory;
            }
            log::warningf("save store {} is not a save store ({}); moved it to {} and started empty",
                          file.string(), j.reason, target.string());
            continue;
        }
        case Verdict::Newer:
            log::warningf("save store {} comes from a newer version of the game ({}); leaving it untouched, "
                          "progress is kept in memory only this run",
                          file.string(), j.reason);
            return memory;
        default:
            log::warningf("cannot open save store {} ({}); progress is kept in memory only this run",
                          file.string(), j.reason);
            return memory;
        }
    }
    return memory;
}

} // namespace

PrefsStore PrefsStore::open(const fs::path& dataDir) {
    try {
        return PrefsStore(openFile(dataDir));
    } catch (const std::exception& e) {
        log::warningf("cannot open save store in {} ({}); progress is kept in memory only this run",
                      dataDir.string(), e.what());
    } catch (...) {
        log::warningf("cannot open save store in {}; progress is kept in memory only this run",
                      dataDir.string());
    }
    return inMemory();
}

} // namespace tg
