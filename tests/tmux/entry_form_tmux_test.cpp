// The entry form's typing aids in the real terminal, typed a key at a time: completion at
// two levels, F4 in both fields, F6, the cleaning of items and the second F2.
#include "tmux_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using kestralo::test::Tmux;

namespace {

// The foreground colour code (30 to 37, 90 to 97; 39 by default) in force where `text`
// begins in `row` (1-based) of a capture with colours.
int foregroundAt(const std::string& screen, int row, const std::string& text) {
    std::size_t at = 0;
    for (int r = 1; r < row && at != std::string::npos; ++r) at = screen.find('\n', at) + 1;
    const std::size_t end = screen.find(text, at);
    int fg = 39;
    for (std::size_t i = at; end != std::string::npos && i < end; ++i) {
        if (screen[i] != '\x1b' || screen[i + 1] != '[') continue;
        const std::size_t m = screen.find('m', i);
        std::size_t pos = i + 2;
        while (pos < m) {
            const int p = std::atoi(screen.c_str() + pos);
            if (p == 0) fg = 39;
            if ((p >= 30 && p <= 39) || (p >= 90 && p <= 97)) fg = p;
            pos = screen.find(';', pos);
            pos = pos == std::string::npos || pos > m ? m : pos + 1;
        }
        i = m;
    }
    return end == std::string::npos ? -1 : fg;
}

// Waits until row 8 (the Item field) shows `typed` followed by the dim `proposed`.
bool proposalShown(const Tmux& t, const std::string& typed, const std::string& proposed) {
    for (int tries = 0; tries < 250; ++tries) {
        const std::string colours = t.capture(true);
        if (t.line(8).find(typed + proposed) != std::string::npos &&
            foregroundAt(colours, 8, proposed) == 90 && foregroundAt(colours, 8, typed) == 37)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(TerminalEntryForm, CompletionCarryFlipCleaningAndTheSecondStore) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    ASSERT_TRUE(enterEntries(t, {"Maps|1", "Maps^portolan charts|2"}));
    t.keys({"e"});
    ASSERT_TRUE(t.waitFor("Data entry mode"));

    // Proposed, narrowed and taken at the first level, then behind the caret.
    t.type("ma");
    ASSERT_TRUE(proposalShown(t, "ma", "ps")) << t.capture();
    t.type("p");
    ASSERT_TRUE(proposalShown(t, "map", "s")) << t.capture();
    t.keys({"End"});
    t.type("^p");
    ASSERT_TRUE(proposalShown(t, "maps^p", "ortolan charts")) << t.capture();
    t.keys({"End", "Enter"});
    t.type("5");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("2, 5")) << t.capture();
    EXPECT_NE(t.line(19).find("Maps^portolan charts"), std::string::npos) << t.capture();
    EXPECT_NE(t.capture().find("Total Entries:    2"), std::string::npos);

    // F4 carries the heading path and the pages of the last entry, the one merged into.
    t.keys({"F4"});
    t.type("globes");
    t.keys({"Tab", "F4"});
    ASSERT_TRUE(t.waitFor("Maps^globes")) << t.capture();
    EXPECT_NE(t.line(11).find("2, 5"), std::string::npos) << t.capture();
    t.keys({"F2"});
    ASSERT_TRUE(t.waitFor("Total Entries:    3")) << t.capture();

    // F6 flips the first two levels.
    t.type("charts^sea");
    t.keys({"F6"});
    ASSERT_TRUE(t.waitFor("sea^charts")) << t.capture();
    t.keys({"Tab"});
    t.type("8");
    t.keys({"F2"});
    ASSERT_TRUE(t.waitFor("Total Entries:    4")) << t.capture();
    EXPECT_NE(t.line(19).find("sea^charts"), std::string::npos) << t.capture();

    // Blanks are dropped; an item that ends with a caret is refused and kept.
    t.type("  atlas ^  world ");
    t.keys({"Tab"});
    t.type("9");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries:    5")) << t.capture();
    EXPECT_NE(t.line(19).find(" atlas^world. "), std::string::npos) << t.capture();
    t.type("atlas^");
    t.keys({"F2"});
    ASSERT_TRUE(t.waitFor("Items cannot begin or end with ^")) << t.capture();
    t.keys({"Space"});
    ASSERT_TRUE(t.waitFor("Data entry mode")) << t.capture();
    EXPECT_NE(t.line(8).find("atlas^"), std::string::npos) << t.capture();

    // A range backwards is stored by the second F2 only.
    t.keys({"M-x"});
    t.type("Globes");
    t.keys({"Tab"});
    t.type("10-8");
    t.keys({"F2"});
    ASSERT_TRUE(t.waitFor("range \"10-8\" ends before it starts")) << t.capture();
    EXPECT_NE(t.capture().find("Total Entries:    5"), std::string::npos);
    t.keys({"F2"});
    ASSERT_TRUE(t.waitFor("Total Entries:    6")) << t.capture();

    t.keys({"Escape", "q"});
    ASSERT_TRUE(t.waitFor("File not saved."));
    t.keys({"Enter"});
    EXPECT_EQ(t.waitExit(), 0);
}

} // namespace
