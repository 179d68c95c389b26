#include "cp437.h"
#include "disk.h"
#include "dosfs.h"
#include "dosfs_testing.h"
#include "files_fixture.h"
#include "harness.h"
#include "indexfile.h"
#include "store.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestralo;
using kestralo::test::TempDir;

namespace {

namespace fs = std::filesystem;

TEST(DosNames, PathsOfThisSystem) {
    TempDir dir;
    fs::create_directories(dir.path / "Books" / "sub");
    dir.write("Books/sub/Index.Idx", "x");
    const struct {
        const char* dosname;
        const char* path;
    } cases[] = {
        {"BOOKS\\SUB\\INDEX.IDX", "Books/sub/Index.Idx"},   // case ignored at every level
        {"C:BOOKS\\SUB\\INDEX.IDX", "Books/sub/Index.Idx"}, // the drive names nothing
        {"c:books/sub/index.idx", "Books/sub/Index.Idx"},
        {"BOOKS/SUB\\NEW.IDX", "Books/sub/NEW.IDX"}, // a new file as it is spelled
        {"NEW\\X.IDX", "NEW/X.IDX"},
        {"\\TMP", "/tmp"},
        {"C:\\TMP", "/tmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(hostPath(c.dosname), c.path) << c.dosname;
    FilePtr fp(dosOpen("books\\SUB\\index.IDX", "rb"));
    ASSERT_TRUE(fp);
    EXPECT_EQ(std::fgetc(fp.get()), 'x');
    EXPECT_EQ(dosOpen("BOOKS", "rb"), nullptr); // a directory opens as no file
}

// What the command line asks of a path or a stream of this system.
TEST(HostFiles, ExistenceSizeAndStreamOfBytes) {
    TempDir dir;
    dir.write("five", "12345");
    dir.write("empty", "");
    fs::create_directory(dir.path / "sub");
    fs::create_symlink("nowhere", dir.path / "dangling");
    for (const char* name : {"five", "empty", "sub", "dangling"})
        EXPECT_TRUE(pathExists(name)) << name;
    EXPECT_FALSE(pathExists("nowhere"));

    FilePtr five(std::fopen("five", "rb")), empty(std::fopen("empty", "rb"));
    ASSERT_TRUE(five && empty);
    EXPECT_EQ(regularFileSize(five.get()), 5u);
    EXPECT_EQ(regularFileSize(empty.get()), 0u);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    FilePtr piped(fdopen(ends[0], "rb"));
    close(ends[1]);
    EXPECT_EQ(regularFileSize(piped.get()), std::nullopt);

    const std::string bytes("a\0b", 3);
    FilePtr stream(openBytes(bytes));
    ASSERT_TRUE(stream);
    char got[4];
    EXPECT_EQ(std::fread(got, 1, sizeof got, stream.get()), 3u);
    EXPECT_EQ(std::string(got, 3), bytes);
}

// Writes `bytes` as the whole new contents of the file.
bool replaceWith(const char* dosname, const std::string& bytes) {
    ReplaceFile file;
    return replaceOpen(file, dosname) && replaceWrite(file, bytes.data(), bytes.size()) &&
           replaceCommit(file);
}

size_t filesIn(const fs::path& path) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(path), {}));
}

// The names of the directory, each as its bytes.
std::set<std::string> namesIn(const fs::path& path) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.insert(entry.path().filename());
    return names;
}

