// Data entry on the headless console, and Clear and Quit with unsaved changes.
#include "console.h"
#include "harness.h"
#include "lines.h"
#include "store.h"
#include "store_testing.h"

#include <gtest/gtest.h>

using namespace kestralo;

namespace {

const Key key_f2 = extendedKey(key::f2), key_f10 = extendedKey(key::f10),
          key_btab = extendedKey(key::shift_tab), key_ins = extendedKey(key::ins),
          key_pgdn = extendedKey(key::pgdn), key_chome = extendedKey(key::ctrl_home);

// Types one entry in the form: item, Enter, pages, Enter.
void typeEntry(HeadlessBackend& keys, const std::string& item, const std::string& pages) {
    // The first Enter moves to the pages field, the second stores the entry. A pages text that the
    // form doubts needs one more Enter, so the tests pass plain page numbers or an empty text
    // here.
    keys.type(item).ch(13).type(pages).ch(13);
}

// Queue the keys, call run(), then check the snapshot and the screen. The run() declared here
// would hide the inherited ones, so the using declaration keeps them callable for tests that pass
// their own check to make at the end of the script.
struct EntryRun : test::ScriptRun {
    using ScriptRun::run;
    // One string an entry, item and pages joined by '|': "Apple|12, 15", or "Fig|" without pages.
    std::vector<std::string> list() { return test::entries(state->list); }
    // Runs the keys so far, taking a snapshot of the list they leave.
    void run() {
        ScriptRun::run([this] {
            snapshot = list();
            total = state->list.size;
            warn = state->unsaved_changes;
        });
    }
    std::vector<std::string> snapshot;
    // The -1 tells a run that took no snapshot from one that found an empty list or nothing
    // unsaved.
    int total = -1, warn = -1;
};

// Reads 36 cells, the width of the item field; the pages field in row 11 is 30 wide and is read
// directly.
std::string form(int row) {
    return textAt(26, row, 36);
}

TEST(DataEntry, FirstEntryDrawsTheLastEntryBoxAndNew) {
    EntryRun r;
    r.keys.type("e");
    r.keys.before_key = [] {};
    // The keys run out with the form open, so the checks below see the form as it waits for its
    // first character.
    test::runProgram(r.keys, &r.state);
    // The form alone while the list is empty.
    EXPECT_EQ(textAt(2, 2, 15), "Data entry mode");
    EXPECT_EQ(textAt(38, 5, 7), " ENTER ");
    EXPECT_EQ(attrAt(13, 5), 0x17);
    EXPECT_EQ(attrAt(40, 5), 0x1E);
    EXPECT_EQ(textAt(18, 8, 6), "Item :");
    EXPECT_EQ(attrAt(18, 8), 0x1E);
    EXPECT_EQ(textAt(18, 11, 6), "Pages:");
    // The item field covers columns 26 to 61, 36 cells; column 62 already has the attribute of the
    // box around it.
    EXPECT_EQ(attrAt(26, 8), 0x07);
    EXPECT_EQ(attrAt(61, 8), 0x07);
    EXPECT_EQ(attrAt(62, 8), 0x10);
    // The pages field ends at column 55, which makes it 30 cells wide.
    EXPECT_EQ(attrAt(55, 11), 0x07);
    EXPECT_EQ(attrAt(56, 11), 0x10);
    EXPECT_EQ(textAt(2, 25, 21), "Esc = Exit  F2 = Save");
    // The upper left corner of the last entry box, which is not drawn until an entry has been
    // stored.
    EXPECT_EQ(charAt(4, 17), ' ');
    EXPECT_EQ(textAt(38, 3, 7), " EMPTY ");
    EXPECT_EQ(wherex(), 26);
    EXPECT_EQ(wherey(), 8);
    EXPECT_EQ(screenModel().cursor_shape, 2);

    // A second program run on a new state, this time with one stored entry.
    EntryRun s;
    s.keys.type("e");
    typeEntry(s.keys, "Apple", "12, 15");
    s.run();
    EXPECT_EQ(s.snapshot, (std::vector<std::string>{"Apple|12, 15"}));
    EXPECT_EQ(s.total, 1);
    EXPECT_EQ(s.warn, 1);
    EXPECT_EQ(textAt(39, 3, 5), " NEW ");
    EXPECT_EQ(textAt(61, 2, 19), "Total Entries:    1");
    EXPECT_EQ(textAt(35, 17, 12), " LAST ENTRY ");
    EXPECT_EQ(attrAt(36, 17), 0x17);
    EXPECT_EQ(attrAt(4, 17), 0x17);
    EXPECT_EQ(charAt(77, 21), U'╝');
    Entry rec{};
    rec.description = "Apple";
    rec.references = "12, 15";
    // The expected row comes from the program's own formatter, so this checks that the box shows
    // that line in columns 6 to 75, not how the line is laid out.
    EXPECT_EQ(textAt(6, 19, 70), makeRawLine(&rec));
    EXPECT_EQ(attrAt(6, 19), 0x07);
    // After storing, both fields are blank again and the cursor is back at the start of the item.
    EXPECT_EQ(form(8), std::string(36, ' '));
    EXPECT_EQ(textAt(26, 11, 30), std::string(30, ' '));
    EXPECT_EQ(wherex(), 26);
    EXPECT_EQ(wherey(), 8);
}

TEST(DataEntry, MergeKeepsCountAndShowsTheExistingEntry) {
    EntryRun r;
    r.keys.type("e");
    typeEntry(r.keys, "Apple", "3");
    // Differs from the first item in case alone, so its page joins the existing entry, which keeps
    // its spelling and leaves the count at 1.
    typeEntry(r.keys, "apple", "7");
    r.run();
    EXPECT_EQ(r.snapshot, (std::vector<std::string>{"Apple|3, 7"}));
    EXPECT_EQ(r.total, 1);
    EXPECT_EQ(textAt(6, 19, 5), "Apple");
    // The pages end at column 75, the last of the 70 cells that start at column 6.
    EXPECT_EQ(textAt(72, 19, 4), "3, 7");
}

TEST(DataEntry, EnterInItemMovesAndEmptyPagesAllowed) {
    EntryRun r;
    // A single Enter in the item field stores nothing; it takes the cursor to the pages in row 11.
    r.keys.type("e").type("Fig").ch(13);
    r.run();
    EXPECT_TRUE(r.snapshot.empty());
    EXPECT_EQ(wherey(), 11);
    EXPECT_EQ(wherex(), 26);

    EntryRun s;
    s.keys.type("e");
    typeEntry(s.keys, "Fig", "");
    s.run();
    EXPECT_EQ(s.snapshot, (std::vector<std::string>{"Fig|"}));
    EXPECT_EQ(textAt(6, 19, 4), "Fig ");
}

TEST(DataEntry, F2SavesFromEitherField) {
    EntryRun r;
    // The first F2 comes in the item field with no pages typed, the second in the pages field
    // after Tab.
    r.keys.type("e").type("Kiwi").ch(key_f2).type("Lime").ch(9).type("4").ch(key_f2);
    r.run();
    EXPECT_EQ(r.snapshot, (std::vector<std::string>{"Kiwi|", "Lime|4"}));
}

TEST(DataEntry, F10KeepsTheTextsAndGoesBackToTheItemField) {
    EntryRun r;
    // The Z shows where F10 left the cursor: inserted at offset 0 it turns "abc" into "Zabc".
    r.keys.type("e").type("abc").ch(9).type("12").ch(key_f10).type("Z");
    r.run();
    EXPECT_TRUE(r.snapshot.empty());
    EXPECT_EQ(form(8).substr(0, 4), "Zabc") << "cursor at the item field's first column";
    EXPECT_EQ(textAt(26, 11, 3), "12 ");
}

TEST(DataEntry, PagingKeysDoNothing) {
    EntryRun r;
    // If a paging key ended the edit or moved the cursor, the 'c' would not land right behind
    // "ab".
    r.keys.type("e").type("ab").ch(key_pgdn).ch(key_chome).type("c").ch(key_f2);
    r.run();
    EXPECT_EQ(r.snapshot, (std::vector<std::string>{"abc|"}));
    EXPECT_EQ(r.console.keys.beeps(), 0);
}

TEST(DataEntry, EscLeavesWithoutSaving) {
    EntryRun r;
    r.keys.type("e").type("abc").ch(9).type("12").ch(27);
    r.run();
    EXPECT_TRUE(r.snapshot.empty());
    EXPECT_EQ(r.warn, 0);
    EXPECT_EQ(textAt(36, 8, 11), " MAIN MENU ");
    EXPECT_EQ(attrAt(40, 13), 0x4F); // bar on Enter
}

TEST(DataEntry, NoItem) {
    EntryRun r;
    r.keys.type("e").ch(9).type("12").ch(key_f2);
    // The blank dismisses the message and must not reach a field; the x then shows that typing
    // goes on in the item field.
    r.keys.type(" ").type("x");
    r.run();
    EXPECT_TRUE(r.snapshot.empty());
    EXPECT_EQ(r.console.keys.beeps(), 1);
    EXPECT_EQ(textAt(2, 2, 15), "Data entry mode");
    EXPECT_EQ(textAt(2, 25, 21), "Esc = Exit  F2 = Save");
    EXPECT_EQ(textAt(26, 11, 2), "12");
    EXPECT_EQ(form(8).substr(0, 1), "x");
}

TEST(DataEntry, NoItemMessageWhileItWaits) {
    EntryRun r;
    r.keys.type("e").ch(key_f2);
    // The script ends while the message still waits for a key, so the check sees the message
    // before it is wiped.
    r.run([] {
        EXPECT_EQ(textAt(2, 2, 8), "No item.");
        EXPECT_EQ(textAt(2, 25, 26), "Press any key to continue.");
    });
    EXPECT_EQ(r.keys.beeps(), 1);
}

TEST(DataEntry, OutOfMemoryAtTheFirstAndAtALaterEntry) {
    // The number of allocations that succeed first: 0 fails Apple at once, 2 lets Apple and Banana
    // through and fails Cherry.
    for (int succeed : {0, 2}) {
        EntryRun r;
        r.keys.type("e");
        if (succeed == 0) {
            typeEntry(r.keys, "Apple", "1"); // the one that fails
        } else {
            typeEntry(r.keys, "Apple", "1");
            typeEntry(r.keys, "Banana", "2");
            typeEntry(r.keys, "Cherry", "3"); // the one that fails
        }
        r.keys.type(" "); // dismisses "Out of memory."
        r.keys.type("x");
        failAllocationAfter(succeed);
        std::string message;
        // The message is gone once the blank dismisses it, so it has to be copied during the run.
        r.each_key = [&] {
            if (r.keys.keys.size() == 3) message = textAt(2, 2, 14); // before the " "
        };
        r.run();
        EXPECT_EQ(message, "Out of memory.");
        EXPECT_EQ(r.keys.beeps(), 1);
        EXPECT_EQ(textAt(2, 2, 15), "Data entry mode");
        if (succeed == 0) {
            EXPECT_TRUE(r.snapshot.empty());
            // The x goes in front of the item that could not be stored: the text is kept and the
            // cursor is at its first column.
            EXPECT_EQ(form(8).substr(0, 6), "xApple"); // the typed texts stay
            EXPECT_EQ(r.total, 0);
        } else {
            EXPECT_EQ(r.snapshot, (std::vector<std::string>{"Apple|1", "Banana|2"}));
            EXPECT_EQ(form(8).substr(0, 7), "xCherry");
            EXPECT_EQ(textAt(26, 11, 1), "3");
            EXPECT_EQ(r.total, 2);
            EXPECT_EQ(textAt(61, 2, 19), "Total Entries:    2");
        }
    }
}

TEST(DataEntry, CursorColumnCarriesBetweenFields) {
    EntryRun r;
    // The item leaves the cursor at offset 8, which the empty pages field cuts to 0. Five digits
    // bring it to 5, so X goes in behind "abcde" and the cursor to 6. Back in the pages it is cut
    // to 5, the end of "12345", where Y is added.
    r.keys.type("e").type("abcdefgh").ch(9).type("12345").ch(key_btab).type("X").ch(9).type("Y");
    r.keys.ch(key_f2).ch(key_f2); // "12345Y" is no page: the second F2 stores it
    r.run();
    EXPECT_EQ(r.snapshot, (std::vector<std::string>{"abcdeXfgh|12345Y"}));
}

TEST(DataEntry, InsertModeCarriesToTheNextEntry) {
    EntryRun r;
    // F2 stores the entry and opens an empty form; shape 1 there shows that overwriting is still
    // on.
    r.keys.type("e").ch(key_ins).type("abc").ch(key_f2);
    r.run([] { EXPECT_EQ(screenModel().cursor_shape, 1); });
}

TEST(UnsavedChanges, ClearAndQuitWarnEscKeepsEnterGoesOn) {
    for (char choice : {'c', 'q'}) {
        EntryRun r;
        r.keys.type("e");
        typeEntry(r.keys, "Apple", "1");
        // Esc leaves data entry for the main menu, where the letter picks Clear or Quit.
        r.keys.ch(27).ch(choice);
        std::string warning;
        int warning_attr = 0, text_attr = 0, beeps_at_prompt = 0;
        r.keys.before_key = [&] {
            if (r.keys.keys.empty()) return;
            // Testing for an empty string keeps the first sighting, so later keys cannot replace
            // what was recorded.
            if (warning.empty() && textAt(2, 2, 9) == "WARNING: ") {
                warning = textAt(2, 2, 24) + "|" + textAt(2, 25, 30);
                warning_attr = attrAt(2, 2);
                // The label "WARNING: " takes columns 2 to 10; the message behind it starts at
                // column 11 with an attribute of its own.
                text_attr = attrAt(11, 2);
                beeps_at_prompt = r.keys.beeps();
            }
        };
        // Esc cancels at the prompt; the x is one more key for the menu, which must still be
        // running.
        r.keys.ch(27).type("x");
        test::runProgram(r.keys, &r.state);
        EXPECT_EQ(warning, "WARNING: File not saved.|Esc = cancel  Enter = continue");
        EXPECT_EQ(warning_attr, 0xF4);
        EXPECT_EQ(text_attr, 0x70);
        EXPECT_EQ(beeps_at_prompt, 1);
        // Esc kept everything; the bar is on the choice.
        EXPECT_EQ(textAt(61, 2, 19), "Total Entries:    1");
        EXPECT_EQ(textAt(39, 3, 5), " NEW ");
        EXPECT_EQ(attrAt(40, choice == 'c' ? 17 : 18), 0x4F);

        EntryRun s;
        s.keys.type("e");
        typeEntry(s.keys, "Apple", "1");
        s.keys.ch(27).ch(choice).ch(13);
        if (choice == 'c') s.keys.type("x");
        bool quit = test::runProgram(s.keys, &s.state);
        // The result is true when the program ended by itself. After Clear it goes on until the
        // script runs out, which gives false.
        EXPECT_EQ(quit, choice == 'q');
        if (choice == 'c') {
            EXPECT_EQ(textAt(38, 3, 7), " EMPTY ");
            EXPECT_EQ(textAt(61, 2, 19), "Total Entries:    0");
        }
    }
}

} // namespace
