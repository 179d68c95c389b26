// What replacing a file must not do to others: follow a link another user planted in a
// shared directory, drop the old file's attributes or widen its mode, remove another
// user's files, lose a change made since the file was read, or let two replacements of
// one file run at once.
#include "dosfs.h"
#include "dosfs_testing.h"
#include "file_bytes.h"
#include "file_lock.h"
#include "harness.h"
#include "links.h"
#include "process_run.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kestralo;
using namespace kestralo::test;

namespace {

namespace fs = std::filesystem;

constexpr uid_t nobody = 65534;

// Writes `bytes` as the whole new contents of the file; the reason when it failed.
ReplaceFailure replaceWith(const std::string& path, const std::string& bytes,
                           const ReplaceExpectation& expect = {}) {
    ReplaceFile file;
    if (replaceOpenPath(file, path, expect) && replaceWrite(file, bytes.data(), bytes.size()))
        replaceCommit(file);
    return file.failure;
}

ino_t inodeOf(const fs::path& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The output of a shell command, which must succeed.
std::string command(const std::string& line) {
    const Finished done = runShell(line);
    EXPECT_TRUE(done.exited && done.status == 0) << line << ": " << done.err;
    return done.out;
}

TEST(ReplaceGuards, LinksInStickySharedDirectoriesFollowTheKernelsRule) {
    if (!canActAsNobody()) GTEST_SKIP() << "planting another user's link takes root and setpriv";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    const struct {
        const char* what;
        mode_t directory_mode;
        uid_t directory_owner;
        bool link_by_nobody; // else root's, the saver's own
        bool followed;
    } cases[] = {
        {"another user's link in a sticky shared directory", 01777, 0, true, false},
        {"the saver's own link there", 01777, 0, false, true},
        {"a link of the directory's owner", 01777, nobody, true, true},
        {"another user's link in a shared directory that is not sticky", 0777, 0, true, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path shared = dir.path / ("shared" + std::to_string(++round));
        fs::create_directory(shared);
        ASSERT_EQ(chmod(shared.c_str(), c.directory_mode), 0);
        ASSERT_EQ(chown(shared.c_str(), c.directory_owner, c.directory_owner), 0);
        dir.write("VICTIM.IDX", "precious");
        const fs::path link = shared / "BOOK.IDX";
        const std::vector<std::string> make_link = {
            "/bin/ln", "-s", (dir.path / "VICTIM.IDX").string(), link.string()};
        Running maker = start(c.link_by_nobody ? asNobody(make_link) : make_link);
        const Finished made = finish(maker);
        ASSERT_TRUE(made.exited && made.status == 0) << made.err;

        const LinkFacts facts = inspectLink(link.string());
        EXPECT_TRUE(facts.is_link);
        EXPECT_EQ(facts.target, (dir.path / "VICTIM.IDX").string());
        EXPECT_EQ(facts.refused_link.empty(), c.followed);
        // Through a directory component the same rule holds.
        fs::create_directory(dir.path / "real");
        fs::create_directory_symlink(dir.path / "real", shared / "dirlink");
        ASSERT_EQ(lchown((shared / "dirlink").c_str(), c.link_by_nobody ? nobody : 0, 0), 0);
        EXPECT_EQ(inspectLink((shared / "dirlink" / "NEW.IDX").string()).refused_link.empty(),
                  c.followed);

        EXPECT_EQ(replaceWith(link.string(), "overwritten"),
                  c.followed ? replace_ok : replace_foreign_link);
        EXPECT_EQ(dir.read("VICTIM.IDX"), c.followed ? "overwritten" : "precious");
        EXPECT_TRUE(fs::is_symlink(link));
        fs::remove_all(dir.path / "real");
    }
}

// The extended attributes of a file as getfattr dumps them, ACLs included, and its ACL.
std::string attributesOf(const std::string& name) {
    return command("getfattr --absolute-names -d -m - " + name + " | sort; getfacl -p " + name);
}

TEST(ReplaceGuards, NewFileCarriesTheAttributesAndExactModeOfTheOld) {
    if (runShell("command -v setfacl && command -v setfattr").status != 0)
        GTEST_SKIP() << "setfacl and setfattr are missing (tools/install-deps installs them)";
    TempDir dir;
    dir.write("BOOK.IDX", "old");
    ASSERT_EQ(chmod("BOOK.IDX", 0640), 0);
    command("setfacl -m u:nobody:rw BOOK.IDX && setfattr -n user.note -v x BOOK.IDX");
    const std::string before = attributesOf("BOOK.IDX");
    ASSERT_NE(before.find("user:nobody:rw-"), std::string::npos) << before;
    ASSERT_NE(before.find("group::r--"), std::string::npos) << before;
    ASSERT_NE(before.find("user.note=\"x\""), std::string::npos) << before;
    const ino_t old_inode = inodeOf("BOOK.IDX");
    struct stat st;
    ASSERT_EQ(stat("BOOK.IDX", &st), 0);
    const mode_t old_mode = st.st_mode & 07777;
    EXPECT_EQ(old_mode, 0660u); // the group bits show the ACL's mask

    // A default ACL of the directory, which a new file takes unless told otherwise.
    command("setfacl -d -m u:nobody:r . && touch OTHER.IDX");
    ASSERT_EQ(replaceWith("BOOK.IDX", "new"), replace_ok);
    EXPECT_EQ(dir.read("BOOK.IDX"), "new");
    EXPECT_NE(inodeOf("BOOK.IDX"), old_inode); // a new file, not a rewrite in place
    EXPECT_EQ(attributesOf("BOOK.IDX"), before);
    ASSERT_EQ(stat("BOOK.IDX", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, old_mode);

    // A file without attributes gets none of the directory's default ACL.
    command("touch PLAIN.IDX && setfacl -b PLAIN.IDX && chmod 0644 PLAIN.IDX");
    const std::string plain_before = attributesOf("PLAIN.IDX");
    ASSERT_EQ(replaceWith("PLAIN.IDX", "new"), replace_ok);
    EXPECT_EQ(attributesOf("PLAIN.IDX"), plain_before);
}

TEST(ReplaceGuards, AttributeTheSaverCannotGiveKeepsTheFileInPlace) {
    if (!canActAsNobody()) GTEST_SKIP() << "another user's save takes root and setpriv";
    if (runShell("command -v setfattr").status != 0)
        GTEST_SKIP() << "setfattr is missing (tools/install-deps installs it)";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
    dir.write("BOOK.IDX", "old");
    ASSERT_EQ(chown("BOOK.IDX", nobody, nobody), 0);
    // Only root may set an attribute of the security namespace; anyone may read it.
    if (runShell("setfattr -n security.kestralo -v label BOOK.IDX").status != 0)
        GTEST_SKIP() << "the file system takes no security attributes";
    const ino_t old_inode = inodeOf("BOOK.IDX");
    const std::string before = attributesOf("BOOK.IDX");
    // The save as that user, through the file layer in a child of this process.
    pid_t child = fork();
    if (child == 0) {
        if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
        _exit(replaceWith("BOOK.IDX", "new") == replace_ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(dir.read("BOOK.IDX"), "new");
    EXPECT_EQ(inodeOf("BOOK.IDX"), old_inode); // rewritten in place
    EXPECT_EQ(attributesOf("BOOK.IDX"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 1);
}

TEST(ReplaceGuards, StaleTemporaryFilesOfOtherUsersStay) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's file takes root to make";
    TempDir dir;
    useUnnamedTemps(false); // a named temporary file of this save too
    struct UnnamedAgain {
        ~UnnamedAgain() { useUnnamedTemps(true); }
    } unnamed_again;
    // A program that has ended: its process id names no process now.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const std::string prefix = std::string(".kestralo-") + host + "-" + std::to_string(ended);
    const std::string own = prefix + "-1.tmp", others = prefix + "-2.tmp";
    dir.write(own, "");
    dir.write(others, "another user's");
    ASSERT_EQ(chown(others.c_str(), nobody, nobody), 0);
    dir.write("BOOK.IDX", "old");
    ASSERT_EQ(replaceWith("BOOK.IDX", "new"), replace_ok);
    EXPECT_FALSE(fs::exists(dir.path / own));
    EXPECT_EQ(dir.read(others), "another user's");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 2);
}

TEST(ReplaceGuards, ChangeSinceTheFileWasReadIsNotLost) {
    TempDir dir;
    dir.write("BOOK.IDX", "as read");
    FileStamp read;
    ASSERT_TRUE(stampPath("BOOK.IDX", read));
    const ReplaceExpectation as_read{ReplaceExpectation::same_file, read};

    // Changed before the replacement starts, or while it is written (by a new file put in
    // its place, or in place): refused, the change kept.
    dir.write("BOOK.IDX", "someone else's change");
    EXPECT_EQ(replaceWith("BOOK.IDX", "mine", as_read), replace_changed);
    EXPECT_EQ(dir.read("BOOK.IDX"), "someone else's change");
    dir.write("BOOK.IDX", "as read");
    ASSERT_TRUE(stampPath("BOOK.IDX", read));
    const ReplaceExpectation again{ReplaceExpectation::same_file, read};
    {
        ReplaceFile file;
        ASSERT_TRUE(replaceOpenPath(file, "BOOK.IDX", again));
        ASSERT_TRUE(replaceWrite(file, "mine", 4));
        dir.write("NEWER", "a newer file");
        fs::rename(dir.path / "NEWER", dir.path / "BOOK.IDX");
        EXPECT_FALSE(replaceCommit(file));
        EXPECT_EQ(file.failure, replace_changed);
    }
    EXPECT_EQ(dir.read("BOOK.IDX"), "a newer file");

    // A new file: one that appears meanwhile stays, named or unnamed temporary file.
    struct UnnamedAgain {
        ~UnnamedAgain() { useUnnamedTemps(true); }
    } unnamed_again;
    for (bool unnamed : {true, false}) {
        useUnnamedTemps(unnamed);
        fs::remove(dir.path / "NEW.IDX");
        ReplaceFile file;
        ASSERT_TRUE(replaceOpenPath(file, "NEW.IDX", {ReplaceExpectation::no_file, {}}));
        ASSERT_TRUE(replaceWrite(file, "mine", 4));
        dir.write("NEW.IDX", "theirs");
        EXPECT_FALSE(replaceCommit(file));
        EXPECT_EQ(file.failure, replace_changed);
        EXPECT_EQ(dir.read("NEW.IDX"), "theirs");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 2);
}

// Whether another process could take the lock of the file now.
bool lockedElsewhere(const char* name) {
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(name, O_RDONLY);
        _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ReplaceGuards, LockFollowsTheFileThatReplacedTheLockedOne) {
    TempDir dir;
    FileLock none;
    EXPECT_FALSE(lockFile(none, "MISSING.IDX")); // nothing to lock
    dir.write("BOOK.IDX", "first");
    FileLock lock;
    ASSERT_TRUE(lockFile(lock, "BOOK.IDX"));
    EXPECT_TRUE(lockedElsewhere("BOOK.IDX"));

    // A waiter gets the lock once the holder has replaced the file and let go: of the new
    // file, which the name leads to now.
    const pid_t waiter = fork();
    if (waiter == 0) {
        close(lock.fd); // the holder's, which the fork handed down
        FileLock theirs;
        const bool locked = lockFile(theirs, "BOOK.IDX");
        struct stat held, named;
        const bool same = locked && fstat(theirs.fd, &held) == 0 && stat("BOOK.IDX", &named) == 0 &&
                          held.st_ino == named.st_ino;
        _exit(same && readFile("BOOK.IDX") == "second" ? 0 : 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the waiter waits
    ASSERT_EQ(replaceWith("BOOK.IDX", "second"), replace_ok);
    unlockFile(lock);
    int status = 0;
    waitpid(waiter, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(lockedElsewhere("BOOK.IDX"));
}

} // namespace
