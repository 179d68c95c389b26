// A rewrite in place ended half-way: by SIGKILL it leaves the saved copy to put back, and
// the ending signals wait until the file is whole again.
#include "dosfs.h"
#include "file_bytes.h"
#include "files_fixture.h"
#include "harness.h"
#include "saved_copy.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kestralo;
using namespace kestralo::test;

namespace {

namespace fs = std::filesystem;

// The old and the new contents of a file rewritten in place, of many chunks each, the old
// one longer: a rewrite stopped before its end leaves a file that is neither.
struct Contents {
    std::string old_bytes = header(test::record("an old entry", "9"), 150000);
    std::string new_bytes = header(test::record("an entry of a large index", "1, 2, 3"), 100000);
    static std::string header(const std::string& record, int count) {
        std::string bytes = std::string("ELORVAN\0", 8) + record;
        for (int i = 0; i < count; ++i) bytes += record;
        return bytes;
    }
};

// A file with a second name, so that a save rewrites it in place.
void linkedFile(const TempDir& dir, const std::string& bytes) {
    fs::create_directories(dir.path / "other");
    dir.write("BIG.IDX", bytes);
    fs::remove(dir.path / "other" / "LINKED.IDX");
    fs::create_hard_link(dir.path / "BIG.IDX", dir.path / "other" / "LINKED.IDX");
}

// A child process that runs `work` (as `user`, when not root's) and tells the test when it
// got half-way; its end is up to the test.
struct Child {
    pid_t pid = -1;
    bool half_way = false;
};

template <typename Work> Child startChild(Work work, uid_t user = 0) {
    int ready[2];
    if (pipe(ready) != 0) return {};
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        close(ready[0]);
        const gid_t groups[] = {user};
        if (user != 0 && (setgroups(1, groups) != 0 || setgid(user) != 0 || setuid(user) != 0))
            _exit(120);
        auto tell = [&](bool ok) {
            const char c = ok ? 'y' : 'n';
            if (write(ready[1], &c, 1) != 1) _exit(121);
        };
        _exit(work(tell) ? 0 : 1);
    }
    close(ready[1]);
    char c = 0;
    child.half_way = read(ready[0], &c, 1) == 1 && c == 'y';
    close(ready[0]);
    return child;
}

int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Opens the file for replacing, which must go in place, and writes the new contents but
// for the last chunk; false when any of it failed.
bool writeMostInPlace(ReplaceFile& file, const char* name, const Contents& contents) {
    return replaceOpen(file, name) && file.in_place &&
           replaceWrite(file, contents.new_bytes.data(), contents.new_bytes.size());
}

TEST(SavedCopy, KilledRewriteLeavesTheOldContentsToPutBack) {
    TempDir dir;
    const Contents contents;
    linkedFile(dir, contents.old_bytes);
    fs::create_symlink("BIG.IDX", dir.path / "SHORTCUT.IDX");
    EXPECT_EQ(savedCopyOf("BIG.IDX"), std::nullopt);

    Child saver = startChild([&](auto tell) {
        ReplaceFile file;
        tell(writeMostInPlace(file, "BIG.IDX", contents));
        for (;;) pause(); // killed here, half-way through the rewrite
        return false;
    });
    ASSERT_TRUE(saver.half_way);
    kill(saver.pid, SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(waitFor(saver.pid)));
    const std::string mixed = dir.read("BIG.IDX");
    EXPECT_NE(mixed, contents.old_bytes);
    EXPECT_NE(mixed, contents.new_bytes);

    const std::string beside = (dir.path / ".kestralo-saved-BIG.IDX").string();
    EXPECT_EQ(savedCopyOf("BIG.IDX"), beside);
    EXPECT_EQ(savedCopyOf("SHORTCUT.IDX"), beside); // the link leads to the same file
    EXPECT_EQ(readFile(beside), contents.old_bytes);
    ASSERT_TRUE(restoreSavedCopy("BIG.IDX"));
    EXPECT_EQ(dir.read("BIG.IDX"), contents.old_bytes);
    EXPECT_EQ(dir.read("other/LINKED.IDX"), contents.old_bytes); // in place: every name
    EXPECT_EQ(savedCopyOf("BIG.IDX"), std::nullopt);
    EXPECT_FALSE(restoreSavedCopy("BIG.IDX"));

    // Killed once more, and the copy this time let go: the file stays as it is.
    saver = startChild([&](auto tell) {
        ReplaceFile file;
        tell(writeMostInPlace(file, "BIG.IDX", contents));
        for (;;) pause();
        return false;
    });
    ASSERT_TRUE(saver.half_way);
    kill(saver.pid, SIGKILL);
    waitFor(saver.pid);
    ASSERT_TRUE(discardSavedCopy("SHORTCUT.IDX"));
    EXPECT_EQ(savedCopyOf("BIG.IDX"), std::nullopt);
    EXPECT_EQ(dir.read("BIG.IDX"), mixed);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 3);
}

