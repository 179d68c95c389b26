// Typing entries and browsing them in the real terminal.
#include "tmux_harness.h"

#include <gtest/gtest.h>

using kestralo::test::Tmux;

namespace {

// Drives one session from typed entries through paging to quitting, each stage using the entries
// left by the one before. A waitFor comes before the row checks so that the program has drawn what
// the keys caused. Where it fails under ASSERT the test stops, since later keys would reach the
// wrong screen.
TEST(TerminalEntry, TypeEntriesWithTheEditorKeysThenBrowse) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"e"});
    ASSERT_TRUE(t.waitFor("Data entry mode"));
    // Banana|12 by typing, Home, End and Backspace.
    t.type("anana");
    t.keys({"Home"});
    t.type("B");
    t.keys({"End"});
    t.type("xx");
    t.keys({"BSpace", "BSpace", "Tab"});
    t.type("12");
    t.keys({"F2"});
    ASSERT_TRUE(t.waitFor("LAST ENTRY"));
    ASSERT_TRUE(t.waitFor("Total Entries:    1"));
    EXPECT_NE(t.line(19).find("Banana"), std::string::npos);
    EXPECT_NE(t.line(19).find(" . .12"), std::string::npos);
    EXPECT_NE(t.line(3).find(" NEW "), std::string::npos);
    // Apple|3: Alt+X clears a mistake, F1 brings the cleared text back, Shift+Tab returns
    // to the item field, Enter twice saves.
    t.type("Apple");
    t.keys({"M-x"});
    EXPECT_TRUE(t.waitFor("Total Entries:    1"));
    t.keys({"F1", "Enter"});
    t.type("3");
    t.keys({"BTab", "End", "Enter", "Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries:    2"));
    // Cherry|7 with Ins: overwrite "Chxrry" into "Cherry".
    t.type("Chxrry");
    // Home and two Rights put the cursor on the "x", the third character, so the "e" typed next
    // replaces it.
    t.keys({"Home", "Right", "Right", "IC"});
    t.type("e");
    t.keys({"IC", "Enter"});
    t.type("7");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries:    3"));
    EXPECT_NE(t.line(19).find("Cherry"), std::string::npos);
    // 21 more entries for paging.
    for (int i = 1; i <= 21; ++i) {
        char item[16];
        // Two digits keep text order equal to number order; unpadded, "Item 10" would sort before
        // "Item 2".
        std::snprintf(item, sizeof item, "Item %02d", i);
        t.type(item);
        t.keys({"Tab"});
        t.type(std::to_string(i));
        t.keys({"F2"});
    }
    // 3 + 21 = 24; the count is right-aligned, hence one space fewer than before.
    ASSERT_TRUE(t.waitFor("Total Entries:   24"));
    t.keys({"Escape", "d"});
    ASSERT_TRUE(t.waitFor("Display Raw"));
    EXPECT_NE(t.line(4).find("Apple"), std::string::npos);
    EXPECT_NE(t.line(5).find("Banana"), std::string::npos);
    EXPECT_NE(t.line(6).find("Cherry"), std::string::npos);
    // Rows 4 to 23 hold 20 entries: three fruits, then Item 01 to Item 17.
    EXPECT_NE(t.line(23).find("Item 17"), std::string::npos);
    t.keys({"NPage"});
    ASSERT_TRUE(t.waitFor("Item 21"));
    EXPECT_NE(t.line(4).find("Item 18"), std::string::npos);
    t.keys({"PPage"});
    ASSERT_TRUE(t.waitFor("Apple"));
    t.keys({"End"});
    ASSERT_TRUE(t.waitFor("Item 21"));
    // End fills the page with the last 20 of 24, skipping the fruits and Item 01.
    EXPECT_NE(t.line(4).find("Item 02"), std::string::npos);
    t.keys({"Home"});
    ASSERT_TRUE(t.waitFor("Apple"));
    t.keys({"c"});
    ASSERT_TRUE(t.waitFor("Item 01"));
    EXPECT_NE(t.line(4).find("Cherry"), std::string::npos);
    t.keys({"IC"});
    ASSERT_TRUE(t.waitFor("Display Formatted"));
    // No entry starts with a letter after "I", so there is nothing to jump to.
    t.keys({"z"});
    EXPECT_TRUE(t.waitFor("Letter too high."));
    t.keys({"Escape", "q"});
    ASSERT_TRUE(t.waitFor("File not saved."));
    t.keys({"Enter"});
    EXPECT_EQ(t.waitExit(), 0);
}

} // namespace
