/*
 * Plays keystrokes into the edit/delete mode that opens from a found entry, and checks what it
 * shows and what it does to the index. A Scenario queues the script through chained calls:
 * enterEntries fills the index, startFind types a search, and Enter on the match opens the mode.
 * mark() names a point in the script; run() plays everything and must come before s["name"] reads
 * the screen, list and counters of that point. Esc goes back to the find while a match is left.
 * One test asks calcEditField directly which move a key makes.
 */
#include "find.h"
#include "find_scenario.h"
#include "store.h"
#include "store_testing.h"

#include <gtest/gtest.h>

using namespace kestralo;
using kestralo::test::Scenario;
using List = std::vector<std::string>;

namespace {

// Given in sorted order, as the index keeps it, so the list of an unchanged snapshot equals it.
// The search ban lands on the middle entry, which has a neighbour on each side.
const List three = {"Apple|3", "Banana|5", "Cherry|4"};

} // namespace

TEST(CalcEditField, EveryMovingKeySwitchesFieldsAndOnlyF2Stores) {
    using enum EditorExit;
    using M = FieldMove;
    struct Case {
        EditorExit exitcode;
        FieldMove field1, field2;
    };
    // Only the five exits up, left, down, right and cr depend on the field: they lead from field 1
    // to the pages and from field 2 back to the item. The other eight give the same move from both
    // fields.
    const Case cases[] = {
        {save, M::store, M::store},   {esc, M::leave, M::leave},        {up, M::pages, M::item},
        {left, M::pages, M::item},    {down, M::pages, M::item},        {right, M::pages, M::item},
        {cr, M::pages, M::item},      {pgup, M::previous, M::previous}, {pgdn, M::next, M::next},
        {c_home, M::first, M::first}, {c_end, M::last, M::last},        {del, M::remove, M::remove},
        {stay, M::leave, M::leave},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calcEditField(c.exitcode, 1), c.field1) << static_cast<int>(c.exitcode);
        EXPECT_EQ(calcEditField(c.exitcode, 2), c.field2) << static_cast<int>(c.exitcode);
    }
}

TEST(EditMode, TitleAndLinesWhileTheModeLastsAndFindAfterIt) {
    Scenario s;
    s.enterEntries(three).startFind("ban").ch(key::enter).mark("edit");
    // The first Esc leaves edit mode for the find, the second leaves the find.
    s.ch(key::escape).mark("find").ch(key::escape);
    s.run();
    const auto& e = s["edit"];
    EXPECT_NE(e.boxTop().find(" EDIT/DELETE "), std::string::npos);
    EXPECT_EQ(e.boxTop().find("FIND"), std::string::npos);
    EXPECT_EQ(e.text(35, 5, 13), " EDIT/DELETE "); // columns 35 to 47
    EXPECT_EQ(e.attr(34, 5), 0x17);
    EXPECT_EQ(e.attr(36, 5), 0x1E);
    EXPECT_EQ(e.message(), "Edit/Delete mode");
    EXPECT_EQ(e.prompt(), "Esc = Exit  F2 = Save  PgDn = Next  PgUp = Previous  F10 = Delete");
    EXPECT_EQ(e.item(), "Banana");
    // Row 8 is the item field, where the mode starts; the pages field is on row 11.
    EXPECT_EQ(e.curx, 26);
    EXPECT_EQ(e.cury, 8);

    const auto& f = s["find"];
    EXPECT_EQ(f.text(38, 5, 6), " FIND ");
    EXPECT_EQ(f.boxTop().find("EDIT"), std::string::npos);
    EXPECT_EQ(f.item(), "Banana"); // still a match: shown again
    EXPECT_EQ(f.message(), "Match found.");
}

