// The save store's background checkpoints: the log is copied into the main file off the frame path.
#include "engine/prefs/prefs_store_impl.h"

#include <sqlite3.h>

namespace tg {

Checkpointer::Checkpointer(std::filesystem::path file) : file_(std::move(file)) {}

Checkpointer::~Checkpointer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Checkpointer::request() {
    std::lock_guard lock(mutex_);
    // Started on the first request: most runs (tests, tools, a short ride) never fill the log.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wanted_ = true;
    wake_.notify_one();
}

void Checkpointer::logGrew(int pages) {
    // The log starts again from its beginning once a checkpoint has copied all of it; while writes come
    // faster than that, one request for each kLogPages it grows by keeps the thread from spinning.
    if (pages < kLogPages) nextRequest_ = kLogPages;
    if (pages < nextRequest_) return;
    nextRequest_ = pages + kLogPages;
    request();
}

void Checkpointer::run() {
    sqlite3* db = nullptr;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return wanted_ || stopping_; });
        if (stopping_) break; // what is left is copied by the owner's flush or close
        wanted_ = false;
        lock.unlock();
        {
            std::lock_guard busy(running_);
            // A new connection finds the log only once it has read the file: the journal-mode query does
            // that (the file is in WAL mode already, so it changes nothing).
            if (!db &&
                (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
                 sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) != SQLITE_OK)) {
                sqlite3_close_v2(db); // tried again on the next request; the owner's flush still copies
                db = nullptr;
            }
            // Passive: it never waits for a reader or the writer, and the writer never waits for it.
            int logPages = -1, copied = -1;
            if (db &&
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied) ==
                    SQLITE_OK &&
                copied > 0)
                ++done_;
        }
        lock.lock();
    }
    lock.unlock();
    if (db) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(db);
    }
}

void PrefsStoreImpl::checkpointInBackground() {
    checkpointer = std::make_unique<Checkpointer>(path);
    // A hook of our own replaces SQLite's automatic checkpoint, which would run inside the commit.
    sqlite3_wal_hook(
        db,
        [](void* checkpointer, sqlite3*, const char*, int pages) {
            static_cast<Checkpointer*>(checkpointer)->logGrew(pages);
            return SQLITE_OK;
        },
        checkpointer.get());
}

} // namespace tg
