// Reads, writes, flush and listing. Opening the file and judging what is in it lives in prefs_open.cpp.
#include "engine/prefs/prefs_store.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs_store_impl.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>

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

PrefsStoreImpl::~PrefsStoreImpl() {
    if (!db) return;
    if (!unsaved.empty() && !saveUnsaved())
        log::warningf("cannot write save store {} ({}); {} unsaved {} lost", path.string(),
                      sqlite3_errmsg(db), unsaved.size(), unsaved.size() == 1 ? "change is" : "changes are");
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

bool PrefsStoreImpl::saveUnsaved() {
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    bool ok = true;
    for (const std::string& key : unsaved) {
        auto it = cache.find(key);
        if (it != cache.end() && !writeRow(key, it->second)) {
            ok = false;
            break;
        }
    }
    if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        unsaved.clear();
        failing = false;
        return true;
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

void PrefsStoreImpl::warnWriteFailed() {
    if (failing) return;
    failing = true;
    log::warningf("cannot write save store {} ({}); keeping changes in memory and trying again on the "
                  "next write",
                  path.string(), sqlite3_errmsg(db));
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
    auto it = s.cache.find(key);
    if (it == s.cache.end())
        it = s.cache.emplace(std::string(key), std::move(value)).first;
    else
        it->second = std::move(value);
    if (!s.db) return;
    if (!s.writeRow(it->first, it->second)) {
        s.unsaved.insert(it->first);
        s.warnWriteFailed();
    } else if (!s.unsaved.empty()) {
        // The disk came back: catch up on what it refused before.
        s.unsaved.erase(it->first);
        s.saveUnsaved();
    }
}

bool PrefsStore::flush() {
    PrefsStoreImpl& s = *impl_;
    if (!s.db) return true;
    bool ok = s.unsaved.empty() || s.saveUnsaved();
    // With synchronous=NORMAL a commit is safe from a crash of the process but not of the machine; a
    // checkpoint fsyncs the log, copies it into the main file and fsyncs that.
    if (sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK)
        ok = false;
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

bool PrefsStore::persistent() const {
    return impl_->db != nullptr;
}
const std::filesystem::path& PrefsStore::path() const {
    return impl_->path;
}

} // namespace tg