TEST(EditMode, MovedEntrySearchGoesOnFromItsNewPlace) {
    const List list = {"Banana|5", "Cherry|4", "Mango|8", "Peach|1", "Tangerine|2", "Zucchini|2"};
    Scenario s;
    s.enterEntries(list).startFind("an").ch(key::enter);
    // Alt+X empties the field first, so the typed text replaces the item; without it the text
    // would go in before the old one.
    s.ext(key::alt_x).type("Nut").ext(key::f2).mark("stored");
    // Paging in edit mode follows the whole list, not the search: Peach does not contain "an".
    s.ext(key::pgdn).mark("next").ext(key::pgup).mark("back");
    s.ch(key::escape).mark("found");
    s.ch(key::tab).mark("no more").ch('x').mark("again").ch(key::escape);
    s.run();

    const auto& st = s["stored"];
    // Nut sorts between Mango and Peach and takes its pages along; the entry only moves, so the
    // total stays 6.
    EXPECT_EQ(st.list,
              (List{"Cherry|4", "Mango|8", "Nut|5", "Peach|1", "Tangerine|2", "Zucchini|2"}));
    EXPECT_EQ(st.total, 6);
    EXPECT_EQ(st.warnflag, 1);
    EXPECT_EQ(st.item(), "Nut");
    EXPECT_EQ(st.pages(), "5");
    EXPECT_EQ(st.message(), "Entry stored.");
    EXPECT_EQ(st.count(), "Total Entries:    6");
    EXPECT_EQ(s["next"].item(), "Peach");
    EXPECT_EQ(s["back"].item(), "Nut");
    // Forwards from Nut: Mango lies behind, Tangerine ahead.
    EXPECT_EQ(s["found"].item(), "Tangerine");
    EXPECT_EQ(s["found"].message(), "Match found.");
    EXPECT_EQ(s["no more"].message(), "No more matches.");
    EXPECT_EQ(s["again"].item(), "Tangerine");
}

TEST(EditMode, NoMatchAheadAfterAnEditEndsFindMode) {
    const List list = {"Banana|5", "Cherry|4", "Mango|8", "Tangerine|2", "Zucchini|2"};
    Scenario s;
    s.enterEntries(list).startFind("an").ch(key::tab).ch(key::tab).mark("third");
    // Zz sorts after Zucchini and becomes the last entry, so the search has nothing ahead of it.
    // Banana and Mango still match, but it does not start over from the top.
    s.ch(key::enter).ext(key::alt_x).type("Zz").ext(key::f2).ch(key::escape);
    s.mark("no more").ch('x');
    auto end = s.run();
    EXPECT_EQ(s["third"].item(), "Tangerine");
    EXPECT_EQ(s["no more"].message(), "No more matches.");
    EXPECT_EQ(s["no more"].prompt(), "Press any key to continue.");
    EXPECT_EQ(end.message(), "Menu mode");
    EXPECT_EQ(end.list, (List{"Banana|5", "Cherry|4", "Mango|8", "Zucchini|2", "Zz|2"}));
}

TEST(EditMode, ChangeIntoAnExistingItemMerges) {
    Scenario s;
    s.enterEntries(three).startFind("ban").ch(key::enter);
    s.ext(key::alt_x).type("apple").ext(key::f2).mark("merged").ext(key::pgdn).mark("next");
    s.ch(key::escape).ch(key::escape);
    auto end = s.run();
    const auto& m = s["merged"];
    // The comparison ignores case: apple meets Apple, the stored spelling wins, the pages 3 and 5
    // are joined, and Banana's own entry goes, which brings the total from 3 to 2.
    EXPECT_EQ(m.list, (List{"Apple|3, 5", "Cherry|4"}));
    EXPECT_EQ(m.total, 2);
    EXPECT_EQ(m.count(), "Total Entries:    2");
    EXPECT_EQ(m.item(), "Apple");
    EXPECT_EQ(m.pages(), "3, 5");
    EXPECT_EQ(s["next"].item(), "Cherry");
    EXPECT_EQ(end.total, 2);
}