// The program spells names in code page 437; the system's names are UTF-8.
TEST(DosNames, AccentedNamesAreUtf8OnTheSystem) {
    TempDir dir;
    fs::create_directory(dir.path / "R\u00e9sum\u00e9");
    dir.write("caf\u00e9.idx", "x");
    const struct {
        const char* dosname;
        const char* path;
    } cases[] = {
        {"CAF\x82.IDX", "caf\u00e9.idx"}, // a to z in any case, the accented letter as it is
        {"caf\x82.idx", "caf\u00e9.idx"},
        {"CAF\x90.IDX", "CAF\u00c9.IDX"}, // another letter: a new file
        {"R\x82SUM\x82\\M\x81LLER.IDX", "R\u00e9sum\u00e9/M\u00fcLLER.IDX"},
    };
    for (const auto& c : cases) EXPECT_EQ(hostPath(c.dosname), c.path) << c.dosname;
    FilePtr fp(dosOpen("CAF\x82.IDX", "rb"));
    ASSERT_TRUE(fp);
    EXPECT_EQ(std::fgetc(fp.get()), 'x');

    // Saved as typed: the name upper-cased for a to z, written in UTF-8.
    char name[36] = "m\x81ller";
    ASSERT_EQ(addExtension(name), 1);
    ASSERT_TRUE(replaceWith(name, "new"));
    EXPECT_EQ(namesIn(dir.path),
              (std::set<std::string>{"M\xc3\xbcLLER.IDX", "R\u00e9sum\u00e9", "caf\u00e9.idx"}));
    ASSERT_TRUE(replaceWith("caf\x82.IDX", "again"));
    EXPECT_EQ(dir.read("caf\u00e9.idx"), "again");
    EXPECT_EQ(filesIn(dir.path), 3u);
}

// Every name listed is spelled in code page 437 and opens its file; a name that the code
// page cannot spell exactly is left out.
TEST(DosNames, DirectoryListSpellsNamesInCodePage437) {
    TempDir dir;
    const std::string thirty = std::string(30, 'n');
    const std::vector<std::string> on_disk = {
        "caf\u00e9.idx",
        "M\u00fcller.IDX",
        "\u00c5ngstr\u00f6m \u00bd.idx",
        thirty + "\u00e9.IDX",       // 35 characters in 36 bytes
        thirty + "\u00e9\u00e9.IDX", // 36 characters
        "caf\xe9.idx",               // not UTF-8
        "\u20acuro.idx",             // no such character in the code page
        "a\u2013b.idx",              // an en dash, which the code page spells as '-'
        "\u263a.idx",                // the glyph of a control byte
        "\u00a0nbsp.idx",            // the code page's last byte, typed as a space
    };
    for (const std::string& name : on_disk) dir.write(name, name);
    const std::vector<std::string> listed = findIndexFiles(35);
    EXPECT_EQ(listed, (std::vector<std::string>{"caf\x82.idx", "M\x81ller.IDX", thirty + "\x82.IDX",
                                                "\x8Fngstr\x94m \xAB.idx"}));
    for (size_t i = 0; i < listed.size(); ++i) {
        FilePtr fp(dosOpen(listed[i].c_str(), "rb"));
        ASSERT_TRUE(fp) << i;
        char bytes[64] = {};
        EXPECT_EQ(cp437ToUtf8(listed[i]),
                  std::string(bytes, std::fread(bytes, 1, sizeof bytes, fp.get())));
    }
}

TEST(ReplaceFile, ReplacesWholeAndFollowsLinks) {
    TempDir dir;
    fs::create_directory(dir.path / "store");
    dir.write("store/REAL.IDX", "old");
    fs::create_symlink("store/REAL.IDX", dir.path / "LINK.IDX");
    {
        ReplaceFile file;
        ASSERT_TRUE(replaceOpen(file, "link.idx"));
        ASSERT_TRUE(replaceWrite(file, "new", 3));
        EXPECT_EQ(dir.read("store/REAL.IDX"), "old"); // untouched until committed
        ASSERT_TRUE(replaceCommit(file));
    }
    EXPECT_TRUE(fs::is_symlink(dir.path / "LINK.IDX"));
    EXPECT_EQ(dir.read("store/REAL.IDX"), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "store"), {}), 1);

    // A link to a link to no file yet: the file at the end is made.
    fs::create_symlink("store/LATER.IDX", dir.path / "DANGLING.IDX");
    fs::create_symlink(dir.path / "DANGLING.IDX", dir.path / "CHAIN.IDX");
    {
        ReplaceFile file;
        ASSERT_TRUE(replaceOpen(file, "chain.idx"));
        ASSERT_TRUE(replaceWrite(file, "later", 5));
        ASSERT_TRUE(replaceCommit(file));
    }
    EXPECT_TRUE(fs::is_symlink(dir.path / "CHAIN.IDX"));
    EXPECT_TRUE(fs::is_symlink(dir.path / "DANGLING.IDX"));
    EXPECT_EQ(dir.read("store/LATER.IDX"), "later");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "store"), {}), 2);
}

