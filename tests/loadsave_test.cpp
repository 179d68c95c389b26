#include "dosfs_testing.h"
#include "files_fixture.h"
#include "indexfile.h"
#include "long_indexfile.h"
#include "process_run.h"
#include "store.h"
#include "store_testing.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kestralo;
using namespace kestralo::test;

namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

using Save = FilesTest;

TEST_F(Save, WritesSignatureRecentAndEntriesInListOrder) {
    enterEntries({"pear|9", "Apple|3", "fig|", "apple|7"});
    keys.type("s").type("book").ch(key::enter);
    keys.type("q"); // nothing unsaved: Quit asks nothing
    EXPECT_TRUE(runProgram(keys));
    ASSERT_TRUE(fs::exists(dir.path / "BOOK.IDX")); // created as the program shows it
    std::string bytes = dir.read("BOOK.IDX");
    EXPECT_EQ(bytes.size(), 74u + 66u * 3);
    EXPECT_EQ(bytes.substr(0, 8), std::string("ELORVAN\0", 8));
    // recent is the entry as it stood after the last entry merged into it.
    EXPECT_EQ(bytes, indexBytes("Apple|3, 7", {"Apple|3, 7", "fig|", "pear|9"}));
    EXPECT_EQ(leftoverTemps(), 0);
}

