// The Statistics box in the real terminal: the figures of the entries typed, and a key
// back to the Utilities menu.
#include "tmux_harness.h"

#include <gtest/gtest.h>
#include <string>

using kestralo::test::Tmux;

namespace {

TEST(TerminalStatistics, TheBoxShowsTheFiguresAndAKeyClosesIt) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    // The figures below follow from these texts. "3", "12-15" and "40n" are the three page
    // references, one of them a range and 40 the highest page; Maps and Łódź are the two headings,
    // portolan the one sub-entry; each kind of cross-reference occurs once.
    ASSERT_TRUE(kestralo::test::enterEntries(
        t, {"Maps|3, 12-15", "Maps^portolan|40n, see also charts", "Łódź|see Lodz"}));
    t.keys({"u"});
    ASSERT_TRUE(t.waitFor("UTILITIES MENU"));
    EXPECT_TRUE(t.waitFor("4. Statistics")) << t.capture();
    t.keys({"t"});
    ASSERT_TRUE(t.waitFor("STATISTICS")) << t.capture();
    const struct {
        int row;
        const char* text;
    } lines[] = {{8, "Entries: 3"},
                 {9, "Headings: 2"},
                 {10, "Sub-entries, level 2: 1"},
                 {13, "Page references: 3"},
                 {14, "Ranges: 1"},
                 {15, "See references: 1"},
                 {16, "See also references: 1"},
                 {17, "Highest page: 40"},
                 {18, "Beyond the last page: 0"}};
    // The space after the text closes the number: "Entries: 3" must not match a box that says 30.
    for (const auto& l : lines)
        EXPECT_NE(t.line(l.row).find(std::string("║    ") + l.text + " "), std::string::npos)
            << t.capture();
    t.keys({"x"});
    // "Menu mode" comes back on the status line once the box is closed; the key leads one level
    // up, to the Utilities menu and not to the main menu.
    ASSERT_TRUE(t.waitFor("Menu mode")) << t.capture();
    EXPECT_NE(t.capture().find("UTILITIES MENU"), std::string::npos);
    EXPECT_EQ(t.capture().find("STATISTICS"), std::string::npos) << t.capture();
}

} // namespace