TEST(EditMode, F2OnAnUnchangedEntryKeepsItsPlace) {
    // Two entries "Fig" whose references do not fit together stand side by side; the
    // stored one keeps its place before the other. Kiwi, stored unchanged, stays too.
    const std::string long_refs(1000, '1'), other_refs(30, '2'); // too long to join
    const List list = {"Apple|1", "Fig|" + long_refs, "Fig|" + other_refs, "Kiwi|2"};
    Scenario s;
    s.enterEntries(list).mark("before").startFind("fig").ch(key::enter);
    // A page number of 1000 digits is no page: the first F2 shows the finding.
    s.ext(key::f2).ext(key::f2).mark("fig").ch(key::escape).ch(key::escape);
    // Kiwi's page 2 is a valid number, so one F2 stores it, where Fig needed two.
    s.startFind("kiwi").ch(key::enter).ext(key::f2).mark("kiwi").ch(key::escape).ch(key::escape);
    s.run();
    EXPECT_EQ(s["before"].list, list);
    EXPECT_EQ(s["fig"].list, list);
    // The field shows its start in its 30 cells, as the editor does.
    EXPECT_EQ(s["fig"].pages(), long_refs.substr(0, 29) + "»");
    EXPECT_EQ(s["fig"].total, 4);
    EXPECT_EQ(s["fig"].beeps, s["before"].beeps + 2);
    EXPECT_EQ(s["kiwi"].list, s["fig"].list);
    EXPECT_EQ(s["kiwi"].item(), "Kiwi");
}

// An edited twin keeps its place among the entries of its item, whatever its new pages or
// the case of its item: its references never go behind its twin's.
TEST(EditMode, EditedTwinKeepsItsPlaceAmongItsItem) {
    const std::string long_refs(1000, '1'), other_refs(30, '2'); // too long to join
    const List list = {"Apple|1", "Fig|" + long_refs, "Fig|" + other_refs, "Kiwi|2"};
    Scenario s;
    s.enterEntries(list).startFind("fig").ch(key::enter).ch(key::tab).ext(key::alt_x).type("1, 2");
    // A pages text of 30 digits is no page: the second F2 stores it.
    s.ext(key::f2)
        .mark("first")
        .ext(key::pgdn)
        .ext(key::alt_x)
        .type("FIG")
        .ext(key::f2)
        .ext(key::f2);
    s.mark("second").ext(key::pgup).mark("back").ch(key::escape).ch(key::escape);
    s.run();
    // With "1, 2" in place of the 1000 digits, the references of both twins would fit into one
    // entry, yet the edit does not join them: the total stays 4.
    EXPECT_EQ(s["first"].list, (List{"Apple|1", "Fig|1, 2", "Fig|" + other_refs, "Kiwi|2"}));
    EXPECT_EQ(s["first"].pages(), "1, 2");
    EXPECT_EQ(s["first"].warnflag, 1);
    EXPECT_EQ(s["first"].total, 4);
    // PgDn also went from the pages field to the item field, so Alt+X and FIG changed the item of
    // the second twin. Only its case differs, and it stays behind the first.
    EXPECT_EQ(s["second"].list, (List{"Apple|1", "Fig|1, 2", "FIG|" + other_refs, "Kiwi|2"}));
    EXPECT_EQ(s["second"].item(), "FIG");
    EXPECT_EQ(s["back"].pages(), "1, 2");
}

TEST(EditMode, EnterOnlySwitchesFields) {
    Scenario s;
    s.enterEntries(three).startFind("ban").ch(key::enter).mark("item");
    s.ch(key::enter).mark("pages").ch(key::enter).mark("item again");
    s.ch(key::escape).ch(key::escape);
    s.run();
    EXPECT_EQ(s["item"].cury, 8);
    EXPECT_EQ(s["pages"].cury, 11);
    EXPECT_EQ(s["item again"].cury, 8);
    for (const char* at : {"pages", "item again"}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(s[at].list, three);
        EXPECT_EQ(s[at].message(), "Edit/Delete mode");
        EXPECT_EQ(s[at].beeps, s["item"].beeps);
    }
}