// An item of more levels than data entry takes, from a classic file, is kept when a long
// entry makes the index need the long layout.
TEST_F(Save, ClassicItemOfFiveLevelsIsKeptInTheLongLayout) {
    dir.write("BOOK.IDX", indexBytes("a^b^c^d^e|1", {"a^b^c^d^e|1"}));
    load("book");
    enterEntries({"Łódź|2"});
    keys.type("s")
        .ch(key::enter)
        .ch(key::enter)
        .ch(key::enter); // the name, the replace, the message
    keys.type("q");
    EXPECT_TRUE(runProgram(keys));
    const std::string bytes = dir.read("BOOK.IDX");
    const LongRead read = readLongIndex(
        std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    ASSERT_EQ(read.result, LongReadResult::done);
    ASSERT_EQ(read.index.entries.size(), 2u);
    EXPECT_EQ(read.index.entries[0].item, "a^b^c^d^e");
    EXPECT_EQ(read.index.entries[1].item, "Łódź");
}

TEST_F(Save, FrameAndWarnflagAfterSaving) {
    enterEntries({"pear|9"});
    keys.type("s").type("book").ch(key::enter);
    Snapshot shot = run();
    EXPECT_EQ(shot.warnflag, 0);
    EXPECT_EQ(shot.filename, "BOOK.IDX");
    EXPECT_NE(rowText(3).find(" BOOK.IDX "), std::string::npos);
    EXPECT_EQ(textAt(2, 2, 9), "Menu mode");
    EXPECT_EQ(keys.beeps(), 0);
}

TEST_F(Save, EmptyIndexIsNotSaved) {
    keys.type("s"); // the look is taken while the message waits for its key
    Snapshot shot = run();
    EXPECT_NE(shot.screen.find("No data in memory."), std::string::npos);
    EXPECT_EQ(keys.beeps(), 1);
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST_F(Save, OverwriteIsAskedAndMayBeDeclined) {
    const std::string old = indexBytes("old|1", {"old|1"});
    dir.write("BOOK.IDX", old);
    enterEntries({"new|2"});
    keys.type("s").type("book").ch(key::enter);
    Snapshot asked = run();
    EXPECT_NE(asked.screen.find("WARNING: Existing file will be replaced."), std::string::npos);
    EXPECT_NE(asked.screen.find(" BOOK.IDX "), std::string::npos); // the new name already shown

    keys.keys.clear();
    enterEntries({"new|2"});
    keys.type("s").type("book").ch(key::enter).ch(key::escape);
    Snapshot declined = run();
    EXPECT_EQ(dir.read("BOOK.IDX"), old);
    EXPECT_EQ(declined.filename, "BOOK.IDX");
    EXPECT_EQ(declined.warnflag, 1);
    EXPECT_NE(rowText(3).find(" BOOK.IDX "), std::string::npos);

    keys.keys.clear();
    enterEntries({"new|2"});
    keys.type("s").type("book").ch(key::enter).ch(key::enter);
    Snapshot replaced = run();
    EXPECT_EQ(dir.read("BOOK.IDX"), indexBytes("new|2", {"new|2"}));
    EXPECT_EQ(replaced.warnflag, 0);
}

TEST_F(Save, NameDifferingInCaseReplacesThatFile) {
    dir.write("book.idx", indexBytes("old|1", {"old|1"}));
    enterEntries({"new|2"});
    keys.type("s").type("Book").ch(key::enter).ch(key::enter);
    run();
    EXPECT_FALSE(fs::exists(dir.path / "BOOK.IDX"));
    EXPECT_EQ(dir.read("book.idx"), indexBytes("new|2", {"new|2"}));
}

TEST_F(Save, ReadOnlyFileIsNotReplaced) {
    const std::string old = indexBytes("old|1", {"old|1"});
    dir.write("BOOK.IDX", old);
    fs::permissions(dir.path / "BOOK.IDX", fs::perms::owner_read | fs::perms::group_read);
    enterEntries({"new|2"});
    keys.type("s").type("book").ch(key::enter);
    Snapshot shot = run();
    EXPECT_NE(shot.screen.find("Cannot open file."), std::string::npos);
    EXPECT_EQ(dir.read("BOOK.IDX"), old);
    EXPECT_EQ(shot.warnflag, 1);
    EXPECT_EQ(leftoverTemps(), 0);
}

// A link that another user planted in a sticky shared directory leads the save nowhere:
// refused in words of its own, the file it points at left alone and nothing asked.
TEST_F(Save, LinkPlantedByAnotherUserIsRefused) {
    if (!canActAsNobody()) GTEST_SKIP() << "planting another user's link takes root and setpriv";
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    fs::create_directory(dir.path / "shared");
    ASSERT_EQ(chmod((dir.path / "shared").c_str(), 01777), 0);
    dir.write("VICTIM.IDX", "precious");
    Running maker =
        start(asNobody({"/bin/ln", "-s", (dir.path / "VICTIM.IDX").string(), "shared/BOOK.IDX"}));
    const Finished made = finish(maker);
    ASSERT_TRUE(made.exited && made.status == 0) << made.err;
    enterEntries({"new|2"});
    keys.type("s").type("shared/book").ch(key::enter);
    Snapshot shot = run();
    EXPECT_NE(shot.screen.find("Refused: a link planted by another user."), std::string::npos)
        << shot.screen;
    EXPECT_EQ(keys.beeps(), 1); // the message alone: no question first
    EXPECT_EQ(dir.read("VICTIM.IDX"), "precious");
    EXPECT_TRUE(fs::is_symlink(dir.path / "shared" / "BOOK.IDX"));
    EXPECT_EQ(shot.warnflag, 1);
}

// The question before a save over a link names the file the link leads to, cut with the
// sign in the last column where it is longer than the field.
TEST_F(Save, ReplaceQuestionNamesTheTargetOfALink) {
    for (const char* directory : {"d", "a-directory-with-a-name-long-enough-to-be-cut"}) {
        SCOPED_TRACE(directory);
        fs::create_directory(dir.path / directory);
        const fs::path target = dir.path / directory / "REAL.IDX";
        dir.write((fs::path(directory) / "REAL.IDX").string(), indexBytes("old|1", {"old|1"}));
        fs::remove(dir.path / "LINK.IDX");
        fs::create_symlink(target, dir.path / "LINK.IDX");
        std::string shown = target.string();
        if (shown.size() > 36) shown = shown.substr(0, 35) + "»";
        for (const bool changed : {false, true}) {
            keys.keys.clear();
            if (changed) load("link");
            enterEntries({"new|2"});
            keys.type("s").type(changed ? "" : "link").ch(key::enter);
            bool done = !changed; // someone else's save, made while Save asks for the name
            script.each_key = [&] {
                if (done || rowText(5).find(" SAVE ") == std::string::npos) return;
                dir.write((fs::path(directory) / "REAL.IDX").string(),
                          indexBytes("theirs|3", {"old|1", "theirs|3"}));
                done = true;
            };
            Snapshot asked = run();
            script.each_key = nullptr;
            EXPECT_NE(asked.screen.find(changed ? "WARNING: File changed by someone else"
                                                : "WARNING: Existing file will be replaced."),
                      std::string::npos)
                << asked.screen;
            EXPECT_EQ(textAt(18, 8, 8 + 36),
                      "Link to:" + shown + std::string(36 - characterCount(shown), ' '));
        }
        // A plain file is named by nothing more.
        keys.keys.clear();
        enterEntries({"new|2"});
        keys.type("s").type((fs::path(directory) / "REAL").string()).ch(key::enter);
        run();
        EXPECT_EQ(textAt(18, 8, 8), "        ");
    }
}

TEST_F(Save, ReplacedFileKeepsItsPermissions) {
    dir.write("BOOK.IDX", indexBytes("old|1", {"old|1"}));
    fs::permissions(dir.path / "BOOK.IDX", fs::perms::owner_read | fs::perms::owner_write);
    enterEntries({"new|2"});
    keys.type("s").type("book").ch(key::enter).ch(key::enter);
    run();
    EXPECT_EQ(fs::status(dir.path / "BOOK.IDX").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

// Every step of writing the replacement can fail; the old file stays whole.
struct Fault {
    FileStep step;
    int nth;
    const char* what;
};

TEST_F(Save, FailedWriteKeepsTheOldFile) {
    const Fault faults[] = {
        {step_write, 1, "signature"},    {step_write, 3, "first entry"},
        {step_write, 4, "middle entry"}, {step_write, 5, "last entry"},
        {step_flush, 1, "flush"},        {step_rename, 1, "rename"},
    };
    const std::string old = indexBytes("b|2", {"a|1", "c|3"});
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        dir.write("BOOK.IDX", old);
        keys.keys.clear();
        keys.tones.clear();
        load();
        enterEntries({"b|2"}); // three entries: writes 3, 4 and 5 are the records
        keys.type("s").ch(key::enter).ch(key::enter);
        failFileStep(f.step, f.nth);
        Snapshot shot = run(); // looked at while "Disk full." waits for its key
        clearFileFaults();
        EXPECT_NE(shot.screen.find("Disk full."), std::string::npos);
        EXPECT_EQ(dir.read("BOOK.IDX"), old);
        EXPECT_EQ(textAt(2, 2, 9), "Menu mode"); // back at the menu after one message
        EXPECT_EQ(keys.beeps(), 2);              // the overwrite warning and "Disk full."
        EXPECT_EQ(shot.warnflag, 1);
        EXPECT_EQ(leftoverTemps(), 0);
    }
}

TEST_F(Save, DiskFullMessageOnFailedWrite) {
    enterEntries({"a|1"});
    keys.type("s").type("new").ch(key::enter);
    failFileStep(step_write, 2);
    Snapshot shot = run();
    EXPECT_NE(shot.screen.find("Disk full."), std::string::npos);
    EXPECT_EQ(keys.beeps(), 1);
    EXPECT_FALSE(fs::exists(dir.path / "NEW.IDX")); // no partial new file either
    EXPECT_EQ(leftoverTemps(), 0);
}

// Another program saves the index between this program's load and its save.
struct SharedIndex : FilesTest {
    std::vector<ScreenShot> screens;

    // Runs the program; `meanwhile` is done when the save requester first waits for a key.
    template <typename Change> void runWhile(Change meanwhile) {
        bool done = false;
        keys.before_key = [&] {
            if (!done && rowText(5).find(" SAVE ") != std::string::npos) {
                meanwhile();
                done = true;
            }
            screens.push_back(takeScreenShot());
        };
        runProgram(keys);
        keys.before_key = nullptr;
    }
    bool warned(const std::string& text) const {
        for (const ScreenShot& s : screens)
            if (s.text(2, 2, characterCount(text)) == text) return true;
        return false;
    }
};

TEST_F(SharedIndex, SaveOverAFileChangedSinceLoadingWarnsInWordsOfItsOwn) {
    const std::string old = indexBytes("old|1", {"old|1"});
    const std::string theirs = indexBytes("theirs|3", {"old|1", "theirs|3"});
    const auto later = [](const fs::path& path) {
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
    };
    const struct {
        const char* what;
        std::function<void(const FilesTest&)> change;
    } changes[] = {
        {"rewritten in place, longer",
         [&](const FilesTest& t) {
             std::ofstream(t.dir.path / "BOOK.IDX", std::ios::binary | std::ios::in) << theirs;
         }},
        {"rewritten, the same size, a second later",
         [&](const FilesTest& t) {
             t.dir.write("BOOK.IDX", indexBytes("XXX|1", {"XXX|1"}));
             later(t.dir.path / "BOOK.IDX");
         }},
        {"replaced by another file of the same size and time",
         [](const FilesTest& t) {
             const fs::path book = t.dir.path / "BOOK.IDX", other = t.dir.path / "OTHER";
             t.dir.write("OTHER", indexBytes("YYY|1", {"YYY|1"}));
             fs::last_write_time(other, fs::last_write_time(book));
             fs::rename(other, book);
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        for (int answer : {key::escape, key::enter}) {
            dir.write("BOOK.IDX", old);
            screens.clear();
            keys.keys.clear();
            load();
            enterEntries({"mine|2"});
            keys.type("s").ch(key::enter).ch(answer);
            std::string left; // what the other program saved
            runWhile([&] {
                c.change(*this);
                left = dir.read("BOOK.IDX");
            });
            EXPECT_TRUE(warned("WARNING: File changed by someone else since it was loaded."));
            EXPECT_FALSE(warned("WARNING: Existing file will be replaced."));
            ASSERT_FALSE(screens.empty());
            EXPECT_EQ(screens.back().text(2, 25, 33), "Esc = keep it  Enter = replace it");
            const std::string now = dir.read("BOOK.IDX");
            if (answer == key::escape) {
                EXPECT_EQ(now, left);
            } else {
                EXPECT_EQ(now, indexBytes("mine|2", {"mine|2", "old|1"}));
            }
        }
    }
}

// The program's own saves, and a save that failed and put the file back, warn as usual.
TEST_F(SharedIndex, OwnSavesAreNoChangeBySomeoneElse) {
    dir.write("BOOK.IDX", indexBytes("old|1", {"old|1"}));
    fs::create_hard_link(dir.path / "BOOK.IDX", dir.path / "LINKED.IDX"); // rewritten in place
    load();
    enterEntries({"a|1"});
    keys.type("s").ch(key::enter).ch(key::enter).ch(' '); // fails: "Disk full."
    enterEntries({"b|2"});
    keys.type("s").ch(key::enter).ch(key::enter);
    enterEntries({"c|3"});
    keys.type("s").ch(key::enter).ch(key::enter);
    failFileStep(step_flush, 1);
    runWhile([] {});
    EXPECT_FALSE(warned("WARNING: File changed by someone else since it was loaded."));
    EXPECT_EQ(dir.read("LINKED.IDX"), indexBytes("c|3", {"a|1", "b|2", "c|3", "old|1"}));
}

// A command-line merge into the index that holds its lock, having read the file, while this
// program saves: the save waits for the lock, finds the merge in the file and asks again;
// Esc keeps the merge.
TEST_F(SharedIndex, SaveWaitsForAnImportHoldingTheLockAndLosesNoMerge) {
    dir.write("BOOK.IDX", indexBytes("old|1", {"old|1"}));
    ASSERT_EQ(mkfifo("in.csv", 0600), 0);
    load();
    enterEntries({"mine|2"});
    keys.type("s").ch(key::enter).ch(key::enter).ch(key::escape);
    Running import;
    std::thread feeder;
    keys.before_key = [&] {
        screens.push_back(takeScreenShot());
        if (import.pid >= 0 || !warned("WARNING: Existing file will be replaced.")) return;
        import = start({program_path, "import", "--merge", "-o", "BOOK.IDX", "in.csv"});
        // The import opens its input once it has locked and read the index.
        const int input = open("in.csv", O_WRONLY);
        feeder = std::thread([input] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the save waits
            EXPECT_EQ(write(input, "Fig,6\n", 6), 6);
            close(input);
        });
    };
    runProgram(keys);
    keys.before_key = nullptr;
    ASSERT_GE(import.pid, 0) << "the save asked nothing";
    feeder.join();
    const Finished done = finish(import);
    EXPECT_TRUE(done.exited && done.status == 0) << done.err;
    EXPECT_TRUE(warned("WARNING: File changed by someone else since it was loaded."));
    EXPECT_EQ(dir.read("BOOK.IDX"), indexBytes("old|1", {"Fig|6", "old|1"}));
}

using Load = FilesTest;

TEST_F(Load, RoundTripOfTextsOrderAndRecent) {
    enterEntries({"Fruit^apples|12, 14", "Fruit|3", "zebra|", "a b c|1-9"});
    keys.type("s").type("book").ch(key::enter);
    keys.type("c"); // nothing unsaved: cleared at once
    load();
    Snapshot shot = run();
    EXPECT_EQ(shot.list, (Strings{"a b c|1-9", "Fruit|3", "Fruit^apples|12, 14", "zebra|"}));
    EXPECT_EQ(shot.recent, "a b c|1-9");
    EXPECT_EQ(shot.total, 4);
    EXPECT_EQ(shot.warnflag, 0);
    EXPECT_EQ(shot.filename, "BOOK.IDX");
    EXPECT_EQ(shot.invariants, "");
    EXPECT_NE(rowText(3).find(" BOOK.IDX "), std::string::npos);
    EXPECT_EQ(textAt(61, 2, 19), "Total Entries:    4");
}

TEST_F(Load, UnsortedFileIsPutInOrderStablyWithoutMerging) {
    dir.write("BOOK.IDX",
              indexBytes("r|", {"pear|1", "apple|2", "banana|5", "APPLE|3", "apple|4"}));
    load();
    Snapshot shot = run();
    EXPECT_EQ(shot.list, (Strings{"apple|2", "APPLE|3", "apple|4", "banana|5", "pear|1"}));
    EXPECT_EQ(shot.total, 5);
}

// A file saved in the former order: the caret after the letters, accented letters after
// every plain byte.
TEST_F(Load, FileInTheFormerOrderComesInTheEntryOrder) {
    const std::string eclair = "\x90" + std::string("clair|9"); // capital E acute
    const Strings former = {"coffee|1",        "coffee house|2", "coffeehouses|3",
                            "coffee^prices|4", "Fruit|5",        "Fruit salad|6",
                            "Fruits|7",        "Fruit^apples|8", eclair};
    dir.write("BOOK.IDX", indexBytes("r|", former));
    load();
    Snapshot shot = run();
    EXPECT_EQ(shot.list,
              (Strings{"coffee|1", "coffee^prices|4", "coffee house|2", "coffeehouses|3",
                       "Éclair|9", "Fruit|5", "Fruit^apples|8", "Fruit salad|6", "Fruits|7"}));
    EXPECT_EQ(shot.invariants, "");
}

// Headings that differ by an accent alone each keep their sub-entries under them.
TEST_F(Load, AccentedTwinHeadingsKeepTheirSubEntries) {
    dir.write("BOOK.IDX", indexBytes("r|", {cp437("Café^au lait|2"), "Cafe^prices|1",
                                            cp437("Café|3"), "Cafe|4", "Cafe^zinc|5"}));
    load();
    Snapshot shot = run();
    EXPECT_EQ(shot.list,
              (Strings{"Cafe|4", "Cafe^prices|1", "Cafe^zinc|5", "Café|3", "Café^au lait|2"}));
    EXPECT_EQ(shot.invariants, "");
}

TEST_F(Load, ReadOnlyFileLoads) {
    dir.write("BOOK.IDX", indexBytes("r|", {"pear|1"}));
    fs::permissions(dir.path / "BOOK.IDX", fs::perms::owner_read);
    load();
    EXPECT_EQ(run().list, (Strings{"pear|1"}));
}

TEST_F(Load, TextsAreCutWithinTheirFields) {
    std::string bytes = indexBytes("r|", {});
    bytes += std::string(36, 'A') + std::string(30, 'B');
    std::string padded = record("x", "y");
    padded[10] = 'G'; // bytes after a terminator mean nothing
    padded[50] = 'H';
    bytes += padded;
    dir.write("BOOK.IDX", bytes);
    load();
    keys.type("s").ch(key::enter).ch(key::enter);
    Snapshot shot = run();
    EXPECT_EQ(shot.list, (Strings{std::string(35, 'A') + "|" + std::string(29, 'B'), "x|y"}));
    EXPECT_EQ(dir.read("BOOK.IDX"),
              indexBytes("r|", {std::string(35, 'A') + "|" + std::string(29, 'B'), "x|y"}));
}

struct LoadCase {
    const char* what;
    std::string bytes;
    const char* message; // shown and waited for; null when the load succeeds
    Strings list;        // the list afterwards
    const char* recent;
};

TEST_F(Load, EveryWayAFileLoadsOrFails) {
    const std::string good = indexBytes("r|", {"a|1", "b|2"});
    const LoadCase cases[] = {
        {"short file", "ELORV", "Can't read file.", {"old|1"}, "o|"},
        {"20 bytes", good.substr(0, 20), "Can't read file.", {"old|1"}, "o|"},
        {"bad signature",
         "ELORVAX" + good.substr(7),
         "Error: Not an Elorvan file.",
         {"old|1"},
         "o|"},
        {"lower case", "elorvan" + good.substr(7), "Error: Not an Elorvan file.", {"old|1"}, "o|"},
        {"eighth byte", "ELORVANX" + good.substr(8), nullptr, {"a|1", "b|2"}, "r|"},
        {"74 bytes", good.substr(0, 74), nullptr, {}, "r|"},
        {"empty file", "", "Can't read file.", {"old|1"}, "o|"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        keys.keys.clear();
        keys.tones.clear();
        dir.write("A.IDX", indexBytes("o|", {"old|1"}));
        dir.write("Z.IDX", c.bytes);
        load();
        load("z"); // a message is looked at while it waits for its key
        Snapshot shot = run();
        EXPECT_EQ(shot.list, c.list);
        EXPECT_EQ(shot.total, static_cast<int>(c.list.size()));
        EXPECT_EQ(shot.recent, c.recent);
        EXPECT_EQ(shot.filename, "Z.IDX"); // the accepted name stays
        EXPECT_NE(rowText(3).find(c.message ? " A.IDX " : " Z.IDX "), std::string::npos);
        if (c.message) {
            EXPECT_NE(shot.screen.find(c.message), std::string::npos);
            EXPECT_EQ(keys.beeps(), 1);
        } else {
            EXPECT_EQ(keys.beeps(), 0);
        }
        EXPECT_EQ(textAt(2, 2, 9), "Menu mode");
    }
}

// A file whose length is not the header and whole records: the whole records load, the
// piece after them is named, and the index counts as changed, as memory no longer holds
// what the file does.
TEST_F(Load, CutShortFileLoadsItsWholeRecordsAndCountsAsChanged) {
    const std::string good = indexBytes("r|", {"a|1", "b|2"});
    for (size_t cut : {good.size() - 65, good.size() - 1, good.size() + 10}) {
        SCOPED_TRACE(cut);
        keys.keys.clear();
        keys.tones.clear();
        std::string bytes = good + std::string(10, 'z');
        bytes.resize(cut);
        dir.write("BOOK.IDX", bytes);
        load("book"); // looked at while the message waits for its key
        Snapshot shot = run();
        EXPECT_NE(shot.screen.find("File cut short: its partial last record is left out."),
                  std::string::npos);
        EXPECT_EQ(keys.beeps(), 1);
        const Strings whole = cut < good.size() ? Strings{"a|1"} : Strings{"a|1", "b|2"};
        EXPECT_EQ(shot.list, whole);
        EXPECT_EQ(shot.recent, "r|");
        EXPECT_EQ(shot.warnflag, 1);
        EXPECT_EQ(shot.filename, "BOOK.IDX");
        EXPECT_EQ(dir.read("BOOK.IDX"), bytes); // loading leaves the file alone

        // Leaving asks first, as after any change; saving writes the whole records.
        keys.keys.clear();
        load("book");
        keys.ch(' ').type("c");
        EXPECT_NE(run().screen.find("WARNING: File not saved."), std::string::npos);
        keys.keys.clear();
        load("book");
        keys.ch(' ').type("s").ch(key::enter).ch(key::enter);
        EXPECT_EQ(run().warnflag, 0);
        EXPECT_EQ(dir.read("BOOK.IDX"), indexBytes("r|", whole));
    }
}

// A rewrite in place that did not finish left the file half rewritten and beside it the
// saved copy of its old contents: Load and Merge offer to put the copy back first.
TEST_F(Load, SavedCopyOfAnUnfinishedSaveIsOfferedByLoadAndMerge) {
    const std::string before = indexBytes("r|", {"a|1", "b|2"});
    const std::string half = indexBytes("r|", {"a|1", "x|9"});
    const std::string copy = ".kestralo-saved-BOOK.IDX";
    for (bool merge : {false, true}) {
        for (char answer : {'y', 'n'}) {
            SCOPED_TRACE(std::string(merge ? "Merge, " : "Load, ") + answer);
            keys.keys.clear();
            keys.tones.clear();
            dir.write("BOOK.IDX", half);
            dir.write(copy, before);
            dir.write("MINE.IDX", indexBytes("m|", {"mine|5"}));
            const auto open_book = [&] {
                if (merge) {
                    load("mine");
                    keys.type("u").type("m").ext(key::alt_x).type("book").ch(key::enter);
                } else {
                    load("book");
                }
            };
            open_book();
            Snapshot asked = run();
            EXPECT_NE(asked.screen.find("A save did not finish. Put back the saved copy? (y/n)"),
                      std::string::npos)
                << asked.screen;
            EXPECT_NE(asked.screen.find(" UNFINISHED SAVE "), std::string::npos);
            EXPECT_EQ(textAt(18, 7, 16), "File :  BOOK.IDX");
            EXPECT_NE(asked.screen.find("Press 'y' for yes or 'n' for no."), std::string::npos);
            EXPECT_EQ(keys.beeps(), 1);

            keys.keys.clear();
            open_book();
            keys.type("x").ch(answer); // only y or n answers
            Snapshot shot = run();
            Strings list = answer == 'y' ? Strings{"a|1", "b|2"} : Strings{"a|1", "x|9"};
            if (merge) {
                list.push_back("mine|5");
                std::sort(list.begin(), list.end());
            }
            EXPECT_EQ(shot.list, list);
            EXPECT_EQ(shot.invariants, "");
            EXPECT_EQ(dir.read("BOOK.IDX"), answer == 'y' ? before : half);
            EXPECT_EQ(fs::exists(dir.path / copy), answer == 'n');
            if (answer == 'n') {
                EXPECT_EQ(dir.read(copy), before);
            }
            fs::remove(dir.path / copy);
        }
    }
}

TEST_F(Load, MissingFileLeavesTheListButTakesTheName) {
    dir.write("A.IDX", indexBytes("o|", {"old|1"}));
    fs::create_directory(dir.path / "X.IDX");
    load();
    load("none");
    keys.ch('k');
    load("x"); // a directory is not a file
    Snapshot shot = run();
    EXPECT_NE(shot.screen.find("File not found."), std::string::npos);
    EXPECT_EQ(keys.beeps(), 2);
    EXPECT_EQ(shot.list, (Strings{"old|1"}));
    EXPECT_EQ(shot.filename, "X.IDX");
    EXPECT_NE(rowText(3).find(" A.IDX "), std::string::npos);
    // The next Save proposes the name that was not found.
    keys.keys.clear();
    load();
    load("none");
    keys.ch('k').type("s");
    run();
    EXPECT_EQ(textAt(26, 7, 8), "NONE.IDX");
}

TEST_F(Load, OutOfMemoryPartWayKeepsWhatWasRead) {
    dir.write("BOOK.IDX", indexBytes("r|", {"a|1", "b|2", "c|3", "d|4"}));
    failAllocationAfter(2);
    load();
    Snapshot shot = run();
    EXPECT_NE(shot.screen.find("Out of memory."), std::string::npos);
    EXPECT_EQ(shot.list, (Strings{"a|1", "b|2"}));
    EXPECT_EQ(shot.total, 2);
    EXPECT_EQ(textAt(61, 2, 19), "Total Entries:    2"); // shown once the message is gone
}

TEST_F(Load, UnsavedChangesAreAskedAboutFirst) {
    dir.write("BOOK.IDX", indexBytes("r|", {"a|1"}));
    enterEntries({"mine|5"});
    keys.type("l").ch(key::escape);
    Snapshot kept = run();
    EXPECT_EQ(kept.list, (Strings{"mine|5"}));
    EXPECT_EQ(kept.warnflag, 1);
    EXPECT_EQ(keys.beeps(), 1);

    keys.keys.clear();
    enterEntries({"mine|5"});
    keys.type("l");
    Snapshot asked = run();
    EXPECT_NE(asked.screen.find("WARNING: File not saved."), std::string::npos);

    keys.keys.clear();
    enterEntries({"mine|5"});
    keys.type("l").ch(key::enter).ch(key::escape);
    Snapshot cleared = run();
    EXPECT_TRUE(cleared.list.empty());
    EXPECT_EQ(cleared.total, 0);
    EXPECT_EQ(cleared.warnflag, 0);
    EXPECT_EQ(cleared.filename, "");
    EXPECT_EQ(cleared.recent, "|");
    EXPECT_NE(rowText(3).find(" EMPTY "), std::string::npos);

    keys.keys.clear();
    enterEntries({"mine|5"});
    keys.type("l").ch(key::enter).ch(key::enter);
    EXPECT_EQ(run().list, (Strings{"a|1"}));
}

} // namespace

namespace {

// Appends the entries of the index file `name` to `list` as loading does; `total` counts them.
ReadResult appendFile(const char* name, EntryList& list, int& total) {
    FilePtr fp = openIndex(name);
    Entry recent;
    if (!fp || readSignature(fp.get()) != read_done || !readRecord(fp.get(), &recent))
        return read_short;
    return appendRecords(fp.get(), list, &total);
}

// A record's bytes in the file are each text in code page 437 and then zeros to the end of
// its field; a text that does not fit its field, or has a character code page 437 lacks,
// does not fit the classic record at all.
TEST(LargeIndex, RecordsAreWrittenAsTextsPaddedWithZeros) {
    constexpr std::size_t item_field = classic_item_bytes + 1,
                          pages_field = classic_pages_bytes + 1;
    for (std::size_t item = 0; item <= item_field; ++item) {
        for (std::size_t refs = 0; refs <= pages_field; ++refs) {
            Entry rec;
            rec.description.assign(item, 'i');
            rec.references.assign(refs, 'r');
            unsigned char bytes[record_bytes];
            const bool fits = item < item_field && refs < pages_field;
            ASSERT_EQ(packRecord(&rec, bytes), fits) << item << " and " << refs;
            if (!fits) continue;
            std::string expected(record_bytes, '\0');
            std::fill_n(expected.begin(), item, 'i');
            std::fill_n(expected.begin() + item_field, refs, 'r');
            ASSERT_EQ(std::string(reinterpret_cast<char*>(bytes), record_bytes), expected)
                << item << " and " << refs << " characters";
        }
    }
    Entry accented;
    accented.description = "Café";
    unsigned char bytes[record_bytes];
    ASSERT_TRUE(packRecord(&accented, bytes));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), std::string("Caf\x82\0", 5));
    accented.description = "Łódź";
    EXPECT_FALSE(packRecord(&accented, bytes));
}

// An index larger than the chunks it is written and read in.
TEST(LargeIndex, WrittenAndReadBackAcrossChunks) {
    TempDir dir;
    Strings items;
    for (int i = 0; i < 2500; ++i)
        items.push_back("item " + std::to_string(100000 + i) + "|" + std::to_string(i));
    EntryList list;
    buildList(list, items);
    const Entry* first = list.first;
    const std::string old = indexBytes("r|", {"old|1"});
    dir.write("BIG.IDX", old);
    failFileStep(step_write, 2000);
    EXPECT_EQ(writeIndex("BIG.IDX", first, first), write_failed);
    clearFileFaults();
    EXPECT_EQ(dir.read("BIG.IDX"), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 1);

    ASSERT_EQ(writeIndex("big.idx", first, first), write_done);
    EXPECT_EQ(dir.read("BIG.IDX"), indexBytes(items[0], items));
    freeList(list);

    dir.write("BIG.IDX", dir.read("BIG.IDX") + "partial");
    int total = 0;
    EXPECT_EQ(appendFile("BIG.IDX", list, total), read_cut_short);
    EXPECT_EQ(total, 2500);
    EXPECT_EQ(entries(list), items);
    EXPECT_EQ(checkList(list), "");
    freeList(list);
}

// Loading checks the order on the first 32 bytes of each item as the file holds them and on
// the rest in the records: items that part only behind those bytes, or only in the byte cut
// off at the end of a full field, load in the entry order.
TEST(LargeIndex, ItemsThatPartLateLoadInOrder) {
    TempDir dir;
    const std::string stem(32, 'm');
    dir.write("BIG.IDX", indexBytes("r|", {stem + "b|1", stem + "abcZ|2", stem + "abcA|3",
                                           stem + "a|4", stem + "ab|5"}));
    EntryList list;
    int total = 0;
    EXPECT_EQ(appendFile("BIG.IDX", list, total), read_done);
    EXPECT_EQ(entries(list),
              (Strings{stem + "a|4", stem + "ab|5", stem + "abc|2", stem + "abc|3", stem + "b|1"}));
    EXPECT_EQ(checkList(list), "");
    freeList(list);
}

// Records out of order anywhere in a long file, as far as its last chunk, are sorted as they
// load, and equal items stay in file order.
TEST(LargeIndex, ReadOutOfOrderAcrossChunksIsSorted) {
    TempDir dir;
    Strings items;
    for (int i = 0; i < 4100; ++i)
        items.push_back("item " + std::to_string(100000 + i / 2) + "|" + std::to_string(i));
    for (std::size_t at : {std::size_t{4099}, std::size_t{2048}, std::size_t{991}}) {
        SCOPED_TRACE("record " + std::to_string(at) + " moved to the front");
        Strings shuffled = items;
        std::rotate(shuffled.begin(), shuffled.begin() + at, shuffled.begin() + at + 1);
        dir.write("BIG.IDX", indexBytes("r|", shuffled));
        EntryList list;
        int total = 0;
        EXPECT_EQ(appendFile("BIG.IDX", list, total), read_done);
        Strings expected = items;
        // The moved record now comes before its twin.
        if (at % 2 == 1) std::swap(expected[at - 1], expected[at]);
        EXPECT_EQ(entries(list), expected);
        EXPECT_EQ(checkList(list), "");
        freeList(list);
    }
}

} // namespace
