// Reads, writes, flush and listing. Opening the file and judging what is in it lives in prefs_open.cpp.
#include "engine/prefs/prefs_store.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs_store_impl.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace tg {

std::string_view prefTypeName(const PrefValue& value) {
    switch (value.index()) {
    case 0:
        return "int";
    case 1:
        return "float";
    default:
        return "string";
    }
}

namespace {

// Adds the time a call takes to the store's busy time.
class BusyTimer {
public:
    explicit BusyTimer(double& total) : total_(total), start_(std::chrono::steady_clock::now()) {}
    ~BusyTimer() {
        total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    BusyTimer(const BusyTimer&) = delete;
    BusyTimer& operator=(const BusyTimer&) = delete;

private:
    double& total_;
    std::chrono::steady_clock::time_point start_;
};

int saturated(long long value) {
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

PrefsStoreImpl::~PrefsStoreImpl() {
    if (!db) return;
    const size_t lost = unsaved.size() + owed.size();
    if (lost > 0 && !saveUnsaved())
        log::warningf("cannot write save store {} ({}); {} unsaved {} lost", path.string(), lastError, lost,
                      lost == 1 ? "change is" : "changes are");
    sqlite3_wal_hook(db, nullptr, nullptr);
    checkpointer.reset();
    sqlite3_finalize(upsert);
    sqlite3_close_v2(db);
}

bool PrefsStoreImpl::writeRow(std::string_view key, const PrefValue& value) {
    // Keys and values are bound, never spliced into SQL text. SQLITE_STATIC: both outlive the step.
    sqlite3_bind_text(upsert, 1, key.data() ? key.data() : "", static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert, 2, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(upsert, 2, *f); // NaN goes in as NULL; loading reads NULL back as NaN
    } else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_text(upsert, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    const int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    return rc == SQLITE_DONE;
}

void PrefsStoreImpl::noteError() {
    lastError = sqlite3_errmsg(db);
}

PrefsStoreImpl::AddResult PrefsStoreImpl::addOnDisk(const std::string& key, long long delta,
                                                    std::optional<int> floor, int& value) {
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &read, nullptr) != SQLITE_OK) {
        noteError();
        return AddResult::Failed;
    }
    sqlite3_bind_text(read, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    long long current = 0;
    int rc = sqlite3_step(read);
    const bool wrongType = rc == SQLITE_ROW && sqlite3_column_type(read, 0) != SQLITE_INTEGER;
    if (rc == SQLITE_ROW && !wrongType) current = sqlite3_column_int64(read, 0);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) noteError();
    sqlite3_finalize(read);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return AddResult::Failed;
    if (wrongType) return AddResult::WrongType;
    // A row beyond an int's range (written by another program) counts as the int's limit.
    value = saturated(static_cast<long long>(saturated(current)) + saturated(delta));
    if (floor && value < *floor) {
        value = saturated(current);
        return AddResult::BelowFloor;
    }
    if (!writeRow(key, value)) {
        noteError();
        return AddResult::Failed;
    }
    return AddResult::Done;
}

bool PrefsStoreImpl::saveUnsaved() {
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        noteError();
        return false;
    }
    bool ok = true;
    for (const std::string& key : unsaved) {
        auto it = cache.find(key);
        if (it != cache.end() && !writeRow(key, it->second)) {
            noteError();
            ok = false;
            break;
        }
    }
    // What the file holds now decides; an addition to a key of another type is dropped.
    std::vector<std::pair<std::string, int>> sums;
    for (auto it = owed.begin(); ok && it != owed.end(); ++it) {
        int sum = 0;
        const AddResult r = addOnDisk(it->first, it->second, std::nullopt, sum);
        ok = r != AddResult::Failed;
        if (r == AddResult::Done) sums.emplace_back(it->first, sum);
    }
    if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        for (auto& [key, sum] : sums)
            cache[key] = sum;
        unsaved.clear();
        owed.clear();
        failing = false;
        return true;
    }
    if (ok) noteError();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

void PrefsStoreImpl::warnWriteFailed() {
    if (failing) return;
    failing = true;
    log::warningf("cannot write save store {} ({}); keeping changes in memory and trying again on the "
                  "next write",
                  path.string(), lastError.empty() ? std::string(sqlite3_errmsg(db)) : lastError);
}

PrefsStore::PrefsStore(std::unique_ptr<PrefsStoreImpl> impl) : impl_(std::move(impl)) {}
PrefsStore::PrefsStore(PrefsStore&&) noexcept = default;
PrefsStore& PrefsStore::operator=(PrefsStore&&) noexcept = default;
PrefsStore::~PrefsStore() = default;

PrefsStore PrefsStore::inMemory() {
    return PrefsStore(std::make_unique<PrefsStoreImpl>());
}

bool PrefsStore::hasKey(std::string_view key) const {
    return impl_->cache.find(key) != impl_->cache.end();
}

int PrefsStore::getInt(std::string_view key) const {
    auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return 0;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : 0;
}

float PrefsStore::getFloat(std::string_view key, float defaultValue) const {
    auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return defaultValue;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::optional<PrefValue> PrefsStore::value(std::string_view key) const {
    auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return std::nullopt;
    return it->second;
}

std::string PrefsStore::getString(std::string_view key) const {
    auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return {};
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string();
}

void PrefsStore::setInt(std::string_view key, int value) {
    set(key, value);
}
void PrefsStore::setFloat(std::string_view key, float value) {
    set(key, value);
}
void PrefsStore::setString(std::string_view key, std::string_view value) {
    set(key, std::string(value));
}

void PrefsStore::set(std::string_view key, PrefValue value) {
    PrefsStoreImpl& s = *impl_;
    ++s.writes;
    const BusyTimer busy(s.busySeconds);
    auto it = s.cache.find(key);
    if (it == s.cache.end())
        it = s.cache.emplace(std::string(key), std::move(value)).first;
    else
        it->second = std::move(value);
    if (!s.db) return;
    if (!s.writeRow(it->first, it->second)) {
        s.unsaved.insert(it->first);
        s.warnWriteFailed();
    } else if (!s.unsaved.empty() || !s.owed.empty()) {
        // The disk came back: catch up on what it refused before.
        s.unsaved.erase(it->first);
        s.saveUnsaved();
    }
}

bool PrefsStore::addInt(std::string_view key, int delta, std::optional<int> floor) {
    PrefsStoreImpl& s = *impl_;
    ++s.writes;
    const BusyTimer busy(s.busySeconds);
    auto it = s.cache.find(key);
    auto wrongType = [&](std::string_view type) {
        if (s.typeWarned.insert(std::string(key)).second)
            log::warningf("save store: \"{}\" holds a {}, not an int; leaving it as it is", key, type);
        return false;
    };
    auto inMemory = [&] {
        if (it != s.cache.end() && !std::holds_alternative<int>(it->second))
            return wrongType(prefTypeName(it->second));
        const int current = it == s.cache.end() ? 0 : std::get<int>(it->second);
        const int result = saturated(static_cast<long long>(current) + delta);
        if (floor && result < *floor) return false;
        s.cache[std::string(key)] = result;
        return true;
    };
    if (!s.db) return inMemory();
    const std::string name(key);
    // Another copy may hold the lock for a moment (it commits in well under a millisecond); once the file
    // is known to refuse, the ride goes on without waiting and the change is owed.
    sqlite3_busy_timeout(s.db, s.failing ? 0 : 500);
    PrefsStoreImpl::AddResult result = PrefsStoreImpl::AddResult::Failed;
    if (sqlite3_exec(s.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        s.noteError();
    } else {
        int value = 0;
        result = s.addOnDisk(name, delta, floor, value);
        if (result == PrefsStoreImpl::AddResult::Done &&
            sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            s.noteError();
            result = PrefsStoreImpl::AddResult::Failed;
        }
        if (result != PrefsStoreImpl::AddResult::Done)
            sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (result == PrefsStoreImpl::AddResult::Done || result == PrefsStoreImpl::AddResult::BelowFloor)
            s.cache[name] = value;
    }
    sqlite3_busy_timeout(s.db, 100);
    switch (result) {
    case PrefsStoreImpl::AddResult::Done:
        if (!s.unsaved.empty() || !s.owed.empty()) s.saveUnsaved();
        return true;
    case PrefsStoreImpl::AddResult::BelowFloor:
        return false;
    case PrefsStoreImpl::AddResult::WrongType:
        it = s.cache.find(key);
        return wrongType(it != s.cache.end() ? prefTypeName(it->second) : "value of another type");
    case PrefsStoreImpl::AddResult::Failed:
        break;
    }
    // The disk refused: the change holds in memory and is owed to the file.
    it = s.cache.find(key);
    if (!inMemory()) return false;
    s.owed[name] += delta;
    s.warnWriteFailed();
    return true;
}

bool PrefsStore::flush() {
    PrefsStoreImpl& s = *impl_;
    if (!s.db) return true;
    const BusyTimer busy(s.busySeconds);
    bool ok = (s.unsaved.empty() && s.owed.empty()) || s.saveUnsaved();
    // A background checkpoint under way finishes first, so this one copies everything written.
    std::unique_lock<std::mutex> paused;
    if (s.checkpointer) paused = s.checkpointer->pause();
    // With synchronous=NORMAL a commit is safe from a crash of the process but not of the machine; a
    // checkpoint fsyncs the log, copies it into the main file and fsyncs that.
    // Busy means another copy of the game is reading: everything is committed, and its checkpoint or ours
    // next time copies it over.
    const int rc = sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        s.noteError();
        ok = false;
    }
    // The file's own directory entry, in case this is the run that created it.
    const int dir = ::open(s.path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (!ok) s.warnWriteFailed();
    return ok;
}

std::vector<PrefEntry> PrefsStore::entries() const {
    std::vector<PrefEntry> list;
    list.reserve(impl_->cache.size());
    for (const auto& [key, value] : impl_->cache)
        list.push_back({key, value});
    std::sort(list.begin(), list.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
    return list;
}

bool PrefsStore::reset() {
    PrefsStoreImpl& s = *impl_;
    if (s.db && sqlite3_exec(s.db, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK) {
        log::warningf("cannot reset save store {} ({}); nothing was removed", s.path.string(),
                      sqlite3_errmsg(s.db));
        return false;
    }
    s.cache.clear();
    s.unsaved.clear();
    s.failing = false;
    return true;
}

int PrefsStore::writes() const {
    return impl_->writes;
}

double PrefsStore::secondsBusy() const {
    return impl_->busySeconds;
}

int PrefsStore::backgroundCheckpoints() const {
    return impl_->checkpointer ? impl_->checkpointer->done() : 0;
}

bool PrefsStore::persistent() const {
    return impl_->db != nullptr;
}
const std::filesystem::path& PrefsStore::path() const {
    return impl_->path;
}

} // namespace tg
