// The subcommands as the built program, in processes of their own: two imports into one
// index at once, a change made by someone else while an import runs, signals and the file
// size limit while an output is rewritten in place, an output that is an input, and check
// of a file whose rewrite did not finish.
#include "file_bytes.h"
#include "files_fixture.h"
#include "harness.h"
#include "indexfile.h"
#include "process_run.h"
#include "saved_copy.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestralo;
using namespace kestralo::test;

namespace {

namespace fs = std::filesystem;

// An index of `count` entries "entry N" (N of six digits) on page 1.
std::string numberedIndex(int count) {
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) {
        // The zeros in front make the order of the texts the order of the numbers: "entry 000002"
        // stands before "entry 000010", which without them would come first.
        char item[32];
        std::snprintf(item, sizeof item, "entry %06d|1", i);
        items.push_back(item);
    }
    return indexBytes("", items);
}

// The items of an index file.
std::vector<std::string> itemsOf(const std::string& bytes) {
    std::vector<std::string> items;
    // The condition asks for a whole record, so a piece cut short at the end gives no item. The
    // item is read from the start of the record up to its first zero byte.
    for (size_t at = header_bytes; at + record_bytes <= bytes.size(); at += record_bytes)
        items.push_back(bytes.c_str() + at);
    return items;
}

bool holds(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Either import may lose the race, but it has to say so: status 0 means its entry is in the file,
// status 1 means the refusal was printed and its entry is absent. The outcome that fails is a
// reported success whose entry the other import overwrote.
TEST(ProgramFiles, ConcurrentMergesIntoOneIndexLoseNone) {
    TempDir dir;
    const std::string base = numberedIndex(20000);
    dir.write("a.csv", "alpha,1\n");
    dir.write("b.csv", "beta,2\n");
    const std::string changed = "OUT.IDX: changed by someone else since it was read; not written\n";
    int both_done = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Both names go before a round, since create_hard_link throws when LINKED.IDX is still
        // there from an earlier one. Removing a name that does not exist is no error.
        fs::remove(dir.path / "OUT.IDX");
        fs::remove(dir.path / "LINKED.IDX");
        dir.write("OUT.IDX", base);
        // Odd rounds give the index a second name, which makes the import rewrite it in place;
        // even rounds leave it with one name, so both ways of writing are raced.
        if (round % 2) fs::create_hard_link(dir.path / "OUT.IDX", dir.path / "LINKED.IDX");
        Running a = start({program_path, "import", "--merge", "-o", "OUT.IDX", "a.csv"});
        Running b = start({program_path, "import", "--merge", "-o", "OUT.IDX", "b.csv"});
        const Finished done_a = finish(a), done_b = finish(b);
        const std::vector<std::string> items = itemsOf(dir.read("OUT.IDX"));
        for (const auto& [done, item] : {std::pair{&done_a, "alpha"}, std::pair{&done_b, "beta"}}) {
            // The status is an exit status only when the process exited by itself; after a signal
            // it is the signal's number, so nothing below would mean anything.
            ASSERT_TRUE(done->exited);
            if (done->status == 0) {
                EXPECT_TRUE(holds(items, item)) << item << " reported merged but lost";
            } else {
                EXPECT_EQ(done->status, 1);
                EXPECT_EQ(done->err, changed);
                EXPECT_FALSE(holds(items, item));
            }
        }
        // A round in which one import refuses is correct, so the checks in the loop would also
        // pass a program that refuses whenever two run together. The count demands at least one
        // round of the 24 in which both merged.
        both_done += done_a.status == 0 && done_b.status == 0;
        // Counting as well as searching catches base entries lost or doubled: two successes must
        // give exactly 20002 items, one success 20001.
        EXPECT_EQ(items.size(), 20000u + (done_a.status == 0) + (done_b.status == 0));
    }
    EXPECT_GT(both_done, 0); // the lock lets them take turns

    // Two imports making one new index: one makes it, the other finds it made.
    for (int round = 0; round < 8; ++round) {
        // There is no --merge here, so an existing output is a reason to refuse. The file must be
        // gone at the start of the round, and at its end holds the single item of the import that
        // won.
        fs::remove(dir.path / "NEW.IDX");
        Running a = start({program_path, "import", "-o", "NEW.IDX", "a.csv"});
        Running b = start({program_path, "import", "-o", "NEW.IDX", "b.csv"});
        const Finished done_a = finish(a), done_b = finish(b);
        EXPECT_EQ((done_a.status == 0) + (done_b.status == 0), 1) << done_a.err << done_b.err;
        EXPECT_EQ(itemsOf(dir.read("NEW.IDX")).size(), 1u);
    }
}