TEST(EditMode, UnstoredTypingIsDroppedByEveryOtherKey) {
    struct Case {
        const char* name;
        int scan; // 0: Esc
        const char* shown;
    };
    const Case cases[] = {
        {"PgDn", key::pgdn, "Cherry"},
        {"PgUp", key::pgup, "Apple"},
        {"Ctrl+Home", key::ctrl_home, "Apple"},
        {"Ctrl+End", key::ctrl_end, "Cherry"},
        {"Esc", 0, "Banana"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        // Typing in the item field starts before its text, in the pages field after it: Banana
        // becomes xyzBanana and 5 becomes 599.
        s.enterEntries(three).startFind("ban").ch(key::enter).type("xyz").ch(key::tab);
        s.type("99").mark("typed");
        // Esc is a plain character and goes through ch(), while the other keys are scan codes for
        // ext(), so 0 is free to mark it.
        if (c.scan)
            s.ext(c.scan);
        else
            s.ch(key::escape);
        // F2 now stores the fresh copy of whatever is shown (ignored in find mode).
        s.mark("moved").ext(key::f2).mark("stored").ch(key::escape).ch(key::escape);
        s.run();
        EXPECT_EQ(s["typed"].item(), "xyzBanana");
        EXPECT_EQ(s["typed"].pages(), "599");
        EXPECT_EQ(s["moved"].item(), c.shown);
        EXPECT_EQ(s["moved"].list, three);
        // In the four cases that stay in edit mode, a leftover of the typing would be stored by
        // this F2 and show up in the list.
        EXPECT_EQ(s["stored"].list, three);
        EXPECT_EQ(s["stored"].item(), c.shown);
    }
}

TEST(EditMode, EmptyItemIsNotStored) {
    Scenario s;
    s.enterEntries(three).startFind("ban").ch(key::enter).ext(key::alt_x).mark("empty");
    s.ext(key::f2).mark("message").ch('x');
    s.mark("after").ch(key::escape).ch(key::escape);
    s.run();
    EXPECT_EQ(s["empty"].item(), "");
    EXPECT_EQ(s["message"].message(), "No item.");
    EXPECT_EQ(s["message"].prompt(), "Press any key to continue.");
    EXPECT_EQ(s["message"].beeps, s["empty"].beeps + 1);
    // The refused store drops the emptied field: the entry is shown again with its stored item and
    // pages, and the mode goes on.
    EXPECT_EQ(s["after"].item(), "Banana");
    EXPECT_EQ(s["after"].pages(), "5");
    EXPECT_EQ(s["after"].message(), "Edit/Delete mode");
    EXPECT_EQ(s["after"].list, three);
}

TEST(EditMode, OutOfMemoryOnStoreKeepsTheEntryWhole) {
    Scenario s;
    s.enterEntries(three).startFind("ban").ch(key::enter).ext(key::alt_x).type("Zebra");
    // at() runs its code when the script gets there, so the entries and the search before it still
    // have their memory and the store is the first to meet the failure.
    s.at([] { failAllocationAfter(0); }).ext(key::f2).mark("message").ch('x');
    // The failing must end here, since the same change is made again below and has to succeed.
    s.at([] { failAllocationAfter(-1); }).mark("after");
    s.ext(key::alt_x).type("Zebra").ext(key::f2).mark("stored").ch(key::escape).ch(key::escape);
    s.run();
    EXPECT_EQ(s["message"].message(), "Out of memory.");
    EXPECT_EQ(s["message"].prompt(), "Press any key to continue.");
    EXPECT_EQ(s["message"].list, three);
    EXPECT_EQ(s["after"].list, three);
    EXPECT_EQ(s["after"].total, 3);
    EXPECT_EQ(s["after"].item(), "Banana");
    // The second try moves Banana as if the first had not been made: one entry, in its new place,
    // with its page 5.
    EXPECT_EQ(s["stored"].list, (List{"Apple|3", "Cherry|4", "Zebra|5"}));
}

TEST(EditMode, DeleteShowsTheEntryThatTakesThePlace) {
    struct Case {
        const char* search;
        List after;
        const char* shown;
    };
    const Case cases[] = {
        {"ban", {"Apple|3", "Cherry|4"}, "Cherry"},  // middle: the next entry
        {"app", {"Banana|5", "Cherry|4"}, "Banana"}, // first: the new first
        {"che", {"Apple|3", "Banana|5"}, "Banana"},  // last: the one before it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        Scenario s;
        s.enterEntries(three).startFind(c.search).ch(key::enter).mark("before");
        // Neither Esc nor Enter answers the question; it waits until y is pressed.
        s.ext(key::f10).mark("asked").ch(key::escape).ch(key::enter).ch('y').mark("deleted");
        s.ch(key::escape).ch(key::escape).ch('x');
        s.run();
        const auto& a = s["asked"];
        EXPECT_EQ(a.message(), "Are you sure? (y/n)");
        EXPECT_EQ(a.prompt(), "Press 'y' for yes or 'n' for no.");
        EXPECT_EQ(a.beeps, s["before"].beeps + 1);
        const auto& d = s["deleted"];
        EXPECT_EQ(d.list, c.after);
        EXPECT_EQ(d.total, 2);
        EXPECT_EQ(d.count(), "Total Entries:    2");
        EXPECT_EQ(d.warnflag, 1);
        EXPECT_EQ(d.item(), c.shown);
        EXPECT_EQ(d.message(), "Edit/Delete mode");
        EXPECT_NE(d.boxTop().find(" EDIT/DELETE "), std::string::npos);
        EXPECT_EQ(d.beeps, a.beeps + 1);
    }
}

TEST(EditMode, DeleteAnsweredNoKeepsTheEntry) {
    Scenario s;
    // A capital N counts as no, too.
    s.enterEntries(three).startFind("ban").ch(key::enter).ext(key::f10).ch('N').mark("kept");
    s.ch(key::escape).ch(key::escape);
    s.run();
    EXPECT_EQ(s["kept"].list, three);
    EXPECT_EQ(s["kept"].item(), "Banana");
    EXPECT_EQ(s["kept"].message(), "Edit/Delete mode");
}

TEST(EditMode, DeletingTheOnlyEntryEmptiesTheIndex) {
    Scenario s;
    s.enterEntries({"Apple|3"}).mark("before").startFind("app").ch(key::enter);
    // With the list empty the program goes straight to the main menu, so f is typed without an Esc
    // before it and is already a menu command.
    s.ext(key::f10).ch('y').mark("menu").type("f").mark("no data").ch('x');
    s.run();
    const auto& b = s["before"];
    EXPECT_NE(b.frameTop().find(" NEW "), std::string::npos);
    EXPECT_EQ(b.recent, "Apple|3");
    EXPECT_EQ(b.warnflag, 1);

    const auto& m = s["menu"];
    EXPECT_TRUE(m.list.empty());
    EXPECT_EQ(m.total, 0);
    EXPECT_EQ(m.count(), "Total Entries:    0");
    EXPECT_EQ(m.warnflag, 0);
    // Item and pages are joined by a bar, so a lone bar means that both are empty.
    EXPECT_EQ(m.recent, "|");
    EXPECT_EQ(m.filename, "");
    EXPECT_EQ(m.text(38, 3, 7), " EMPTY "); // columns 38 to 44
    EXPECT_EQ(m.frameTop().find("NEW"), std::string::npos);
    EXPECT_EQ(m.message(), "Menu mode");
    EXPECT_NE(m.row(8).find("MAIN MENU"), std::string::npos);
    EXPECT_EQ(s["no data"].message(), "No data in memory.");
}
