#include "tmux_harness.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using kestralo::test::enterEntries;
using kestralo::test::Tmux;

namespace {

// The text of a pane line from screen column `col` on; the line is UTF-8, and the box
// characters take more than one byte.
std::string fromColumn(const std::string& line, int col) {
    size_t at = 0;
    for (int c = 1; c < col && at < line.size(); ++c) do
            ++at;
        while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80);
    return line.substr(at);
}

// Waits until row `row` of the pane holds `text` from column `col` on.
bool waitAt(const Tmux& t, int row, int col, const std::string& text, int timeout_ms = 5000) {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (fromColumn(t.line(row), col).starts_with(text)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void enterEntry(Tmux& t, const std::string& item, const std::string& pages) {
    t.type(item);
    t.keys({"Enter"});
    t.type(pages);
    t.keys({"Enter"});
}

} // namespace

TEST(TerminalFind, FindStepEditMoveAndDelete) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    ASSERT_TRUE(
        enterEntries(t, {"Apple|3", "Banana|5", "Cherry|4", "Grape|apple 7", "Zucchini|9"}));

    // Find: the first match, then Tab forwards and BTab back.
    t.keys({"f"});
    ASSERT_TRUE(t.waitFor("Enter or change search string."));
    t.type("APPLE");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Match found."));
    EXPECT_TRUE(waitAt(t, 8, 26, "Apple "));
    EXPECT_TRUE(waitAt(t, 11, 26, "3 "));
    EXPECT_NE(t.line(5).find(" FIND "), std::string::npos);
    t.keys({"Tab"});
    EXPECT_TRUE(waitAt(t, 8, 26, "Grape "));
    EXPECT_TRUE(waitAt(t, 11, 26, "apple 7"));
    t.keys({"BTab"});
    EXPECT_TRUE(waitAt(t, 8, 26, "Apple "));

    // Edit: rename Apple to Kiwi and store it; it moves behind Grape.
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("EDIT/DELETE"));
    EXPECT_TRUE(t.waitFor("Esc = Exit  F2 = Save  PgDn = Next  PgUp = Previous  F10 = Delete"));
    t.keys({"M-x"});
    EXPECT_TRUE(waitAt(t, 8, 26, std::string(36, ' ')));
    t.type("Kiwi");
    t.keys({"F2"});
    EXPECT_TRUE(waitAt(t, 8, 26, "Kiwi "));
    t.keys({"PgDn"});
    EXPECT_TRUE(waitAt(t, 8, 26, "Zucchini "));
    t.keys({"PgUp"});
    EXPECT_TRUE(waitAt(t, 8, 26, "Kiwi "));
    t.keys({"PgUp"});
    EXPECT_TRUE(waitAt(t, 8, 26, "Grape "));
    t.keys({"C-Home"});
    EXPECT_TRUE(waitAt(t, 8, 26, "Banana "));
    t.keys({"C-End"});
    EXPECT_TRUE(waitAt(t, 8, 26, "Zucchini "));
    EXPECT_TRUE(t.waitFor("Total Entries:    5"));

    // Delete the last entry: the one before it takes its place.
    t.keys({"F10"});
    ASSERT_TRUE(t.waitFor("Are you sure? (y/n)"));
    EXPECT_TRUE(t.waitFor("Press 'y' for yes or 'n' for no."));
    t.keys({"y"});
    EXPECT_TRUE(t.waitFor("Total Entries:    4"));
    EXPECT_TRUE(waitAt(t, 8, 26, "Kiwi "));
    EXPECT_TRUE(t.waitFor("Edit/Delete mode"));

    // Back in find, searching on backwards (the direction of the last BTab) from Kiwi.
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("Match found."));
    EXPECT_TRUE(waitAt(t, 8, 26, "Grape "));
    EXPECT_NE(t.line(5).find(" FIND "), std::string::npos);
    t.keys({"Tab"});
    ASSERT_TRUE(t.waitFor("No more matches."));
    t.keys({"x"});
    ASSERT_TRUE(t.waitFor("Match found."));
    EXPECT_TRUE(waitAt(t, 8, 26, "Grape "));
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("Menu mode"));

    t.keys({"q"});
    ASSERT_TRUE(t.waitFor("File not saved."));
    t.keys({"Enter"});
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(TerminalFind, DeletingTheOnlyEntryTitlesTheFrameEmpty) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"e"});
    ASSERT_TRUE(t.waitFor("Data entry mode"));
    enterEntry(t, "Solo", "1");
    ASSERT_TRUE(t.waitFor(" NEW "));
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("Menu mode"));
    t.keys({"f"});
    ASSERT_TRUE(t.waitFor("Enter or change search string."));
    t.type("solo");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Match found."));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("EDIT/DELETE"));
    t.keys({"F10"});
    ASSERT_TRUE(t.waitFor("Are you sure? (y/n)"));
    t.keys({"y"});
    ASSERT_TRUE(t.waitFor("Menu mode"));
    EXPECT_TRUE(t.waitFor("Total Entries:    0"));
    EXPECT_NE(t.line(3).find(" EMPTY "), std::string::npos);
    // The index counts as saved: Quit asks nothing.
    t.keys({"q"});
    EXPECT_EQ(t.waitExit(), 0);
}
