#pragma once
// Inside of PrefsStore, shared by its two .cpp files: the cache every read is served from, and the SQLite
// connection every write goes through.
#include "engine/prefs/prefs_store.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace tg {

// The file's identity: PRAGMA application_id marks it as ours, PRAGMA user_version is its schema.
inline constexpr int kPrefsApplicationId = 0x54475356; // "TGSV"
inline constexpr int kPrefsSchemaVersion = 1;

// Copies the write-ahead log into the main file on a thread and a connection of its own once the log has
// grown: a checkpoint costs fsyncs (tens of ms on a slow disk) and must not fall on the frame that wrote.
// Commits stay as durable as before; the log only stops growing without a frame paying for it.
class Checkpointer {
public:
    // Pages in the log that ask for a checkpoint; a coin write adds one or two.
    static constexpr int kLogPages = 200;

    explicit Checkpointer(std::filesystem::path file);
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;
    ~Checkpointer(); // a checkpoint under way finishes first

    // Cheap: wakes the thread, which checkpoints once.
    void request();
    // After each commit, with the pages now in the log: requests a checkpoint when it has grown enough.
    void logGrew(int pages);
    // Held while one of our own checkpoints runs here; flush() takes it to do the whole job itself.
    std::unique_lock<std::mutex> pause() { return std::unique_lock(running_); }
    int done() const { return done_.load(); }

private:
    void run();

    std::filesystem::path file_;
    int nextRequest_ = kLogPages; // log pages that ask for the next checkpoint (the writer's thread only)
    std::mutex mutex_;            // guards wanted_, stopping_
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::mutex running_;
    std::atomic<int> done_{0};
    std::thread thread_;
};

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
    // Writes every key whose earlier write failed, and the additions still owed, in one transaction.
    bool saveUnsaved();
    // Inside a transaction: reads key from the file, adds delta and writes the sum back; `value` is the sum
    // (for the cache once the transaction commits), or what the file holds when the sum is below floor.
    enum class AddResult { Done, BelowFloor, WrongType, Failed };
    AddResult addOnDisk(const std::string& key, long long delta, std::optional<int> floor, int& value);
    // SQLite's message for the failure that just happened, kept before a rollback clears it.
    void noteError();
    // One warning per run of failures; the next success re-arms it.
    void warnWriteFailed();

    std::filesystem::path path; // empty while the store lives in memory
    Cache cache;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::set<std::string, std::less<>> unsaved;         // keys whose value only the cache holds
    std::map<std::string, long long, std::less<>> owed; // additions the file has not taken yet
    std::set<std::string, std::less<>> typeWarned;      // keys already reported as holding another type
    std::string lastError;
    bool failing = false;                       // a failure has been reported and not yet cleared
    int writes = 0;                             // set and add calls taken
    double busySeconds = 0;                     // time spent in set, add and flush calls
    std::unique_ptr<Checkpointer> checkpointer; // with a file only
    // Hands checkpoints to the checkpointer (in place of SQLite's own, run inside the commit that fills the
    // log).
    void checkpointInBackground();
};

} // namespace tg
