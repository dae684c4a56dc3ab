// What survives a killed process and a failing disk. Both run the store in a forked child, so the kill and
// the file-size limit never touch the test runner itself.
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "tests/engine/prefs/prefs_test_support.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

using namespace tg;
using namespace tg::test;

namespace {

std::string roundKey(int round, int i) {
    return "r" + std::to_string(round) + "-" + std::to_string(i);
}

// Child side: write forever, reporting over the pipe each write that has returned.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& dir, int round, int report) {
    log::setStderr(false);
    PrefsStore store = PrefsStore::open(dir);
    for (int i = 0;; ++i) {
        store.setInt(roundKey(round, i), i);
        store.setInt("last", i);
        if (::write(report, &i, sizeof i) != sizeof i) _exit(3);
    }
}

} // namespace

TEST(PrefsDurability, NoReturnedWriteIsLostWhenTheProcessIsKilled) {
    TempDir dir;
    std::random_device seed;
    const unsigned runSeed = seed();
    std::mt19937 random(runSeed);
    SCOPED_TRACE("seed " + std::to_string(runSeed));

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            writeUntilKilled(dir.path(), round, pipeFds[1]);
        }
        ::close(pipeFds[1]);

        // Wait for the first write, then kill at a random moment within the next 30 ms.
        int last = -1, value = 0;
        ASSERT_EQ(::read(pipeFds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
        last = value;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own, status " << status;
        while (::read(pipeFds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            last = value;
        ::close(pipeFds[0]);

        log::Capture capture;
        PrefsStore store = PrefsStore::open(dir.path());
        EXPECT_TRUE(store.persistent());
        EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
        EXPECT_TRUE(filesStartingWith(dir.path(), "save.sqlite.broken-").empty());
        int missing = -1;
        for (int i = 0; i <= last && missing < 0; ++i)
            if (store.getInt(roundKey(round, i)) != i || !store.hasKey(roundKey(round, i))) missing = i;
        EXPECT_EQ(missing, -1) << "write " << missing << " of " << last << " returned but is gone";
        EXPECT_GE(store.getInt("last"), last);
        EXPECT_LE(store.getInt("last"), last + 1);
        if (round > 0) {
            EXPECT_TRUE(store.hasKey(roundKey(round - 1, 0))) << "earlier rounds stay";
        }
    }
}

namespace {

void limitFileSize(rlim_t bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Child side: the disk "fills up" twice. Exits with a bit set per check that failed, without closing the
// store, so only what the writes themselves saved is on disk.
[[noreturn]] void writeThroughAFullDisk(const std::filesystem::path& dir) {
    log::setStderr(false);
    log::Capture capture;
    signal(SIGXFSZ, SIG_IGN); // past the limit a write fails with EFBIG, as on a full disk
    int failed = 0;
    PrefsStore store = PrefsStore::open(dir);
    store.setInt("Coins", 100);
    if (!store.flush()) failed |= 1;

    limitFileSize(0);
    store.addInt("Coins", 5); // owed to the file, added to what it holds once it takes writes again
    store.setString("level3Status", "unlock");
    store.setFloat("music", 0.25f);
    if (capture.countContaining("cannot write save store") != 1) failed |= 2; // once, not per write
    if (store.getInt("Coins") != 105 || store.getString("level3Status") != "unlock") failed |= 4;
    if (store.flush()) failed |= 8;

    limitFileSize(RLIM_INFINITY);
    if (!store.flush()) failed |= 16; // catches up on everything refused

    limitFileSize(0);
    store.addInt("Coins", 5);
    if (capture.countContaining("cannot write save store") != 2) failed |= 32; // a new failure is news
    limitFileSize(RLIM_INFINITY);
    store.setInt("Bike", 2); // the next good write catches up as well
    _exit(failed);
}

} // namespace

TEST(PrefsDurability, AFailingDiskKeepsValuesInMemoryAndCatchesUpLater) {
    TempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) writeThroughAFullDisk(dir.path());
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks, as bits (see writeThroughAFullDisk)";

    PrefsStore store = PrefsStore::open(dir.path());
    EXPECT_EQ(store.getInt("Coins"), 110);
    EXPECT_EQ(store.getString("level3Status"), "unlock");
    EXPECT_EQ(store.getFloat("music", 0.5f), 0.25f);
    EXPECT_EQ(store.getInt("Bike"), 2);
}
