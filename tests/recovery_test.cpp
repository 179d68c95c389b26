// The unsaved changes that a hang-up would lose are kept in a recovery file, and the
// next start offers it: what is written where, what is offered, and what a y loads.
#include "file_bytes.h"
#include "files_fixture.h"
#include "recovery.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestralo;
using namespace kestralo::test;

namespace {

namespace fs = std::filesystem;

// A hang-up in a scenario keeps the run's work as the program does, then ends the script.
struct HangUpKeepsWork {
    // The unary plus turns the lambda into a plain function pointer, which works only because it
    // captures nothing. The work must be kept before the throw, as nothing after it in the action
    // would run.
    HangUpKeepsWork() {
        setHangUpAction(+[](int) {
            keepRunningWork();
            throw ScriptEnd();
        });
    }
    // Taking the action away again keeps a hang-up in a later test from throwing ScriptEnd where
    // nothing expects it.
    ~HangUpKeepsWork() { setHangUpAction(nullptr); }
};

// The state directory of the test's own, through XDG_STATE_HOME.
struct StateHome {
    fs::path path;
    std::string previous;
    // Tells a variable that was unset from one set to an empty string, so that the destructor can
    // restore either state exactly.
    bool had_previous = false;
    explicit StateHome(fs::path where) : path(std::move(where)) {
        // The value is copied before setenv runs, since the pointer getenv returns may not outlive
        // a change to the environment.
        if (const char* value = std::getenv("XDG_STATE_HOME")) {
            previous = value;
            had_previous = true;
        }
        setenv("XDG_STATE_HOME", path.c_str(), 1);
    }
    ~StateHome() {
        if (had_previous)
            setenv("XDG_STATE_HOME", previous.c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
    }
};

// Names of all entries directly in the directory, subdirectories and hidden files included. The
// iterator's order is unspecified, so they are sorted to be compared with a fixed list.
std::vector<std::string> filesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(directory)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

using Strings = std::vector<std::string>;

struct KeptWork : FilesTest {
    HangUpKeepsWork keeps;
    // The base class is built first, so dir is ready here. Only the variable is set: the directory
    // itself is not created, and so does not show up in listings of dir.path.
    StateHome state_home{dir.path / "state"};
};

TEST_F(KeptWork, HangUpWritesTheUnsavedListBesideItsIndex) {
    const std::string book = indexBytes("Apples|3", {"Apples|3"});
    struct Case {
        const char* what;
        bool load_book;
        bool save;
        const char* kept; // the recovery file, none when null
        Strings entries;
    } cases[] = {
        {"unnamed", false, false, "KESTRALO.SAVE", {"Pears|12"}},
        {"loaded and changed", true, false, "BOOK.IDX.SAVE", {"Apples|3", "Pears|12"}},
        {"saved since the change", true, true, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so files, scripted keys and the pending signal are all
        // reset. Otherwise a recovery file from one case would show up in the next one's listing.
        for (const auto& e : fs::directory_iterator(dir.path)) fs::remove_all(e.path());
        dir.write("BOOK.IDX", book);
        keys.keys.clear();
        keys.hang_up_signal = 0;
        if (c.load_book) load();
        enterEntries({"Pears|12"});
        if (c.save) keys.type("s").ch(key::enter).ch(key::enter);
        keys.hangUp(SIGHUP);
        EXPECT_FALSE(runProgram(keys));
        // BOOK.IDX is on disk in every case, loaded or not. The exact listing also proves that no
        // recovery file appears after a save, and that no state directory was made.
        Strings expected_files{"BOOK.IDX"};
        if (c.kept) expected_files.push_back(c.kept);
        std::sort(expected_files.begin(), expected_files.end());
        EXPECT_EQ(filesIn(dir.path), expected_files);
        // Only a save may change the index itself; in the other two cases the hang-up must leave
        // its old bytes alone.
        if (!c.save) {
            EXPECT_EQ(dir.read("BOOK.IDX"), book);
        }
        if (c.kept) {
            EXPECT_EQ(dir.read(c.kept), indexBytes("Pears|12", c.entries));
        }
    }
}

TEST_F(KeptWork, NextStartAsksAndYLoadsItUnderItsIndexNameUntilSaved) {
    const std::string kept = indexBytes("Pears|12", {"Apples|3", "Pears|12"});
    dir.write("BOOK.IDX.SAVE", kept);
    Snapshot asked = run();
    EXPECT_NE(asked.screen.find("Unsaved changes were kept in this file. Load it? (y/n)"),
              std::string::npos)
        << asked.screen;
    EXPECT_NE(asked.screen.find("KEPT CHANGES"), std::string::npos);
    // The label with its spaces takes 8 cells and the name 13, which makes the 21 read here. The
    // name therefore starts at column 18 + 8 = 26.
    EXPECT_EQ(textAt(18, 7, 21), "File :  BOOK.IDX.SAVE");
    EXPECT_NE(asked.screen.find("Press 'y' for yes or 'n' for no."), std::string::npos);
    EXPECT_EQ(keys.beeps(), 1);

    keys.keys.clear();
    // The x must leave the question standing, so that the y after it still loads the file.
    keys.type("xy"); // only y or n answers
    Snapshot loaded = run();
    EXPECT_EQ(loaded.list, (Strings{"Apples|3", "Pears|12"}));
    EXPECT_EQ(loaded.recent, "Pears|12");
    EXPECT_EQ(loaded.filename, "BOOK.IDX");
    // The loaded list counts as unsaved, because the index on disk does not hold these changes
    // yet.
    EXPECT_EQ(loaded.warnflag, 1);
    EXPECT_NE(rowText(3).find(" BOOK.IDX "), std::string::npos);
    EXPECT_NE(loaded.screen.find("MAIN MENU"), std::string::npos);
    EXPECT_EQ(loaded.invariants, "");
    EXPECT_EQ(dir.read("BOOK.IDX.SAVE"), kept); // kept until the index is saved

    keys.keys.clear();
    keys.type("y").type("s").ch(key::enter); // Save proposes the index's name
    run();
    EXPECT_EQ(dir.read("BOOK.IDX"), kept);
    // The save wrote the same bytes under the index's name and removed the recovery file, so the
    // next start has nothing to ask about.
    EXPECT_EQ(filesIn(dir.path), (Strings{"BOOK.IDX"}));
}

TEST_F(KeptWork, NLeavesItOnDiskAndAsksOfTheNext) {
    const std::string first = indexBytes("A|1", {"A|1"});
    const std::string second = indexBytes("B|2", {"B|2"});
    dir.write("A.IDX.SAVE", first);
    dir.write("B.IDX.SAVE", second);
    // None of these is the recovery file of an index.
    dir.write("NOTES.SAVE", first);                 // a name Save never gives
    dir.write("C.IDX.SAVE", "not an index at all"); // no signature of ours
    dir.write(".D.IDX.SAVE", first);                // hidden
    fs::create_directory(dir.path / "E.IDX.SAVE");  // no file
    keys.type("n");
    Snapshot next = run();
    // The n to A.IDX.SAVE brings up the question for B.IDX.SAVE. Reading 11 cells for a name of 10
    // shows that the name ends there.
    EXPECT_EQ(textAt(26, 7, 11), "B.IDX.SAVE ") << next.screen;

    keys.keys.clear();
    // Two answers use up the two real files. Reaching the menu after them shows that none of the
    // four decoys is offered.
    keys.type("nn");
    Snapshot none = run();
    EXPECT_NE(none.screen.find("MAIN MENU"), std::string::npos) << none.screen;
    EXPECT_TRUE(none.list.empty());
    EXPECT_EQ(none.warnflag, 0);
    EXPECT_EQ(dir.read("A.IDX.SAVE"), first);
    EXPECT_EQ(dir.read("B.IDX.SAVE"), second);

    keys.keys.clear();
    keys.type("ny");
    Snapshot loaded = run();
    EXPECT_EQ(loaded.list, (Strings{"B|2"}));
    EXPECT_EQ(loaded.filename, "B.IDX");
    EXPECT_NE(loaded.screen.find("MAIN MENU"), std::string::npos); // no more questions
}

TEST_F(KeptWork, AnUnnamedIndexComesBackUnnamedAndUnsaved) {
    dir.write("KESTRALO.SAVE", indexBytes("Pears|12", {"Pears|12"}));
    // Quitting straight after the load must bring the warning, which shows that the recovered list
    // is treated as unsaved.
    keys.type("y").type("q");
    Snapshot quit = run();
    EXPECT_EQ(quit.filename, "");
    EXPECT_NE(rowText(3).find(" NEW "), std::string::npos);
    EXPECT_EQ(quit.list, (Strings{"Pears|12"}));
    EXPECT_NE(quit.screen.find("WARNING: File not saved."), std::string::npos) << quit.screen;
}

// A user who is no root, for a directory that takes no file even from root's tests.
constexpr uid_t user = 4321;

// Runs `work` in a child process, as that user when the test runs as root; true when it
// ran and returned true.
template <typename Work> bool asUser(Work work) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Groups and group ID are dropped before the user ID, since after setuid the process would
        // no longer have the right to change them. If one step fails, work is not run at all.
        const bool ok = (geteuid() != 0 ||
                         (setgroups(0, nullptr) == 0 && setgid(user) == 0 && setuid(user) == 0)) &&
                        work();
        // _exit ends the child at once, without running the destructors of its copy of the
        // fixture. Only the exit status and files written reach the parent; a failed expectation
        // inside the child would not.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(KeptWork, ADirectoryThatTakesNoFileSendsItToTheStateDirectory) {
    const fs::path books = dir.path / "books";
    fs::create_directories(books);
    fs::create_directories(state_home.path);
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(state_home.path.c_str(), user, user), 0);
    }
    // Mode 0555 lets the directory be entered and listed but takes no new file. Root ignores these
    // bits, which is why the run below goes through asUser.
    ASSERT_EQ(chmod(books.c_str(), 0555), 0);
    EXPECT_TRUE(asUser([&] {
        if (chdir(books.c_str()) != 0) return false;
        keys.keys.clear();
        enterEntries({"Pears|12"});
        keys.hangUp(SIGTERM);
        return !runProgram(keys);
    }));
    EXPECT_TRUE(fs::is_empty(books));
    // The whole path becomes a single file name, each slash written as %2F:
    // /tmp/books/KESTRALO.SAVE gives %2Ftmp%2Fbooks%2FKESTRALO.SAVE.
    std::string encoded;
    for (char c : (books / "KESTRALO.SAVE").string())
        encoded += c == '/' ? "%2F" : std::string(1, c);
    const fs::path kept = state_home.path / "kestralo" / encoded;
    EXPECT_EQ(readFile(kept), indexBytes("Pears|12", {"Pears|12"}));
    EXPECT_EQ(fs::status(state_home.path / "kestralo").permissions(), fs::perms::owner_all);

