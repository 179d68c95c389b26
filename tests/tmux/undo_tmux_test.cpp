// The real program in a real terminal: Ctrl+Z and Ctrl+Y over every kind of step, the
// count on screen after each, and the file saved at the end; a heading renamed with its
// sub-entries.
#include "tmux_harness.h"

#include "file_bytes.h"
#include "files_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using kestralo::test::Directory;
using kestralo::test::enterEntries;
using kestralo::test::indexBytes;
using kestralo::test::readFile;
using kestralo::test::Tmux;
using kestralo::test::TmuxOptions;

namespace {

namespace fs = std::filesystem;

std::string total(int count) {
    char text[32];
    std::snprintf(text, sizeof text, "Total Entries: %4d", count);
    return text;
}

// Finds `text` and opens the edit form on the match.
void editMatch(Tmux& t, const std::string& text) {
    t.keys({"f"});
    ASSERT_TRUE(t.waitFor("Enter or change search string."));
    t.type(text);
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Match found."));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("EDIT/DELETE"));
}

// Esc from the edit form: the search goes on past the entry edited, finds no other match and
// turns round; a key then ends it.
void backToMainMenu(Tmux& t) {
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("No more matches.")) << t.capture();
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
}

} // namespace

TEST(TerminalUndo, EveryKindOfStepTakenBackAndMadeAgain) {
    Directory dir;
    std::ofstream(dir.path / "OTHER.IDX", std::ios::binary)
        << indexBytes("x|1", {"kiwi|3", "maps|9"});
    Tmux t(TmuxOptions{.directory = dir.path});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));

    // Stored: apple, maps, and MAPS merged into maps.
    ASSERT_TRUE(enterEntries(t, {"apple|1", "maps|2"}));
    t.keys({"e"});
    ASSERT_TRUE(t.waitFor("Data entry mode"));
    t.type("MAPS");
    t.keys({"Enter"});
    t.type("4");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("2, 4")) << t.capture(); // the LAST ENTRY box
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));

    // Merge of a file, an edit, a delete, Clear.
    t.keys({"u", "m", "M-x"});
    t.type("other");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor(total(3)));
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    editMatch(t, "apple");
    t.keys({"M-x"});
    t.type("pear");
    t.keys({"F2"});
    ASSERT_TRUE(t.waitFor("Entry stored."));
    backToMainMenu(t);
    editMatch(t, "kiwi");
    t.keys({"F10"});
    ASSERT_TRUE(t.waitFor("(y/n)"));
    t.keys({"y"});
    ASSERT_TRUE(t.waitFor(total(2)));
    backToMainMenu(t);
    t.keys({"c"});
    ASSERT_TRUE(t.waitFor("Esc = cancel  Enter = continue"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor(total(0)));

    struct Step {
        const char* text;
        int count_before; // with the step made
        int count_after;  // with it taken back
    };
    const Step steps[] = {
        {"entry stored: apple", 1, 0},
        {"entry stored: maps", 2, 1},
        {"entry stored: MAPS", 2, 2},
        {"Merge of OTHER.IDX", 3, 2},
        {"edit: pear", 3, 3},
        {"entry deleted: kiwi", 2, 3},
        {"Clear", 0, 2},
    };
    for (int i = 6; i >= 0; --i) {
        t.keys({"C-z"});
        ASSERT_TRUE(t.waitFor(std::string("Undone: ") + steps[i].text)) << t.capture();
        ASSERT_TRUE(t.waitFor(total(steps[i].count_after))) << steps[i].text;
    }
    t.keys({"C-z"});
    ASSERT_TRUE(t.waitFor("Nothing to undo."));
    for (const Step& step : steps) {
        t.keys({"C-y"});
        ASSERT_TRUE(t.waitFor(std::string("Redone: ") + step.text)) << t.capture();
        ASSERT_TRUE(t.waitFor(total(step.count_before))) << step.text;
    }
    t.keys({"C-y"});
    ASSERT_TRUE(t.waitFor("Nothing to redo."));
    t.keys({"C-z"});
    ASSERT_TRUE(t.waitFor("Undone: Clear"));
    ASSERT_TRUE(t.waitFor(total(2)));

    t.keys({"s", "M-x"});
    t.type("book");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("═ BOOK.IDX ═"));
    EXPECT_EQ(readFile(dir.path / "BOOK.IDX"),
              indexBytes("maps|2, 4, 9", {"maps|2, 4, 9", "pear|1"}));
}

TEST(TerminalUndo, RenamedHeadingCarriesItsThreeSubEntries) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    ASSERT_TRUE(enterEntries(t, {"maps|1", "maps^portolan|2", "maps^globes|3",
                                 "maps^mappae mundi|4", "charts^globes|5"}));
    editMatch(t, "maps");
    t.keys({"M-x"});
    t.type("charts");
    t.keys({"F2"});
    ASSERT_TRUE(t.waitFor("Change the heading of its 3 sub-entries too? (y/n)"));
    t.keys({"y"});
    ASSERT_TRUE(t.waitFor(total(4)));
    backToMainMenu(t);

    t.keys({"d"});
    ASSERT_TRUE(t.waitFor("Display Raw"));
    EXPECT_NE(t.line(4).find("charts . ."), std::string::npos) << t.capture();
    EXPECT_NE(t.line(5).find("charts^globes"), std::string::npos);
    EXPECT_NE(t.line(5).find("5, 3"), std::string::npos);
    EXPECT_NE(t.line(6).find("charts^mappae mundi"), std::string::npos);
    EXPECT_NE(t.line(7).find("charts^portolan"), std::string::npos);
    EXPECT_EQ(t.capture().find("maps"), std::string::npos);

    t.keys({"C-z"});
    ASSERT_TRUE(t.waitFor("Undone: edit: charts"));
    ASSERT_TRUE(t.waitFor(total(5)));
    EXPECT_NE(t.line(4).find("charts^globes"), std::string::npos) << t.capture();
    EXPECT_NE(t.line(5).find("maps . ."), std::string::npos);
    EXPECT_NE(t.line(8).find("maps^portolan"), std::string::npos);
}
