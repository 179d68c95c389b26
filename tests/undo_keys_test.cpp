// Ctrl+Z and Ctrl+Y in the main menu, data entry, browse and find, with what the message
// line, the count and the LAST ENTRY box show; and the heading of sub-entries that an edit
// renames.
#include "files_fixture.h"
#include "find_scenario.h"

#include <gtest/gtest.h>

using namespace kestralo;
using kestralo::test::FormSnapshot;
using kestralo::test::Scenario;
using List = std::vector<std::string>;

namespace {

// Plays scripted keys into the whole program and checks what undo and redo leave on the screen and
// in the entry list. A test queues keys on a Scenario and names moments with mark; run plays the
// script, and the snapshots are then read back by those names. Marks therefore come before run and
// checks after it. Within a script the steps build on each other, since Ctrl+Z and Ctrl+Y act on
// the journal that the earlier keys left.
constexpr int ctrl_z = key::ctrl_z, ctrl_y = key::ctrl_y;

// The LAST ENTRY box's line of data entry.
std::string lastEntry(const FormSnapshot& s) {
    // The arguments are column, row and width. Callers compare only the start of the text, except
    // where the line must be empty.
    return s.trimmed(6, 19, 70);
}

TEST(UndoKeys, MainMenuTakesBackAndMakesAgainUntilNothingIsLeft) {
    Scenario s;
    s.enterEntries({"maps|1", "charts|2"});
    // Undo takes the newest step first: charts, then maps. The third Ctrl+Z has no step left to
    // take back.
    s.ch(ctrl_z).mark("undo charts").ch(ctrl_z).mark("undo maps").ch(ctrl_z).mark("nothing");
    // Redo runs the other way, maps before charts. The middle Ctrl+Y brings charts back unmarked,
    // so the last one has nothing to make again.
    s.ch(ctrl_y).mark("redo maps").ch(ctrl_y).ch(ctrl_y).mark("no redo");
    s.run();
    struct Expected {
        const char* mark;
        const char* message;
        List list;
        int beeps;
    };
    // The beeps add up over the script: the failed undo makes 1, the redo of maps leaves it at 1,
    // and the failed redo makes 2.
    const Expected expected[] = {
        {"undo charts", "Undone: entry stored: charts", {"maps|1"}, 0},
        {"undo maps", "Undone: entry stored: maps", {}, 0},
        {"nothing", "Nothing to undo.", {}, 1},
        {"redo maps", "Redone: entry stored: maps", {"maps|1"}, 1},
        {"no redo", "Nothing to redo.", {"charts|2", "maps|1"}, 2},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.mark);
        const FormSnapshot& shot = s[e.mark];
        EXPECT_EQ(shot.message(), e.message);
        EXPECT_EQ(shot.list, e.list);
        EXPECT_EQ(shot.total, static_cast<int>(e.list.size()));
        EXPECT_EQ(shot.count(), "Total Entries:    " + std::to_string(e.list.size()));
        EXPECT_EQ(shot.beeps, e.beeps);
        EXPECT_EQ(shot.warnflag, 1); // back at the saved state is still a change
    }
    EXPECT_EQ(s["no redo"].recent, "charts|2");
    EXPECT_EQ(s["undo charts"].recent, "maps|1");
    EXPECT_EQ(s["undo maps"].recent, "|");
}