TEST(ReplaceFile, AbandonedReplacementLeavesNothing) {
    TempDir dir;
    dir.write("A.IDX", "old");
    {
        ReplaceFile file;
        ASSERT_TRUE(replaceOpen(file, "A.IDX"));
        ASSERT_TRUE(replaceWrite(file, "partial", 7));
    }
    EXPECT_EQ(dir.read("A.IDX"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 1);
    fs::create_directory(dir.path / "D.IDX");
    ReplaceFile file;
    EXPECT_FALSE(replaceOpen(file, "D.IDX"));
    EXPECT_FALSE(replaceOpen(file, "NODIR\\A.IDX"));
}

TEST(ReplaceFile, HardLinkedFileGetsTheContentsUnderEveryName) {
    TempDir dir;
    fs::create_directory(dir.path / "other");
    dir.write("A.IDX", "old");
    fs::create_hard_link(dir.path / "A.IDX", dir.path / "other" / "B.IDX");
    ASSERT_TRUE(replaceWith("A.IDX", "new contents"));
    EXPECT_EQ(dir.read("A.IDX"), "new contents");
    EXPECT_EQ(dir.read("other/B.IDX"), "new contents");
    EXPECT_EQ(fs::hard_link_count(dir.path / "A.IDX"), 2u);
    EXPECT_EQ(filesIn(dir.path), 2u);
}

// A file rewritten in place has its old bytes back, under every name, after a
// failure at any step; the write fails after whole chunks reached the file.
TEST(ReplaceFile, RewriteInPlaceFailingAtAnyStepPutsTheOldBytesBack) {
    TempDir dir;
    std::vector<std::string> items;
    for (int i = 0; i < 2500; ++i) items.push_back("entry " + std::to_string(i) + "|" + "1");
    const std::string old = test::indexBytes("old|", {"old|1", "older|2"});
    EntryList list;
    test::buildList(list, items);
    const Entry* first = list.first;
    const struct {
        FileStep step;
        int nth;
        const char* what;
    } faults[] = {{step_write, 2000, "write after two chunks"},
                  {step_flush, 1, "flush"},
                  {step_rename, 1, "putting in place"}};
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        fs::remove(dir.path / "LINKED.IDX");
        dir.write("BOOK.IDX", old);
        fs::create_hard_link(dir.path / "BOOK.IDX", dir.path / "LINKED.IDX");
        failFileStep(f.step, f.nth);
        EXPECT_EQ(writeIndex("BOOK.IDX", first, first), write_failed);
        clearFileFaults();
        EXPECT_EQ(dir.read("BOOK.IDX"), old);
        EXPECT_EQ(dir.read("LINKED.IDX"), old);
    }
    ASSERT_EQ(writeIndex("BOOK.IDX", first, first), write_done);
    EXPECT_EQ(dir.read("LINKED.IDX"), test::indexBytes(items[0], items));
    EXPECT_EQ(filesIn(dir.path), 2u);
    freeList(list);
}

