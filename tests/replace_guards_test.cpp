// What replacing a file must not do to others: follow a link another user planted in a
// shared directory, drop the old file's attributes or widen its mode, or remove another
// user's files.
#include "dosfs.h"
#include "dosfs_testing.h"
#include "file_bytes.h"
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
ReplaceFailure replaceWith(const std::string& path, const std::string& bytes) {
    ReplaceFile file;
    if (replaceOpenPath(file, path) && replaceWrite(file, bytes.data(), bytes.size()))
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

} // namespace