// Typed texts and the field stay while the LAST ENTRY box follows the entries stored.
TEST(UndoKeys, DataEntryKeepsTheTypedTextsAndTheField) {
    Scenario s;
    s.type("e").type("maps").ch(key::enter).type("1").ch(key::enter);
    s.type("charts").ch(key::enter).type("2").ch(key::enter);
    s.type("MAPS").ch(key::enter).type("5").ch(key::enter); // merged into maps
    // Tab goes on to Pages without storing, so globes and 7 are typed but belong to no step while
    // the undos run.
    s.type("globes").ch(key::tab).type("7");
    s.ch(ctrl_z).mark("merge undone").ch(ctrl_z).mark("charts undone");
    s.ch(ctrl_z).mark("maps undone").ch(ctrl_y).mark("maps redone");
    // The 9 lands behind the kept 7, so Enter stores globes|79. Charts and the merge were still
    // waiting for redo at that point, and this new step discards them.
    s.type("9").ch(key::enter).mark("stored").ch(ctrl_y).mark("no redo").ch(key::escape);
    s.run();

    const FormSnapshot& merge = s["merge undone"];
    EXPECT_EQ(merge.message(), "Undone: entry stored: MAPS");
    EXPECT_EQ(merge.list, (List{"charts|2", "maps|1"}));
    // The box falls back to the newest store that still stands: the merge is gone, so charts,
    // stored before it, shows again.
    EXPECT_EQ(lastEntry(merge).substr(0, 6), "charts");
    EXPECT_EQ(merge.recent, "charts|2");
    EXPECT_EQ(merge.item(), "globes");
    EXPECT_EQ(merge.pages(), "7");
    EXPECT_EQ(merge.cury, 11); // still in the Pages field, behind the 7
    EXPECT_EQ(merge.curx, 27);

    EXPECT_EQ(s["charts undone"].recent, "maps|1");
    EXPECT_EQ(lastEntry(s["charts undone"]).substr(0, 4), "maps");
    EXPECT_EQ(s["maps undone"].list, List{});
    EXPECT_EQ(s["maps undone"].count(), "Total Entries:    0");
    EXPECT_EQ(lastEntry(s["maps undone"]), ""); // nothing left of it
    EXPECT_EQ(s["maps redone"].message(), "Redone: entry stored: maps");
    EXPECT_EQ(lastEntry(s["maps redone"]).substr(0, 4), "maps");

    const FormSnapshot& stored = s["stored"];
    EXPECT_EQ(stored.list, (List{"globes|79", "maps|1"}));
    EXPECT_EQ(stored.message(), "Data entry mode");
    EXPECT_EQ(s["no redo"].message(), "Nothing to redo."); // the new entry dropped redo
    EXPECT_EQ(s["no redo"].beeps, stored.beeps + 1);
}

TEST(UndoKeys, BrowseDrawsItsPageAgain) {
    Scenario s;
    s.enterEntries({"apple|1", "maps|2", "zebra|3"}).type("d").mark("page");
    s.ch(ctrl_z).mark("zebra undone").ch(ctrl_z).ch(ctrl_z).mark("empty");
    s.ch(ctrl_z).mark("nothing").ch(ctrl_y).mark("apple redone").ch(key::escape);
    s.run();
    EXPECT_EQ(s["page"].trimmed(6, 6, 5), "zebra");
    const FormSnapshot& undone = s["zebra undone"];
    EXPECT_EQ(undone.message(), "Undone: entry stored: zebra");
    EXPECT_EQ(undone.trimmed(6, 4, 5), "apple");
    EXPECT_EQ(undone.trimmed(6, 5, 4), "maps");
    // Zebra stood in this row. Reading 78 columns, not just the item's five, also catches remains
    // of its pages.
    EXPECT_EQ(undone.trimmed(2, 6, 78), "");
    EXPECT_EQ(undone.count(), "Total Entries:    2");
    EXPECT_EQ(s["empty"].trimmed(2, 4, 78), "");
    EXPECT_EQ(s["nothing"].message(), "Nothing to undo.");
    EXPECT_EQ(s["apple redone"].trimmed(6, 4, 5), "apple");
    EXPECT_EQ(s["apple redone"].count(), "Total Entries:    1");
}