TEST(ProgramFiles, ImportRefusesToReplaceAnIndexChangedSinceItWasRead) {
    TempDir dir;
    const std::string theirs = indexBytes("", {"theirs|1"});
    for (bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "changed in place" : "replaced by a new file");
        for (const char* name : {"OUT.IDX", "LINKED.IDX", "in.csv"}) fs::remove(dir.path / name);
        dir.write("OUT.IDX", indexBytes("", {"mine|1"}));
        if (in_place) fs::create_hard_link(dir.path / "OUT.IDX", dir.path / "LINKED.IDX");
        // The fifo fixes the timing without sleeping: opening it for writing blocks until the
        // import opens it for reading, and the import then waits for data. The change to OUT.IDX
        // therefore falls after its read and before its write.
        ASSERT_EQ(mkfifo("in.csv", 0600), 0);
        Running import = start({program_path, "import", "--merge", "-o", "OUT.IDX", "in.csv"});
        // The import opens its input once it has read the index.
        const int input = open("in.csv", O_WRONLY);
        ASSERT_GE(input, 0);
        if (in_place) {
            dir.write("OUT.IDX", theirs);
        } else {
            dir.write("THEIRS", theirs);
            // The rename puts a different file under the name in one step, while the other branch
            // changes the contents of a file that has two names. The import must notice both.
            fs::rename(dir.path / "THEIRS", dir.path / "OUT.IDX");
        }
        ASSERT_EQ(write(input, "Fig,6\n", 6), 6);
        // Closing the last writer gives the import its end of input; until then it would keep
        // waiting for more lines and finish() would not return.
        close(input);
        const Finished done = finish(import);
        EXPECT_TRUE(done.exited && done.status == 1);
        EXPECT_EQ(done.err, "OUT.IDX: changed by someone else since it was read; not written\n");
        EXPECT_EQ(dir.read("OUT.IDX"), theirs);
    }
}

// A merge into an index of 100,000 entries that has a second name, so that it is rewritten
// in place, with 100,000 entries more.
struct BigMerge {
    // Declared first, so that the directory exists before the constructor writes into it and is
    // destroyed after the other members.
    TempDir dir;
    std::string old_bytes = numberedIndex(100000);
    std::string merged; // the index as the merge makes it
    // The expected bytes come from the same merge run on a file with a single name. OUT.IDX is
    // then made afresh from the old bytes and linked, so a test can compare a rewrite in place
    // byte for byte with an undisturbed merge.
    BigMerge() {
        std::string csv;
        for (int i = 0; i < 100000; ++i) csv += "added " + std::to_string(i) + ",2\n";
        dir.write("in.csv", csv);
        dir.write("REFERENCE.IDX", old_bytes);
        const Finished done = runKestralo({"import", "--merge", "-o", "REFERENCE.IDX", "in.csv"});
        EXPECT_EQ(done.status, 0) << done.err;
        merged = dir.read("REFERENCE.IDX");
        fs::remove(dir.path / "REFERENCE.IDX");
        dir.write("OUT.IDX", old_bytes);
        fs::create_hard_link(dir.path / "OUT.IDX", dir.path / "LINKED.IDX");
    }
    std::vector<std::string> merge() const {
        return {program_path, "import", "--merge", "-o", "OUT.IDX", "in.csv"};
    }
    // The index under both names.
    bool is(const std::string& bytes) const {
        // Reading both names shows that the link survived: had OUT.IDX been replaced by a new
        // file, LINKED.IDX would still hold the old bytes and a comparison with the merged ones
        // would fail.
        return dir.read("OUT.IDX") == bytes && dir.read("LINKED.IDX") == bytes;
    }
};

