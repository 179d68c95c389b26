// Printing the index to a text file in the real terminal, through the menus.
#include "file_bytes.h"
#include "print_support.h"
#include "tmux_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using kestralo::test::enterEntries;
using kestralo::test::Tmux;

namespace {

using kestralo::test::readFile;

// Esc to the main menu, Quit, Enter on the warning; the program ends with status 0.
::testing::AssertionResult quitWithoutSaving(Tmux& t) {
    // Works only while the index has unsaved changes: without the warning, the wait for it fails.
    // Each key goes out only after the screen it belongs to has appeared, and a failed wait
    // returns the captured pane to the caller's assertion.
    t.keys({"Escape"});
    if (!t.waitFor("MAIN MENU")) return ::testing::AssertionFailure() << t.capture();
    t.keys({"q"});
    if (!t.waitFor("File not saved.")) return ::testing::AssertionFailure() << t.capture();
    t.keys({"Enter"});
    int status = t.waitExit();
    if (status != 0) return ::testing::AssertionFailure() << "exit status " << status;
    return ::testing::AssertionSuccess();
}

TEST(TerminalPrint, FormattedListingToTextFileAtTwentyLines) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    ASSERT_TRUE(enterEntries(t, {"Apple|12", "Fruit|3", "Fruit^apples|7", "Fruit^pears|9",
                                 "Fruit^plums|11", "Grape|5"}));
    t.keys({"p"});
    ASSERT_TRUE(t.waitFor("PRINT MENU"));
    t.keys({"l"});
    ASSERT_TRUE(t.waitFor("Lines per page.  Min: 20  Max: 132"));
    EXPECT_NE(t.line(7).find("Lines:  66"), std::string::npos);
    // The field opens holding 66, so two backspaces empty it before 20 is typed.
    t.keys({"BSpace", "BSpace"});
    t.type("20");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("PRINT MENU"));
    t.keys({"d"});
    ASSERT_TRUE(t.waitFor("PRINT TO DISK"));
    EXPECT_NE(t.line(7).find("Writes the \"Formatted\" listing into a text file."),
              std::string::npos);
    EXPECT_NE(t.line(8).find("Format: UTF-8 text."), std::string::npos);
    // This box takes its own text before SAVE asks for the file name; the next test passes it with
    // Enter alone.
    t.type("book.idx");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("SAVE"));
    t.type("list.txt");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("PRINT MENU"));
    EXPECT_NE(t.line(2).find("Listing written to the text file."), std::string::npos)
        << t.capture();
    // The name typed in lower case comes out as LIST.TXT. The file is read only after the menu has
    // reported it written.
    EXPECT_EQ(readFile(t.directory / "LIST.TXT"),
              kestralo::test::withCrLf(kestralo::test::fruit_listing_p20));
    // Writing a listing does not save the index, so Quit still warns.
    ASSERT_TRUE(quitWithoutSaving(t));
}

TEST(TerminalPrint, RefusedPageLengthKeepsTheOldOne) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    ASSERT_TRUE(enterEntries(t, {"Apple|12"}));
    t.keys({"p"});
    ASSERT_TRUE(t.waitFor("PRINT MENU"));
    t.keys({"l"});
    ASSERT_TRUE(t.waitFor("PAGE LENGTH"));
    t.keys({"BSpace", "BSpace"});
    // One below the minimum of 20.
    t.type("19");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Error: Number too big or too small."));
    t.keys({"Space"});
    ASSERT_TRUE(t.waitFor("Lines per page.  Min: 20  Max: 132"));
    EXPECT_NE(t.line(7).find("Lines:  19"), std::string::npos);
    // The refused 19 is still in the field; Escape leaves the box without taking it.
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("PRINT MENU"));
    t.keys({"d"});
    ASSERT_TRUE(t.waitFor("PRINT TO DISK"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("SAVE"));
    t.type("one.txt");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("PRINT MENU"));
    const std::string file = readFile(t.directory / "ONE.TXT");
    // A single entry still fills its page to the full length, so the line feeds give the page
    // length in force: 66, not 19.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 66);
    // Six empty lines of CR LF take 12 bytes, which puts the entry on the seventh line, behind
    // five spaces.
    EXPECT_EQ(file.substr(12, 10), "     Apple");
    ASSERT_TRUE(quitWithoutSaving(t));
}

} // namespace
