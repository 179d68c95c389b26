// F3 in the real terminal: the help box over each mode, and the mode's screen, colours
// included, back as it was once a key closes it.
#include "tmux_harness.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <utility>

using kestralo::test::Tmux;

namespace {

// Waits until the pane, with its colours, is `screen` again.
bool waitForScreen(const Tmux& t, const std::string& screen, int timeout_ms = 5000) {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (t.capture(true) == screen) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The pane once the keys sent before have been drawn: the same in two looks a while apart.
std::string settledScreen(const Tmux& t) {
    std::string screen = t.capture(true);
    for (int looks = 0; looks < 50; ++looks) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::string again = t.capture(true);
        if (again == screen) break;
        screen = std::move(again);
    }
    return screen;
}

// F3 where the mode stands shows the box with `line`; Esc closes it, and the mode's
// screen comes back whole, Esc having done nothing else.
::testing::AssertionResult helpAndBack(Tmux& t, const std::string& line) {
    const std::string before = settledScreen(t);
    t.keys({"F3"});
    if (!t.waitFor("Any key = back") || !t.waitFor(" HELP ") || !t.waitFor(line))
        return ::testing::AssertionFailure() << "no help box with \"" << line << "\"\n"
                                             << t.capture();
    t.keys({"Escape"});
    if (!waitForScreen(t, before))
        return ::testing::AssertionFailure() << "the screen did not come back\n" << t.capture();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(TerminalHelp, F3InEveryModeAndBack) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"Down"});
    EXPECT_TRUE(helpAndBack(t, "1 to 9, or the first letter = chooses at once"));

    // Data entry: the typed texts and the cursor's place kept.
    t.keys({"e"});
    ASSERT_TRUE(t.waitFor("Data entry mode"));
    t.type("Maps");
    t.keys({"Tab"});
    t.type("12");
    t.keys({"Left"});
    EXPECT_TRUE(helpAndBack(t, "F2 = saves the entry from either field"));
    t.type("3");
    t.keys({"F2"});
    ASSERT_TRUE(t.waitFor("Total Entries:    1")) << t.capture();
    EXPECT_TRUE(t.waitFor("132")) << "the last entry box shows the pages typed\n" << t.capture();
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));

    t.keys({"d"});
    ASSERT_TRUE(t.waitFor("Display "));
    EXPECT_TRUE(helpAndBack(t, "PgDn, Space / PgUp = next / previous page of 20"));
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));

    t.keys({"f"});
    ASSERT_TRUE(t.waitFor("Enter or change search string."));
    t.type("map");
    EXPECT_TRUE(helpAndBack(t, "Type a search text and press Enter"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Match found."));
    EXPECT_TRUE(helpAndBack(t, "Enter = edit the match"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Edit/Delete mode"));
    EXPECT_TRUE(helpAndBack(t, "F10 = deletes the entry (answer y or n)"));
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("Match found."));
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));

    t.keys({"s"});
    ASSERT_TRUE(t.waitFor("Enter or change filename."));
    EXPECT_TRUE(helpAndBack(t, "Type or edit the file name and press Enter"));
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));

    t.keys({"p"});
    ASSERT_TRUE(t.waitFor("PRINT MENU"));
    EXPECT_TRUE(helpAndBack(t, "Set = tests the printer"));
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));

    t.keys({"u"});
    ASSERT_TRUE(t.waitFor("UTILITIES MENU"));
    t.keys({"s"});
    ASSERT_TRUE(t.waitFor("SETTINGS"));
    EXPECT_TRUE(helpAndBack(t, "Up, Down = choose a row"));
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("UTILITIES MENU"));
}
