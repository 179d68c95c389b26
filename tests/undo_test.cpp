// The journal of an index's changes: each kind of step taken back and made again, the
// limit of steps, the steps dropped, and the records the journal holds and frees.
#include "harness.h"
#include "merge.h"
#include "store.h"
#include "undo.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestralo;
using test::buildList;
using test::checkList;
using test::entries;
using List = std::vector<std::string>;

namespace {

Entry* record(const std::string& item, const std::string& pages) {
    Entry* rec = newRecord();
    rec->description = item;
    rec->references = pages;
    return rec;
}

Entry* findItem(const EntryList& list, const std::string& item) {
    for (Entry* e = list.first; e; e = e->next)
        if (e->description == item) return e;
    return nullptr;
}

// A list, its settings and its journal; every record is freed at the end, and none may
// be left live then.
struct JournalFixture : ::testing::Test {
    EntryList list;
    IndexSettings settings;
    Journal journal;
    JournalTarget target{list, settings};

    void TearDown() override {
        forgetSteps(journal);
        freeList(list);
        setEntryOrder(OrderSettings{});
        EXPECT_EQ(liveRecords(), 0);
    }
    // The list as texts, its links, order and count checked.
    List texts() {
        EXPECT_EQ(checkList(list), "");
        return entries(list);
    }
    void store(const std::string& item, const std::string& pages) {
        JournalStep step;
        step.label = item;
        Entry* rec = record(item, pages);
        linkNoted(list, step, rec);
        step.stored = rec;
        addStep(journal, std::move(step));
    }
};

const List maps = {"apple|1", "maps|2", "maps^portolan|3", "zebra|4"};

// Each step made on `maps`: undone it gives the list back, redone the list it made, twice
// round, so that what undo left is what redo starts from.
TEST_F(JournalFixture, EachStepKindTakenBackAndMadeAgain) {
    struct Case {
        const char* name;
        std::function<void(JournalFixture&, JournalStep&)> make;
        List after;
    };
    const Case cases[] = {
        {"store new",
         [](JournalFixture& f, JournalStep& step) {
             Entry* rec = record("mango", "5");
             EXPECT_EQ(linkNoted(f.list, step, rec), 1);
         },
         {"apple|1", "mango|5", "maps|2", "maps^portolan|3", "zebra|4"}},
        {"store merged",
         [](JournalFixture& f, JournalStep& step) {
             Entry* rec = record("MAPS", "7");
             EXPECT_EQ(linkNoted(f.list, step, rec), 0);
             EXPECT_EQ(rec, findItem(f.list, "maps"));
         },
         {"apple|1", "maps|2, 7", "maps^portolan|3", "zebra|4"}},
        {"delete",
         [](JournalFixture& f, JournalStep& step) {
             detachNoted(f.list, step, findItem(f.list, "maps"));
         },
         {"apple|1", "maps^portolan|3", "zebra|4"}},
        {"delete the head",
         [](JournalFixture& f, JournalStep& step) { detachNoted(f.list, step, f.list.first); },
         {"maps|2", "maps^portolan|3", "zebra|4"}},
        {"edit in place",
         [](JournalFixture& f, JournalStep& step) {
             Entry texts{"Maps", "2, 9"};
             retextNoted(step, findItem(f.list, "maps"), texts);
         },
         {"apple|1", "Maps|2, 9", "maps^portolan|3", "zebra|4"}},
        {"edit moving and merging",
         [](JournalFixture& f, JournalStep& step) {
             detachNoted(f.list, step, findItem(f.list, "zebra"));
             Entry* moved = record("apple", "4");
             linkNoted(f.list, step, moved);
             detachNoted(f.list, step, findItem(f.list, "maps^portolan"));
             Entry* sub = record("apple^portolan", "3");
             linkNoted(f.list, step, sub);
         },
         {"apple|1, 4", "apple^portolan|3", "maps|2"}},
        {"merge of a file",
         [](JournalFixture& f, JournalStep& step) {
             std::vector<Entry*> records = {record("zebra", "8"), record("aardvark", "1"),
                                            record("maps^globes", "6"), record("zebra", "9"),
                                            record("aardvark", "2")};
             EXPECT_EQ(linkAll(f.list, records, nullptr, &step.changes), 2);
         },
         {"aardvark|1, 2", "apple|1", "maps|2", "maps^globes|6", "maps^portolan|3",
          "zebra|4, 8, 9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buildList(list, maps);
        JournalStep step;
        step.kind = StepKind::edit;
        c.make(*this, step);
        addStep(journal, std::move(step));
        ASSERT_EQ(texts(), c.after);
        for (int round = 0; round < 2; ++round) {
            ASSERT_NE(undoStep(journal, target), nullptr);
            EXPECT_EQ(texts(), maps);
            EXPECT_EQ(list.size, 4);
            ASSERT_NE(redoStep(journal, target), nullptr);
            EXPECT_EQ(texts(), c.after);
            EXPECT_EQ(list.size, static_cast<int>(c.after.size()));
        }
        forgetSteps(journal);
        freeList(list);
        EXPECT_EQ(liveRecords(), 0);
    }
}

// A deleted twin goes back to its own place among the entries of its text, not the first.
TEST_F(JournalFixture, DeletedTwinReturnsToItsPlace) {
    const List twins = {"maps|a", "maps|b", "maps|c"};
    buildList(list, twins);
    JournalStep step;
    detachNoted(list, step, list.first->next);
    addStep(journal, std::move(step));
    EXPECT_EQ(texts(), (List{"maps|a", "maps|c"}));
    undoStep(journal, target);
    EXPECT_EQ(texts(), twins);
}

TEST_F(JournalFixture, ClearGivesBackTheListAndSettings) {
    settings.order = {SortRule::letter_by_letter, ""};
    ASSERT_TRUE(setEntryOrder(settings.order));
    buildList(list, {"Newark|1", "New York|2"});
    settings.references.last_page = 300;
    JournalStep step;
    step.kind = StepKind::clear;
    step.before = settings;
    clearNoted(list, step);
    settings = {};
    setEntryOrder(settings.order);
    step.after = settings;
    addStep(journal, std::move(step));
    EXPECT_EQ(texts(), List{});

    undoStep(journal, target);
    EXPECT_EQ(texts(), (List{"Newark|1", "New York|2"}));
    EXPECT_EQ(settings.order.sort_rule, SortRule::letter_by_letter);
    EXPECT_EQ(settings.references.last_page, 300);
    EXPECT_LT(compareItems("Newark", "New York"), 0); // the order came back with the list

    redoStep(journal, target);
    EXPECT_EQ(texts(), List{});
    EXPECT_EQ(settings.references.last_page, 0);
    EXPECT_GT(compareItems("Newark", "New York"), 0);
}

// Entries equal in the root order (case aside) but not in Turkish, where I is the capital of
// dotless ı: sorting back alone would keep them in the Turkish order; undo gives them back
// in their own.
TEST_F(JournalFixture, OrderChangeUndoneGivesBackTheOrderOfEqualEntries) {
    ASSERT_EQ(compareItems("istanbul", "Istanbul"), 0);
    const List before = {"apple|1", "istanbul|2", "Istanbul|3", "zebra|4"};
    buildList(list, before);

    JournalStep step;
    step.kind = StepKind::settings;
    step.before = settings;
    noteEqualRuns(list, step);
    settings.order.language = "tr";
    ASSERT_TRUE(setEntryOrder(settings.order));
    sortList(list);
    step.after = settings;
    addStep(journal, std::move(step));
    const List after = {"apple|1", "Istanbul|3", "istanbul|2", "zebra|4"};
    ASSERT_EQ(texts(), after);

    for (int round = 0; round < 2; ++round) {
        undoStep(journal, target);
        EXPECT_EQ(settings.order.language, "");
        EXPECT_EQ(texts(), before);
        redoStep(journal, target);
        EXPECT_EQ(settings.order.language, "tr");
        EXPECT_EQ(texts(), after);
    }
}

TEST_F(JournalFixture, KeepsTheLastHundredSteps) {
    for (int i = 0; i < 101; ++i) store("item " + std::to_string(i), "1");
    int undone = 0;
    while (undoStep(journal, target)) ++undone;
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(texts(), List{"item 0|1"});
    EXPECT_EQ(liveRecords(), 101); // those taken back wait for redo
    while (redoStep(journal, target)) --undone;
    EXPECT_EQ(undone, 0);
    EXPECT_EQ(list.size, 101);
}

TEST_F(JournalFixture, NewStepDropsTheRedoStepsAndFreesTheirRecords) {
    store("a", "1");
    store("b", "2");
    store("c", "3");
    undoStep(journal, target);
    undoStep(journal, target);
    EXPECT_EQ(liveRecords(), 3);
    store("d", "4");
    EXPECT_EQ(redoStep(journal, target), nullptr);
    EXPECT_EQ(liveRecords(), 2);
    EXPECT_EQ(texts(), (List{"a|1", "d|4"}));
    undoStep(journal, target);
    undoStep(journal, target);
    EXPECT_EQ(undoStep(journal, target), nullptr);
    EXPECT_EQ(texts(), List{});
}

// Forgetting (a Load) frees the records that only the journal held: deleted entries and
// those whose storing was taken back.
TEST_F(JournalFixture, ForgettingFreesWhatOnlyTheJournalHeld) {
    buildList(list, maps);
    JournalStep step;
    detachNoted(list, step, findItem(list, "zebra"));
    addStep(journal, std::move(step));
    store("mango", "5");
    undoStep(journal, target);
    EXPECT_EQ(liveRecords(), 5);
    forgetSteps(journal);
    EXPECT_EQ(liveRecords(), 3);
    EXPECT_EQ(undoStep(journal, target), nullptr);
    EXPECT_EQ(redoStep(journal, target), nullptr);
}

TEST_F(JournalFixture, LatestStoreFollowsItsEntry) {
    EXPECT_FALSE(latestStored(journal).found);
    store("a", "1");
    store("b", "2");
    Entry* b = findItem(list, "b");
    EXPECT_EQ(latestStored(journal).entry, b);
    JournalStep step;
    detachNoted(list, step, b);
    addStep(journal, std::move(step));
    EXPECT_TRUE(latestStored(journal).found);
    EXPECT_EQ(latestStored(journal).entry, nullptr); // deleted: nothing is left of it
    undoStep(journal, target);
    EXPECT_EQ(latestStored(journal).entry, b);
    undoStep(journal, target);
    EXPECT_EQ(latestStored(journal).entry, findItem(list, "a"));
}

} // namespace