// After Ctrl+Z or Ctrl+Y at a match or in the edit form, the search starts again from the
// find box, its text kept: the entries shown may be gone.
TEST(UndoKeys, FindGoesBackToItsBoxWithTheText) {
    Scenario s;
    // Apple is the first match for a. The undo at that match takes back zebra, the last store, not
    // the entry shown.
    s.enterEntries({"apple|1", "maps|2", "zebra|3"}).startFind("a").mark("match");
    s.ch(ctrl_z).mark("at match").ch(key::enter).mark("found again");
    // Tab steps on to maps, Enter opens its edit form, the second Tab reaches Pages, and F2 stores
    // 2, 9.
    s.ch(key::tab).ch(key::enter).ch(key::tab).ext(key::end).type(", 9").ext(key::f2);
    s.mark("edited").ch(ctrl_z).mark("edit undone").ch(key::enter).ch(key::enter);
    // The two Enters before this search again and open the form on apple, yet the redo acts on
    // maps: the journal decides, not the entry in view.
    s.ch(ctrl_y).mark("edit redone").ch(key::escape).ch(key::escape);
    s.run();
    EXPECT_EQ(s["match"].item(), "apple");
    const FormSnapshot& box = s["at match"];
    EXPECT_EQ(box.message(), "Undone: entry stored: zebra");
    EXPECT_EQ(box.trimmed(26, 7, 36), "a");
    EXPECT_EQ(box.list, (List{"apple|1", "maps|2"}));
    EXPECT_EQ(s["found again"].item(), "apple"); // from the first entry again
    EXPECT_EQ(s["edited"].list, (List{"apple|1", "maps|2, 9"}));
    const FormSnapshot& edit = s["edit undone"];
    EXPECT_EQ(edit.message(), "Undone: edit: maps");
    EXPECT_EQ(edit.list, (List{"apple|1", "maps|2"}));
    EXPECT_EQ(edit.trimmed(26, 7, 36), "a");
    EXPECT_NE(edit.boxTop().find(" FIND "), std::string::npos);
    EXPECT_EQ(s["edit redone"].message(), "Redone: edit: maps");
    EXPECT_EQ(s["edit redone"].list, (List{"apple|1", "maps|2, 9"}));
}

// maps heads three sub-entries; charts^globes already exists and takes in maps^globes.
const List atlas = {"maps|1",          "maps^portolan|2", "maps^globes|3", "maps^mappae mundi|4",
                    "charts^globes|5", "zebra|6"};
// The order in which the list holds the six: portolan, entered first of the sub-entries, comes
// last among them. Undo has to reach exactly this list again.
const List atlas_sorted = {"charts^globes|5",     "maps|1",          "maps^globes|3",
                           "maps^mappae mundi|4", "maps^portolan|2", "zebra|6"};

// The edit touches four records: maps|1 becomes charts|1 and its three sub-entries change heading.
// The moved maps^globes|3 joins charts^globes|5 as 5, 3, so six entries become five. One Ctrl+Z
// must bring all of it back, the merged pages split again.
TEST(RenamedHeading, SubEntriesFollowOnYesAsOneStep) {
    Scenario s;
    s.enterEntries(atlas).startFind("maps").ch(key::enter);
    // Alt+X empties the field first, or charts would be added to the old item. F2 then stops at
    // the question, which y answers.
    s.ext(key::alt_x).type("charts").ext(key::f2).mark("question").ch('y').mark("moved");
    s.ch(ctrl_z).mark("undone").ch(key::escape).ch(ctrl_y).mark("redone");
    s.run();
    const FormSnapshot& question = s["question"];
    EXPECT_EQ(question.message(), "Change the heading of its 3 sub-entries too? (y/n)");
    EXPECT_EQ(question.list, atlas_sorted);
    const List moved = {"charts|1", "charts^globes|5, 3", "charts^mappae mundi|4",
                        "charts^portolan|2", "zebra|6"};
    EXPECT_EQ(s["moved"].list, moved);
    EXPECT_EQ(s["moved"].total, 5);
    EXPECT_EQ(s["moved"].count(), "Total Entries:    5");
    EXPECT_EQ(s["moved"].item(), "charts");
    EXPECT_EQ(s["undone"].list, atlas_sorted);
    // The step is named after the new item, charts, although undo brings maps back.
    EXPECT_EQ(s["undone"].message(), "Undone: edit: charts");
    EXPECT_EQ(s["redone"].list, moved);
    EXPECT_EQ(s["redone"].message(), "Redone: edit: charts");
}