    // A start in that directory finds it there, and a save removes it.
    ASSERT_EQ(chmod(books.c_str(), 0755), 0);
    // The chdir above happened in the child alone, so the parent has to move here itself. An
    // unnamed index is looked up by the directory the program starts in.
    fs::current_path(books);
    keys.keys.clear();
    Snapshot asked = run();
    EXPECT_NE(asked.screen.find("KESTRALO.SAVE"), std::string::npos) << asked.screen;
    EXPECT_NE(asked.screen.find("«"), std::string::npos) << "the path is cut at the left";
    keys.keys.clear();
    keys.type("y").type("s").type("book").ch(key::enter);
    Snapshot saved = run();
    EXPECT_EQ(saved.list, (Strings{"Pears|12"}));
    EXPECT_EQ(readFile(books / "BOOK.IDX"), indexBytes("Pears|12", {"Pears|12"}));
    EXPECT_FALSE(fs::exists(kept));
    fs::current_path(dir.path);
}

TEST(RecoveryPath, BesideTheIndexOrUnderItsWholePathInTheStateDirectory) {
    TempDir dir;
    StateHome state_home(dir.path / "state");
    fs::create_directory(dir.path / "sub");
    EXPECT_EQ(recoveryPath(""), "KESTRALO.SAVE");
    EXPECT_EQ(recoveryPath("BOOK.IDX"), "BOOK.IDX.SAVE");
    EXPECT_EQ(recoveryPath("SUB\\BOOK.IDX"), "sub/BOOK.IDX.SAVE"); // the directory as on disk
    const std::string here = dir.path.string();
    std::string encoded;
    // The percent sign is encoded too, so that a literal %2F in a name cannot be confused with a
    // slash: /100%/BOOK.IDX.SAVE ends up as %2F100%25%2FBOOK.IDX.SAVE.
    for (char c : here + "/100%/BOOK.IDX.SAVE")
        encoded += c == '/' ? "%2F" : c == '%' ? "%25" : std::string(1, c);
    fs::create_directory(dir.path / "100%");
    EXPECT_EQ(stateRecoveryPath("100%/BOOK.IDX.SAVE"),
              (dir.path / "state" / "kestralo" / encoded).string());
    // A single file name is limited to 255 bytes on the usual Linux file systems, so 300 letters
    // cannot be stored and the result is an empty path.
    EXPECT_EQ(stateRecoveryPath(std::string(300, 'A')), "") << "a name too long for one";
}

} // namespace
