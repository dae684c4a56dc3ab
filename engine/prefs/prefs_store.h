#pragma once
// The save store: every value the game keeps between runs, as a map from key to int, float or string.
// Reads come from memory; each write goes straight to <data dir>/save.sqlite and survives the process being
// killed the moment the call returns. Main thread only.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tg {

struct PrefsStoreImpl; // the cache and the SQLite connection, in prefs_store_impl.h

// $XDG_DATA_HOME/twistgrip, or ~/.local/share/twistgrip when that is unset or not absolute.
std::filesystem::path defaultDataDir();

// One stored value; the alternative held is the type it was written as.
using PrefValue = std::variant<int, float, std::string>;

// "int", "float" or "string".
std::string_view prefTypeName(const PrefValue& value);

// A key and its value, as listed by the support tool.
struct PrefEntry {
    std::string key;
    PrefValue value;
};

class PrefsStore {
public:
    // Opens or creates <dataDir>/save.sqlite, creating dataDir when missing. Never throws: a file that is
    // not a store is moved aside and the store starts empty; a store from a newer build, or a file that
    // cannot be opened, leaves the file alone and the store lives in memory only. One warning line each.
    static PrefsStore open(const std::filesystem::path& dataDir);
    // A store with no file, for tests and headless tools: writes last as long as the object.
    static PrefsStore inMemory();

    PrefsStore(PrefsStore&&) noexcept;
    PrefsStore& operator=(PrefsStore&&) noexcept;
    // Closes the file after one last try at any write that failed earlier.
    ~PrefsStore();

    // Whether any value, of any type, is stored under key.
    bool hasKey(std::string_view key) const;
    // The int stored under key; 0 when absent or written as another type.
    int getInt(std::string_view key) const;
    // The float stored under key; defaultValue when absent or written as another type.
    float getFloat(std::string_view key, float defaultValue) const;
    // The string stored under key; "" when absent or written as another type.
    std::string getString(std::string_view key) const;
    // Whatever is stored under key, of whichever type it was written as; empty when absent.
    std::optional<PrefValue> value(std::string_view key) const;

    // Store value under key, replacing any earlier value of any type. On a failing disk: one warning line,
    // and the value stays readable and is retried on the next write, flush and close.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    // Adds delta to the int under key as the file holds it now, in one transaction, so copies of the game
    // sharing a store add up rather than overwrite each other; the cache takes the result. The sum stops at
    // the int's limits. When it would fall below floor, nothing is written and the call is false. A key
    // holding another type is left as it is (one warning line) and the call is false. On a failing disk the
    // change is kept in memory and added on the next successful write, flush or close.
    bool addInt(std::string_view key, int delta, std::optional<int> floor = std::nullopt);

    // Makes every write durable against power loss too (a few fsyncs: milliseconds, not per frame: the
    // game calls it at a level's end and in the menu). False when something could not be written. Between
    // flushes, a growing log is copied into the file by a thread of the store's own, never by a write.
    bool flush();
    // How many of those background copies have finished (for tests and benchmarks).
    int backgroundCheckpoints() const;
    // How many set and add calls the store has taken, and the time those and flush took: for benchmarks,
    // the frames that wrote and how long each waited for the store.
    int writes() const;
    double secondsBusy() const;

    // Every key with its value, sorted by key.
    std::vector<PrefEntry> entries() const;
    // Removes every key, on disk too. For the support tool: the game itself never deletes a key.
    bool reset();

    // Whether writes reach a file (false for inMemory() and for a store that fell back to memory).
    bool persistent() const;
    // The store's file, empty for a store in memory.
    const std::filesystem::path& path() const;

private:
    explicit PrefsStore(std::unique_ptr<PrefsStoreImpl> impl);
    // Writes value under key to the cache and the file.
    void set(std::string_view key, PrefValue value);
    std::unique_ptr<PrefsStoreImpl> impl_;
};

} // namespace tg