TEST(ReplaceFile, RootKeepsTheOwnerGroupAndModeOfTheFile) {
    if (geteuid() != 0) GTEST_SKIP() << "changing a file's owner takes root";
    TempDir dir;
    const struct {
        uid_t owner;
        gid_t group;
        mode_t mode;
        const char* what;
    } cases[] = {{4321, 4321, 0600, "a user's own file"},
                 {4321, 5678, 02664, "a group-shared file, set-group-id"},
                 {0, 5678, 0640, "root's file of another group"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("BOOK.IDX", "old");
        ASSERT_EQ(chown("BOOK.IDX", c.owner, c.group), 0);
        ASSERT_EQ(chmod("BOOK.IDX", c.mode), 0);
        ASSERT_TRUE(replaceWith("book.idx", "new"));
        struct stat st;
        ASSERT_EQ(stat("BOOK.IDX", &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(dir.read("BOOK.IDX"), "new");
        EXPECT_EQ(filesIn(dir.path), 1u);
    }
}

// A user who is no root: 4321, in the groups 4321 and 5678.
constexpr uid_t user = 4321;
constexpr gid_t user_group = 4321, shared_group = 5678;

// Runs `work` in a child process as that user; true when it ran and returned true.
template <typename Work> bool asUser(Work work) {
    pid_t pid = fork();
    if (pid == 0) {
        const gid_t groups[] = {user_group, shared_group};
        bool ok =
            setgroups(2, groups) == 0 && setgid(user_group) == 0 && setuid(user) == 0 && work();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ReplaceFile, UserSavesKeepingWhatTheSystemAllows) {
    if (geteuid() != 0) GTEST_SKIP() << "setting up another user's files takes root";
    const struct {
        const char* what;
        mode_t directory_mode; // the directory is root's
        bool existing;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool saved;
    } cases[] = {
        {"own file of a shared group", 0777, true, user, shared_group, 0660, true},
        {"another user's file, writable by the group", 0777, true, 9999, shared_group, 0664, true},
        {"own file in a directory that takes no file", 0555, true, user, user_group, 0666, true},
        {"new file in a directory that takes no file", 0555, false, 0, 0, 0, false},
        {"read-only file", 0777, true, user, user_group, 0444, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir.path / "d");
        if (c.existing) {
            dir.write("d/BOOK.IDX", "old bytes");
            ASSERT_EQ(chown("d/BOOK.IDX", c.owner, c.group), 0);
            ASSERT_EQ(chmod("d/BOOK.IDX", c.mode), 0);
        }
        ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
        ASSERT_EQ(chmod("d", c.directory_mode), 0);
        EXPECT_EQ(asUser([] { return replaceWith("d\\book.idx", "the new contents"); }), c.saved);
        EXPECT_EQ(filesIn(dir.path / "d"), c.existing ? 1u : 0u);
        if (!c.existing) continue;
        EXPECT_EQ(dir.read("d/BOOK.IDX"), c.saved ? "the new contents" : "old bytes");
        struct stat st;
        ASSERT_EQ(stat("d/BOOK.IDX", &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
}

bool unnamedTempsIn(const fs::path& path) {
    int fd = open(path.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// A save whose program is killed half-way leaves the old file whole; a temporary file
// it had to name is removed by the next save in that directory, and no other.
TEST(ReplaceFile, SaveKilledHalfWayLeavesTheOldFileAndNothingThatStays) {
    TempDir dir;
    const std::string old = test::indexBytes("old|", {"old|1"});
    const std::string entry = test::record("an entry of a large index", "1, 2, 3");
    struct UnnamedAgain {
        ~UnnamedAgain() { useUnnamedTemps(true); }
    } unnamed_again;
    for (bool unnamed : {false, true}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        if (unnamed && !unnamedTempsIn(dir.path))
            GTEST_SKIP() << "the file system of " << dir.path << " makes no unnamed files";
        for (const auto& e : fs::directory_iterator(dir.path)) fs::remove(e.path());
        dir.write("BIG.IDX", old);
        useUnnamedTemps(unnamed);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t saver = fork();
        if (saver == 0) {
            ReplaceFile file;
            bool ok = replaceOpen(file, "BIG.IDX") && replaceWrite(file, "ELORVAN", 8);
            for (int i = 0; ok && i < 100000; ++i) ok = replaceWrite(file, entry.data(), 66);
            char c = ok ? 'y' : 'n';
            if (write(ready[1], &c, 1) != 1) _exit(1);
            for (;;) pause(); // killed here, half-way through the save
        }
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        EXPECT_EQ(c, 'y');
        kill(saver, SIGKILL);
        int status = 0;
        waitpid(saver, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(dir.read("BIG.IDX"), old);
        EXPECT_EQ(filesIn(dir.path), unnamed ? 1u : 2u);

        // Left by a program that still runs, or by one on another host: they stay.
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        const std::string alive = std::string(".kestralo-") + host + "-1-1.tmp";
        const std::string elsewhere = ".kestralo-elsewhere-" + std::to_string(saver) + "-1.tmp";
        dir.write(alive, "");
        dir.write(elsewhere, "");
        ASSERT_TRUE(replaceWith("BIG.IDX", "new"));
        EXPECT_EQ(dir.read("BIG.IDX"), "new");
        EXPECT_EQ(filesIn(dir.path), 3u);
        EXPECT_TRUE(fs::exists(dir.path / alive));
        EXPECT_TRUE(fs::exists(dir.path / elsewhere));
    }
}

} // namespace
