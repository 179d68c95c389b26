// Faults across the program: every allocation of a run made to fail in turn, and every
// write of a save. After each the list holds, the files saved stay whole, the user sees
// the message, and the program goes on.
#include "console.h"
#include "dosfs.h"
#include "dosfs_testing.h"
#include "files_fixture.h"
#include "harness.h"
#include "store.h"
#include "store_testing.h"

#include <gtest/gtest.h>

using namespace kestralo;

namespace {

const std::string book = test::indexBytes("Pear|2", {"Apple|12", "Fig|4", "Pear|2", "Plum|8"});
const std::string other = test::indexBytes("", {"Banana|3", "Fig|5", "Quince|1"});

struct FaultRun {
    std::vector<std::string> messages; // the fault messages the user was shown
    std::string invariants;            // the first broken invariant, if any
    bool went_on = false;              // every key of the script was read
    std::string saved;                 // SAVED.IDX as written
    std::string expected_saved;        // the list when it was saved, as a file
};

// Load BOOK.IDX, type two entries, save as SAVED.IDX, edit an entry with F2, merge
// OTHER.IDX. A message that waits for a key gets one, as a user would give it.
FaultRun runScript(int fail_allocation) {
    test::TempDir dir;
    dir.write("BOOK.IDX", book);
    dir.write("OTHER.IDX", other);
    test::ScriptRun script;
    HeadlessBackend& keys = script.keys;
    keys.type("l").ch(13);
    test::typeEntries(keys, {"Cherry|7", "Date|9"});
    keys.type("s").ext(key::alt_x).type("SAVED").ch(13);
    const size_t after_save = keys.keys.size(); // keys left once the save is done
    keys.type("f").type("plum").ch(13).ch(13).ext(key::alt_x).type("Prune").ext(key::f2);
    keys.ch(27).ch(27);
    keys.type("u").type("m").ext(key::alt_x).type("OTHER").ch(13);

    FaultRun run;
    ProgramState*& state = script.state;
    bool dismissing = false;
    script.each_key = [&] {
        // While a fault's message waits, the mode has not shown the new count yet.
        bool fault_message =
            textAt(2, 2, 14) == "Out of memory." || textAt(2, 2, 10) == "Disk full.";
        if (state && run.invariants.empty())
            run.invariants = test::checkInvariants(*state, !fault_message);
        if (keys.keys.size() == after_save && state) {
            Entry* first = state->list.first;
            std::vector<std::string> items;
            for (Entry* e = first; e; e = e->next)
                items.push_back(std::string(e->description) + "|" + e->references);
            run.expected_saved = test::indexBytes(
                std::string(state->recent.description) + "|" + state->recent.references, items);
        }
        // A fault's message waiting for its key gets one that the script does not count.
        if (!dismissing && fault_message && textAt(2, 25, 26) == "Press any key to continue.") {
            run.messages.push_back(textAt(2, 2, 20));
            keys.keys.push_front(' ');
            dismissing = true;
        } else {
            dismissing = false;
        }
    };
    failAllocationAt(fail_allocation);
    script.run([&] { run.went_on = true; });
    EXPECT_EQ(dir.read("BOOK.IDX"), book) << "a file read is never changed";
    EXPECT_EQ(dir.read("OTHER.IDX"), other);
    run.saved = dir.read("SAVED.IDX");
    return run;
}

TEST(Faults, EveryAllocationFailsInTurn) {
    int before = allocationsMade();
    FaultRun clean = runScript(0);
    const int allocations = allocationsMade() - before;
    ASSERT_EQ(clean.messages, std::vector<std::string>{});
    ASSERT_TRUE(clean.went_on);
    ASSERT_EQ(clean.saved, clean.expected_saved);
    // 4 loaded, 2 typed, 1 stored by edit, 3 merged.
    ASSERT_EQ(allocations, 10);
    for (int nth = 1; nth <= allocations; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth) + " fails");
        FaultRun run = runScript(nth);
        EXPECT_EQ(run.messages, std::vector<std::string>{"Out of memory.      "});
        EXPECT_EQ(run.invariants, "");
        EXPECT_TRUE(run.went_on);
        EXPECT_EQ(run.saved, run.expected_saved) << "what was saved is what was in memory";
    }
}

struct SaveFault {
    FileStep step;
    int nth;
};

TEST(Faults, EveryWriteOfASaveFailsInTurn) {
    // The index in memory: BOOK.IDX with one more entry, saved over BOOK.IDX: the
    // signature, recent and five records are seven writes, then the flush and the rename.
    std::vector<SaveFault> faults;
    for (int nth = 1; nth <= 7; ++nth) faults.push_back({step_write, nth});
    faults.push_back({step_flush, 1});
    faults.push_back({step_rename, 1});
    for (const SaveFault& fault : faults) {
        SCOPED_TRACE("step " + std::to_string(fault.step) + " #" + std::to_string(fault.nth));
        test::TempDir dir;
        dir.write("BOOK.IDX", book);
        test::ScriptRun script;
        HeadlessBackend& keys = script.keys;
        keys.type("l").ch(13);
        test::typeEntries(keys, {"Cherry|7"});
        keys.type("s").ch(13).ch(13); // the name proposed, then Enter on the replace warning
        std::vector<std::string> messages;
        int warnflag = -1;
        script.each_key = [&] {
            if (textAt(2, 25, 26) == "Press any key to continue." &&
                (messages.empty() || keys.keys.size() > 1))
                messages.push_back(textAt(2, 2, 10));
        };
        failFileStep(fault.step, fault.nth);
        script.run([&] {
            if (script.state) warnflag = script.state->unsaved_changes;
        });
        clearFileFaults();
        EXPECT_EQ(messages, std::vector<std::string>{"Disk full."});
        EXPECT_EQ(dir.read("BOOK.IDX"), book) << "the old file stays byte for byte";
        EXPECT_EQ(warnflag, 1);
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
            (void)entry;
            ++files;
        }
        EXPECT_EQ(files, 1) << "no temporary file is left";
    }
}

} // namespace