TEST(ProgramFiles, FileSizeLimitDuringARewriteInPlaceLeavesTheOldIndex) {
    BigMerge big;
    // The limit, taken as 8000 blocks of 1024 bytes, is 8,192,000 bytes. The merged index must be
    // longer, so that the rewrite runs into it, and the old one shorter, so that its contents can
    // be kept and put back under the same limit.
    ASSERT_GT(big.merged.size(), 8000u * 1024);
    ASSERT_LT(big.old_bytes.size(), 8000u * 1024);
    const Finished limited =
        runShell("ulimit -f 8000 && exec '" + program_path + "' import --merge -o OUT.IDX in.csv");
    // Writing past the limit raises SIGXFSZ, which by default ends a process. An ordinary exit
    // shows that the program turned it into a failed write; exec makes the result that of the
    // program, not of the shell.
    EXPECT_TRUE(limited.exited) << "ended by signal " << limited.status;
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.err, "OUT.IDX: cannot write the file; it is as it was\n");
    EXPECT_TRUE(big.is(big.old_bytes));
    EXPECT_EQ(savedCopyOf("OUT.IDX"), std::nullopt);
    const Finished check = runKestralo({"check", "OUT.IDX"});
    EXPECT_EQ(check.out, "OUT.IDX: 0 findings in 100000 entries\n");
}

