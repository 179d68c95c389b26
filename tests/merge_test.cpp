/*
 * Drives the merge of a second index file into the one in memory, and the utilities menu it is
 * started from, through the program's own keys. Each test writes its index files, queues keys and
 * then runs the program, which stops when the keys are used up. The snapshot from a run gives the
 * list, its total and the change flag, while the screen is read directly afterwards. Tests that
 * run the program twice clear the key queue in between, because the fixture keeps it from one run
 * to the next.
 */
#include "files_fixture.h"
#include "store.h"
#include "store_testing.h"

#include <gtest/gtest.h>

using namespace kestralo;
using namespace kestralo::test;

namespace {

using Strings = std::vector<std::string>;

// The helper just queues keys; nothing is loaded or merged until the test calls run(), so files
// and allocation limits can be set up before that. The requester may open with a proposed name,
// which is why Alt-X goes ahead of the typed one.
struct Merge : FilesTest {
    // Loads MAIN.IDX, then merges the file typed as `other` from the utilities menu.
    void loadThenMerge(const std::string& other) {
        load("main");
        keys.type("u").type("m").ext(key::alt_x).type(other).ch(key::enter);
    }
};

TEST_F(Merge, EntriesAreSortedInAndDuplicatesMerged) {
    // The two lengths stand on either side of the limit for joined references: 510 + 2 + 510 =
    // 1022 still fits, 511 + 2 + 511 = 1024 does not.
    const std::string fits(510, '1');      // 510 + 510: fits with ", "
    const std::string long_refs(511, '2'); // 511 + 511: does not
    dir.write("MAIN.IDX",
              longIndexBytes("mine|1", {"Apple|3", "kiwi|" + long_refs, "pear|" + fits}));
    dir.write("OTHER.IDX", longIndexBytes("theirs|9", {"zebra|2", "apple|7", "banana|",
                                                       "KIWI|" + long_refs, "pear|" + fits}));
    loadThenMerge("other");
    Snapshot shot = run();
    // Items that differ in capitals alone count as duplicates, and the spelling in memory wins:
    // "Apple|3" takes in the 7 of "apple". Where the references would grow too long, both entries
    // stay, the one from memory first, each with its own spelling.
    EXPECT_EQ(shot.list, (Strings{"Apple|3, 7", "banana|", "kiwi|" + long_refs, "KIWI|" + long_refs,
                                  "pear|" + fits + ", " + fits, "zebra|2"}));
    // Three entries in memory plus five from the file, less the two that were joined (apple and
    // pear).
    EXPECT_EQ(shot.total, 6);
    EXPECT_EQ(shot.warnflag, 1);
    EXPECT_EQ(shot.filename, "MAIN.IDX"); // the name in memory stays
    EXPECT_EQ(shot.recent, "mine|1");     // the other file's recent is dropped
    EXPECT_EQ(shot.invariants, "");
    EXPECT_NE(rowText(3).find(" MAIN.IDX "), std::string::npos);
    EXPECT_NE(rowText(8).find(" MAIN MENU "), std::string::npos); // straight back
    EXPECT_EQ(keys.beeps(), 0);
}

TEST_F(Merge, FileMergedIntoItself) {
    const std::string long_refs(511, '2');
    dir.write("MAIN.IDX", longIndexBytes("r|", {"a|3", "b|", "c|" + long_refs}));
    loadThenMerge("main");
    Snapshot shot = run();
    // Every entry meets itself. References are appended without looking for repeats, so 3 becomes
    // "3, 3"; two empty ones join to an empty one with no stray comma; the 511 characters can't be
    // joined, so "c" is there twice.
    EXPECT_EQ(shot.list, (Strings{"a|3, 3", "b|", "c|" + long_refs, "c|" + long_refs}));
    EXPECT_EQ(shot.total, 4);
}

TEST_F(Merge, SignatureAndRecentOnlyMergesNothingYetMarksChanges) {
    dir.write("MAIN.IDX", indexBytes("r|", {"a|3"}));
    dir.write("EMPTY.IDX", indexBytes("x|1", {}));
    loadThenMerge("empty");
    Snapshot shot = run();
    EXPECT_EQ(shot.list, (Strings{"a|3"}));
    // The flag goes up once the merge has succeeded, even though no entry came in and the list is
    // the same as before.
    EXPECT_EQ(shot.warnflag, 1);
    EXPECT_NE(rowText(8).find(" MAIN MENU "), std::string::npos); // result 1
}

TEST_F(Merge, OutOfMemoryPartWayKeepsWhatWasMerged) {
    dir.write("MAIN.IDX", indexBytes("r|", {"m|1"}));
    dir.write("OTHER.IDX", indexBytes("r|", {"a|1", "b|2", "c|3"}));
    // Two allocations succeed, for "m" and "a", and the one for "b" fails.
    failAllocationAfter(2); // the loaded entry and the first merged one
    loadThenMerge("other");
    EXPECT_NE(run().screen.find("Out of memory."), std::string::npos);

    // The first run stopped at the message. To see what follows it, the same keys are queued again
    // with one more to answer the message, and the allocation limit is set anew because the first
    // run used it up.
    keys.keys.clear();
    failAllocationAfter(2);
    loadThenMerge("other");
    keys.ch('k');
    Snapshot shot = run();
    // What went in before the failure stays, so the flag must be set as well: "a" is in memory but
    // not in MAIN.IDX.
    EXPECT_EQ(shot.list, (Strings{"a|1", "m|1"}));
    EXPECT_EQ(shot.total, 2);
    EXPECT_EQ(shot.warnflag, 1);
    EXPECT_NE(rowText(8).find(" UTILITIES MENU "), std::string::npos); // result 0
}

// A file cut short merges its whole records and names the piece after them.
TEST_F(Merge, CutShortFileMergesItsWholeRecords) {
    dir.write("MAIN.IDX", indexBytes("r|", {"m|1"}));
    const std::string other = indexBytes("r|", {"a|1", "z|2"});
    // Losing one byte damages just the last record, so "a|1" is still whole and "z|2" is left out.
    dir.write("OTHER.IDX", other.substr(0, other.size() - 1));
    loadThenMerge("other");
    Snapshot shot = run();
    EXPECT_NE(shot.screen.find("File cut short: its partial last record is left out."),
              std::string::npos);
    EXPECT_EQ(keys.beeps(), 1);
    EXPECT_EQ(shot.list, (Strings{"a|1", "m|1"}));
    EXPECT_EQ(shot.warnflag, 1);
}

struct FailCase {
    const char* what;
    const char* typed;
    std::string bytes; // OTHER.IDX
    // Expected on the screen while the program waits for a key.
    const char* message;
};

TEST_F(Merge, FailuresMergeNothing) {
    const std::string good = indexBytes("r|", {"z|1"});
    // Each case fails at a different step. In the first, OTHER.IDX is good but another name is
    // typed. Cutting to 5 or 40 bytes makes the reading fail before any entry; changing the first
    // seven bytes leaves the length right but the signature wrong, which has a message of its own.
    const FailCase cases[] = {
        {"missing file", "none", good, "File not found."},
        {"short file", "other", good.substr(0, 5), "Can't read file."},
        {"no recent", "other", good.substr(0, 40), "Can't read file."},
        {"foreign file", "other", "ELORVAM" + good.substr(7), "Error: Not an Elorvan file."},
        {"refused name", "a:", good, "Invalid file name."},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one fixture, so the keys and both files are set up afresh for each.
        keys.keys.clear();
        dir.write("MAIN.IDX", indexBytes("r|", {"m|1"}));
        dir.write("OTHER.IDX", c.bytes);
        loadThenMerge(c.typed);
        Snapshot shot = run(); // looked at while the message waits
        EXPECT_NE(shot.screen.find(c.message), std::string::npos);
        EXPECT_EQ(shot.list, (Strings{"m|1"}));
        // These failures come before the first entry is merged, so the flag stays down, unlike
        // running out of memory or a file cut short part way.
        EXPECT_EQ(shot.warnflag, 0);
        EXPECT_NE(rowText(8).find(" UTILITIES MENU "), std::string::npos);
    }
}

TEST_F(Merge, OnlyIntoAnIndexInMemory) {
    dir.write("OTHER.IDX", indexBytes("r|", {"z|1"}));
    // No name is queued: with nothing loaded, Merge refuses at once instead of opening its
    // requester, though a good file is there.
    keys.type("u").type("2");
    Snapshot shot = run();
    EXPECT_NE(shot.screen.find("No data in memory."), std::string::npos);
    EXPECT_EQ(keys.beeps(), 1);
    EXPECT_TRUE(shot.list.empty());
    EXPECT_NE(rowText(8).find(" UTILITIES MENU "), std::string::npos);
}

TEST_F(Merge, EscInTheRequesterReturnsToTheMenu) {
    dir.write("MAIN.IDX", indexBytes("r|", {"m|1"}));
    load("main");
    keys.type("u").type("m");
    // Without an Esc in the queue the run stops with the requester open, so its contents can be
    // checked. The second run repeats the way there and adds the Esc.
    Snapshot asking = run();
    EXPECT_NE(asking.screen.find(" MERGE "), std::string::npos);
    EXPECT_NE(asking.screen.find("DISK FILES"), std::string::npos);
    // The one index file listed is the one in memory: no name is proposed.
    EXPECT_EQ(textAt(26, 7, 36), std::string(36, ' '));

    keys.keys.clear();
    load("main");
    keys.type("u").type("m").ch(key::escape);
    Snapshot shot = run();
    EXPECT_EQ(shot.warnflag, 0);
    EXPECT_NE(rowText(8).find(" UTILITIES MENU "), std::string::npos);
    EXPECT_EQ(keys.beeps(), 0);
}

using Utilities = FilesTest;

TEST_F(Utilities, MenuAndAboutBox) {
    keys.type("u");
    runProgram(keys); // the screen as the last key read left it
    EXPECT_EQ(textAt(33, 8, 16), " UTILITIES MENU ");
    EXPECT_EQ(textAt(32, 10, 19), " 1. About          ");
    EXPECT_EQ(textAt(32, 11, 19), " 2. Merge          ");
    EXPECT_EQ(textAt(32, 12, 19), " 3. Settings       ");
    EXPECT_EQ(textAt(32, 13, 19), " 4. Statistics     ");
    EXPECT_EQ(textAt(32, 14, 19), " 5. Exit           ");
    EXPECT_EQ(attrAt(32, 10), 0x4F); // the bar starts on About
    EXPECT_EQ(attrAt(32, 11), 0x1E);
    EXPECT_EQ(attrAt(31, 8), 0x17);
    EXPECT_EQ(textAt(2, 2, 9), "Menu mode");
    // The string counts from 0 and the screen from 1, so substr(1, ...) begins at column 2.
    EXPECT_EQ(rowText(25).substr(1, 33), "Select by number or first letter.");

    keys.keys.clear();
    keys.type("u").type("a");
    runProgram(keys);
    EXPECT_NE(rowText(8).find(" ABOUT KESTRALO "), std::string::npos);
    EXPECT_EQ(textAt(18, 10, 27), "Kestralo v. 1.01 (02/19/93)");
    EXPECT_EQ(attrAt(18, 10), 0x4F);
    EXPECT_EQ(attrAt(13, 8), 0x47);
    EXPECT_EQ(attrAt(columnOf(8, "ABOUT"), 8), 0x4E);
    // The text begins at column 18 and may reach column 65, which allows 48 characters a line; the
    // cells just after that must be blank and still in the box's colour.
    for (int row = 10; row <= 14; ++row) {
        EXPECT_NE(textAt(18, row, 5), "     ") << row; // five lines
        EXPECT_EQ(textAt(66, row, 2), "  ") << row;    // each ends by column 65
        EXPECT_EQ(attrAt(66, row), 0x40) << row;
    }
    EXPECT_EQ(textAt(2, 2, 39), "Registration and copyright information.");
    EXPECT_EQ(rowText(25).substr(1, 26), "Press any key to continue.");

    // A key brings the menu back; Esc leaves it.
    keys.keys.clear();
    // The 'x' closes the About box, which takes any key, and Esc then leaves the utilities menu.
    keys.type("u").type("a").ch('x').ch(key::escape);
    Snapshot shot = run();
    EXPECT_NE(rowText(8).find(" MAIN MENU "), std::string::npos);
    EXPECT_TRUE(shot.list.empty());
    EXPECT_EQ(shot.warnflag, 0);
}

TEST_F(Utilities, ExitKeysAndTheRememberedBar) {
    for (int exit_key : {int('5'), int('e'), int('E'), key::escape}) {
        keys.keys.clear();
        keys.type("u").ch(exit_key);
        runProgram(keys);
        EXPECT_NE(rowText(8).find(" MAIN MENU "), std::string::npos) << exit_key;
    }
    // After a successful merge the next visit starts on Merge; after Exit on About.
    dir.write("MAIN.IDX", indexBytes("r|", {"m|1"}));
    keys.keys.clear();
    load("main");
    // Merging MAIN.IDX into itself is the shortest way to a merge that succeeds. That returns to
    // the main menu, so the last 'u' opens the utilities menu a second time, with the bar on row
    // 11.
    keys.type("u").type("m").ext(key::alt_x).type("main").ch(key::enter).type("u");
    runProgram(keys);
    EXPECT_EQ(attrAt(32, 11), 0x4F);
    keys.keys.clear();
    // Down puts the bar on Merge before Esc leaves. The next visit still starts on About, so
    // moving the bar is not enough to have it remembered.
    keys.type("u").ext(key::down).ch(key::escape).type("u");
    runProgram(keys);
    EXPECT_EQ(attrAt(32, 10), 0x4F);
}

} // namespace