// On n the three sub-entries stay under maps though no entry maps is left, and charts^globes keeps
// page 5 alone, so there are still six entries.
TEST(RenamedHeading, OnlyTheEntryMovesOnNo) {
    Scenario s;
    s.enterEntries(atlas).startFind("maps").ch(key::enter);
    s.ext(key::alt_x).type("charts").ext(key::f2).ch('n').mark("moved");
    s.ch(key::escape).ch(key::escape).ch(ctrl_z).mark("undone");
    s.run();
    EXPECT_EQ(s["moved"].list, (List{"charts|1", "charts^globes|5", "maps^globes|3",
                                     "maps^mappae mundi|4", "maps^portolan|2", "zebra|6"}));
    EXPECT_EQ(s["undone"].list, atlas_sorted);
}

// Neither a sub-entry's own edit nor a heading kept (capitals aside) asks.
TEST(RenamedHeading, NoQuestionWhenTheHeadingStays) {
    // MAPS differs in capitals only, and maps^x still stands under maps, so maps^portolan keeps
    // its heading in both cases.
    for (const char* typed : {"MAPS", "maps^x"}) {
        Scenario s;
        s.enterEntries({"maps|1", "maps^portolan|2"}).startFind("maps").ch(key::enter);
        s.ext(key::alt_x).type(typed).ext(key::f2).mark("stored").ch(key::escape);
        s.ch(key::escape);
        s.run();
        EXPECT_EQ(s["stored"].message(), "Entry stored.") << typed;
    }
}

// Merge of a file, Clear and a settings change, each one step, named by the message line.
TEST(UndoKeys, MergeClearAndSettingsAreOneStepEach) {
    test::TempDir dir;
    dir.write("BOOK.IDX", test::indexBytes("x|1", {"apple|7", "kiwi|3", "pear|4"}));
    Scenario s;
    SortRule undone_rule{}, redone_rule{};
    s.enterEntries({"apple|1", "maps|2"}).type("um").ext(key::alt_x).type("book").ch(key::enter);
    s.ch(ctrl_z).mark("merge undone").ch(ctrl_y).mark("merge redone");
    s.type("c").ch(key::enter).mark("cleared").ch(ctrl_z).mark("clear undone");
    // This new step drops the Clear waiting for redo, so the Ctrl+Y that follows makes the
    // settings change again.
    s.type("us").ch(key::enter).ch(key::escape).ch(key::escape).ch(ctrl_z).mark("settings undone");
    // The checks come after the run, when the state holds only its final settings, so the rule is
    // copied while the script is at this point.
    s.at([&] { undone_rule = s.state->settings.sort_rule; });
    s.ch(ctrl_y).mark("settings redone").at([&] { redone_rule = s.state->settings.sort_rule; });
    s.run();
    EXPECT_EQ(s["merge undone"].message(), "Undone: Merge of BOOK.IDX");
    EXPECT_EQ(s["merge undone"].list, (List{"apple|1", "maps|2"}));
    // Two entries and three from the file give four, as both hold apple and its pages join to 1,
    // 7.
    const List merged = {"apple|1, 7", "kiwi|3", "maps|2", "pear|4"};
    EXPECT_EQ(s["merge redone"].list, merged);
    EXPECT_EQ(s["merge redone"].count(), "Total Entries:    4");
    EXPECT_EQ(s["cleared"].list, List{});
    EXPECT_EQ(s["clear undone"].message(), "Undone: Clear");
    EXPECT_EQ(s["clear undone"].list, merged);
    EXPECT_EQ(s["clear undone"].count(), "Total Entries:    4");
    EXPECT_EQ(s["settings undone"].message(), "Undone: settings");
    EXPECT_EQ(undone_rule, SortRule::word_by_word);
    EXPECT_EQ(s["settings redone"].message(), "Redone: settings");
    EXPECT_EQ(redone_rule, SortRule::letter_by_letter);
}

} // namespace