TEST(ProgramFiles, TermSignalDuringARewriteInPlaceWaitsForItsEnd) {
    BigMerge big;
    const fs::path copy = big.dir.path / ".kestralo-saved-OUT.IDX";
    Running merge = start(big.merge());
    // The copy is there from before the first byte is rewritten until after the last.
    bool copy_seen = false;
    // Polls until the saved copy shows up or the merge has ended, so a merge that keeps no copy
    // fails the assertion below instead of looping forever.
    for (;;) {
        if (fs::exists(copy)) {
            copy_seen = true;
            break;
        }
        siginfo_t info{};
        // WNOWAIT leaves the ended child to be reaped by finish(). With WNOHANG a child still
        // running also gives 0, so the zeroed si_pid is what tells the two apart.
        if (waitid(P_PID, merge.pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0)
            break;
        usleep(50);
    }
    if (copy_seen) kill(merge.pid, SIGTERM);
    const Finished done = finish(merge);
    ASSERT_TRUE(copy_seen) << "the rewrite in place kept no saved copy";
    // The signal is held back, not swallowed: the process still dies of SIGTERM, but with the
    // whole merge in the file and the copy gone.
    EXPECT_FALSE(done.exited);
    EXPECT_EQ(done.status, SIGTERM);
    EXPECT_TRUE(big.is(big.merged)); // finished before the signal ended it
    EXPECT_FALSE(fs::exists(copy));
}

TEST(ProgramFiles, CheckReportsTheCopyOfARewriteThatDidNotFinish) {
    TempDir dir;
    const std::string clean = indexBytes("", {"Apple|1", "Pear|2"});
    dir.write("BOOK.IDX", clean);
    EXPECT_EQ(runKestralo({"check", "BOOK.IDX"}).status, 0);
    // The copy has the same bytes as the index, so the finding comes from the copy being there and
    // not from a difference in contents.
    dir.write(".kestralo-saved-BOOK.IDX", clean); // as a killed rewrite leaves it
    const Finished check = runKestralo({"check", "BOOK.IDX"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, "BOOK.IDX: a save did not finish: the file may be half rewritten; its "
                         "contents from before are kept in " +
                             (dir.path / ".kestralo-saved-BOOK.IDX").string() +
                             "\nBOOK.IDX: 1 finding in 2 entries\n");
    // The last check passes only if restoring also took the copy away, as its presence alone was a
    // finding.
    ASSERT_TRUE(restoreSavedCopy("BOOK.IDX"));
    EXPECT_EQ(runKestralo({"check", "BOOK.IDX"}).status, 0);
}

TEST(ProgramFiles, OutputThatIsAnInputIsRefused) {
    TempDir dir;
    const std::string index = indexBytes("", {"Apple|1"});
    dir.write("a.csv", "Fig,6\n");
    // The link may be made before S.IDX exists; its relative target is looked up from the link's
    // own directory, and the loop writes the file before the program runs.
    fs::create_symlink("S.IDX", dir.path / "LINK.IDX");
    // The same name twice, then a link as the output, then a link as the second input. Comparing
    // names would catch the first case but not the other two.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"export", "-o", "S.IDX", "S.IDX"},
         "S.IDX: the output is the same file as the input S.IDX; nothing was written\n"},
        {{"export", "--format=tsv", "-o", "LINK.IDX", "S.IDX"},
         "LINK.IDX: the output is the same file as the input S.IDX; nothing was written\n"},
        {{"import", "--format=csv", "--merge", "-o", "S.IDX", "a.csv", "LINK.IDX"},
         "S.IDX: the output is the same file as the input LINK.IDX; nothing was written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " -o " + c.args[c.args.size() - 2]);
        dir.write("S.IDX", index);
        const Finished done = runKestralo(c.args);
        EXPECT_TRUE(done.exited && done.status == 1);
        EXPECT_EQ(done.err, c.error);
        EXPECT_EQ(dir.read("S.IDX"), index);
        EXPECT_TRUE(fs::is_symlink(dir.path / "LINK.IDX"));
    }
}

TEST(ProgramFiles, ImportRefusesAnotherUsersLinkInAStickySharedDirectory) {
    if (!canActAsNobody()) GTEST_SKIP() << "planting another user's link takes root and setpriv";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    fs::create_directory(dir.path / "shared");
    // The mode is set by chmod because the umask does not cut it down. 01777 lets any user create
    // names in the directory, while the sticky bit keeps them from removing those of others.
    ASSERT_EQ(chmod("shared", 01777), 0);
    const std::string victim = indexBytes("", {"precious|1"});
    dir.write("VICTIM.IDX", victim);
    dir.write("IN.IDX", indexBytes("", {"Apple|1"}));
    dir.write("a.csv", "Fig,6\n");
    // Running ln as the other user makes the link theirs, while the file it points to belongs to
    // the user running the test.
    Running plant = start(asNobody({"/bin/ln", "-s", (dir.path / "VICTIM.IDX").string(),
                                    (dir.path / "shared" / "OUT.IDX").string()}));
    ASSERT_EQ(finish(plant).status, 0);
    const std::vector<std::string> import = {"import", "--merge", "-o", "shared/OUT.IDX", "a.csv"};
    const std::vector<std::string> exporting = {"export", "-o", "shared/OUT.IDX", "IN.IDX"};
    // The export comes twice because its first run ends with VICTIM.IDX removed: the second then
    // meets a link that points to no file and must be refused with the same message.
    for (const auto& args : {import, exporting, exporting}) {
        SCOPED_TRACE(args[0] + (fs::exists(dir.path / "VICTIM.IDX") ? "" : ", a link to no file"));
        const Finished done = runKestralo(args);
        EXPECT_EQ(done.status, 1);
        EXPECT_EQ(done.err, "shared/OUT.IDX: not written: a link that another user owns in a "
                            "shared sticky directory is not followed\n");
        if (fs::exists(dir.path / "VICTIM.IDX")) {
            EXPECT_EQ(dir.read("VICTIM.IDX"), victim);
            if (args == exporting) fs::remove(dir.path / "VICTIM.IDX");
        } else {
            EXPECT_FALSE(fs::exists(dir.path / "VICTIM.IDX"));
        }
        EXPECT_TRUE(fs::is_symlink(dir.path / "shared" / "OUT.IDX"));
    }
}

} // namespace
