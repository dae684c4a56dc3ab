#pragma once
// Inside of PrefsStore, shared by its two .cpp files: the cache every read is served from, and the SQLite
// connection every write goes through.
#include "engine/prefs/prefs_store.h"

#include <set>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace tg {

// The file's identity: PRAGMA application_id marks it as ours, PRAGMA user_version is its schema.
inline constexpr int kPrefsApplicationId = 0x54475356; // "TGSV"
inline constexpr int kPrefsSchemaVersion = 1;

struct PrefsStoreImpl {
    // Lets the cache be searched with a string_view: no string is built on the per-frame read path.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    using Cache = std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>>;

    PrefsStoreImpl() = default;
    PrefsStoreImpl(const PrefsStoreImpl&) = delete;
    PrefsStoreImpl& operator=(const PrefsStoreImpl&) = delete;
    ~PrefsStoreImpl();

    // Writes one row; false (nothing logged) when SQLite refuses.
    bool writeRow(std::string_view key, const PrefValue& value);
    // Writes every key whose earlier write failed, in one transaction.
    bool saveUnsaved();
    // One warning per run of failures; the next success re-arms it.
    void warnWriteFailed();

    std::filesystem::path path; // empty while the store lives in memory
    Cache cache;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::set<std::string, std::less<>> unsaved; // keys whose value only the cache holds
    bool failing = false;                       // a failure has been reported and not yet cleared
};

} // namespace tg