TEST(SavedCopy, CopyThatAnotherUserPlantedInAStickySharedDirectoryIsNotTaken) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's file takes root to make";
    constexpr uid_t nobody = 65534;
    TempDir dir;
    fs::create_directory(dir.path / "shared");
    ASSERT_EQ(chmod("shared", 01777), 0);
    dir.write("shared/BOOK.IDX", "mine");
    dir.write("shared/.kestralo-saved-BOOK.IDX", "planted");
    ASSERT_EQ(chown("shared/.kestralo-saved-BOOK.IDX", nobody, nobody), 0);
    EXPECT_EQ(savedCopyOf("shared/BOOK.IDX"), std::nullopt);
    EXPECT_FALSE(restoreSavedCopy("shared/BOOK.IDX"));
    EXPECT_EQ(dir.read("shared/BOOK.IDX"), "mine");
    // The file's owner's copy, or any in a directory that is not shared, is taken.
    ASSERT_EQ(chown("shared/BOOK.IDX", nobody, nobody), 0);
    EXPECT_TRUE(savedCopyOf("shared/BOOK.IDX"));
    ASSERT_EQ(chown("shared/BOOK.IDX", 0, 0), 0);
    ASSERT_EQ(chmod("shared", 0777), 0);
    EXPECT_TRUE(savedCopyOf("shared/BOOK.IDX"));
}

// Sets an environment variable for the test's life.
struct Environment {
    std::string name;
    Environment(const std::string& variable, const std::string& value) : name(variable) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~Environment() { unsetenv(name.c_str()); }
};

TEST(SavedCopy, WhereTheDirectoryTakesNoFileTheCopyGoesToTheStateDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "setting up another user's files takes root";
    constexpr uid_t user = 4321;
    TempDir dir;
    const Contents contents;
    fs::create_directory(dir.path / "books");
    fs::create_directory(dir.path / "state");
    dir.write("books/BOOK.IDX", contents.old_bytes);
    ASSERT_EQ(chown("books/BOOK.IDX", user, user), 0);
    ASSERT_EQ(chown("state", user, user), 0);
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod("books", 0555), 0); // the user's file, root's directory
    const Environment state("XDG_STATE_HOME", (dir.path / "state").string());

    Child saver = startChild(
        [&](auto tell) {
            ReplaceFile file;
            tell(writeMostInPlace(file, "books/BOOK.IDX", contents));
            for (;;) pause();
            return false;
        },
        user);
    ASSERT_TRUE(saver.half_way);
    kill(saver.pid, SIGKILL);
    waitFor(saver.pid);

    std::string encoded;
    for (char c : (dir.path / "books" / "BOOK.IDX").string())
        encoded += c == '/' ? "%2F" : std::string(1, c);
    const fs::path copy = dir.path / "state" / "kestralo" / encoded;
    EXPECT_EQ(savedCopyOf("books/BOOK.IDX"), copy.string());
    EXPECT_EQ(readFile(copy), contents.old_bytes);
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(restoreSavedCopy("books/BOOK.IDX"));
    EXPECT_EQ(dir.read("books/BOOK.IDX"), contents.old_bytes);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "books"), {}), 1);
}

// What the program does with an ending signal: the default action, or a handler like the
// terminal's, which ends the program with 128 and the signal's number.
extern "C" void endLikeTheTerminal(int sig) {
    _exit(128 + sig);
}

TEST(SavedCopy, EndingSignalWaitsUntilTheRewriteIsDoneOrUndone) {
    TempDir dir;
    const Contents contents;
    const struct {
        int signal;
        bool handler;
        bool commit; // else the rewrite is given up
        const char* what;
    } cases[] = {
        {SIGTERM, false, true, "SIGTERM, default action, then commit"},
        {SIGHUP, true, true, "SIGHUP, the terminal's handler, then commit"},
        {SIGINT, false, false, "SIGINT, default action, then given up"},
        {SIGTERM, true, false, "SIGTERM, the terminal's handler, then given up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        linkedFile(dir, contents.old_bytes);
        Child saver = startChild([&](auto tell) {
            if (c.handler) {
                struct sigaction action {};
                action.sa_handler = endLikeTheTerminal;
                sigaction(c.signal, &action, nullptr);
            }
            bool done = false;
            {
                ReplaceFile file;
                tell(writeMostInPlace(file, "BIG.IDX", contents));
                // The signal is on its way: it waits, pending, for the rewrite.
                sigset_t pending;
                for (int tries = 0; tries < 1000; ++tries) {
                    if (sigpending(&pending) == 0 && sigismember(&pending, c.signal)) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                done = !c.commit || replaceCommit(file);
            }
            return done; // reached only if the signal never came
        });
        ASSERT_TRUE(saver.half_way);
        kill(saver.pid, c.signal);
        const int status = waitFor(saver.pid);
        if (c.handler) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), c.signal);
        }
        const std::string& expected = c.commit ? contents.new_bytes : contents.old_bytes;
        EXPECT_TRUE(dir.read("BIG.IDX") == expected);
        EXPECT_TRUE(dir.read("other/LINKED.IDX") == expected);
        EXPECT_EQ(savedCopyOf("BIG.IDX"), std::nullopt);
    }
}

} // namespace
