// F3 help: the box of each mode, the key that closes it swallowed, and the mode's screen,
// cursor and typing as they were before it.
#include "console.h"
#include "editor.h"
#include "find_scenario.h"
#include "help.h"
#include "messages.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace kestralo;
using kestralo::test::FormSnapshot;
using kestralo::test::Scenario;

namespace {

// Only Banana holds the letters "ban" and "an" that the find cases type, so those searches have
// one entry to stop at.
const std::vector<std::string> three = {"Apple|3", "Banana|5", "Cherry|4"};

// Every cell, the cursor, its shape and the attribute the same.
void expectSameModel(const ScreenModel& before, const ScreenModel& after) {
    // The first differing cell ends the whole check, the cursor included, so a shifted screen
    // gives one failure and not up to 2000. The message counts columns and rows from 1, the arrays
    // from 0.
    for (int row = 0; row < screen_rows; ++row)
        for (int col = 0; col < screen_cols; ++col) {
            const Cell &a = before.cells[row][col], &b = after.cells[row][col];
            if (a.ch != b.ch || a.attr != b.attr) {
                ADD_FAILURE() << "cell at column " << col + 1 << ", row " << row + 1 << " differs";
                return;
            }
        }
    EXPECT_EQ(after.curx, before.curx);
    EXPECT_EQ(after.cury, before.cury);
    EXPECT_EQ(after.cursor_shape, before.cursor_shape);
    EXPECT_EQ(after.attr, before.attr);
}

// The help box of `topic` on the snapshot: its title and every one of its lines, whole,
// between the frame's rows 4 and 23.
void expectHelpBox(const FormSnapshot& shot, HelpTopic topic) {
    std::string middle;
    // The newline between rows matters: a help line that the box had broken over two rows would
    // not be found, so a hit means the line stands whole in one row.
    for (int row = 4; row <= 23; ++row) middle += shot.row(row) + "\n";
    EXPECT_NE(middle.find(" HELP "), std::string::npos) << shot.screen;
    const std::vector<Msg> lines = helpLines(topic);
    // With no lines the loop below would check nothing and pass. The ASSERT leaves only this
    // helper; the calling test goes on with its other comparisons.
    ASSERT_FALSE(lines.empty());
    for (Msg line : lines)
        EXPECT_NE(middle.find(getMessage(line)), std::string::npos) << getMessage(line) << "\n"
                                                                    << shot.screen;
    EXPECT_EQ(shot.prompt(), "Any key = back");
}

// A scenario that opens the help where `reach` leaves it, closes it with `close` and
// keeps the whole model from before and after.
struct HelpRun {
    // Declared before the scenario, so it is made first and destroyed last: the scenario lives
    // wholly inside the temporary directory.
    test::TempDir dir;
    Scenario s;
    std::map<std::string, ScreenModel> models;

    // Queues a look at this point of the script; the model is stored only when run() gets there.
    // The lambda holds `this`, so a HelpRun must stay where it is once keep has been called. The
    // same name also marks a form snapshot, which is how a test finds both the model and the
    // snapshot of one moment.
    HelpRun& keep(const std::string& name) {
        s.at([this, name] { models[name] = screenModel(); });
        s.mark(name);
        return *this;
    }
    // Only queues: a test adds its own keys before and after this call, then runs the scenario
    // once. The "help" mark stands between F3 and the closing key, while the box is up.
    void openAndClose(Key close) {
        keep("before");
        s.ext(key::f3).mark("help");
        s.keys.ch(close);
        keep("after");
    }
};

// `reach` is a plain function pointer, so its lambdas can capture nothing; they can use `three`
// because it has namespace scope.
struct ModeCase {
    const char* name;
    void (*reach)(Scenario& s);
    Key close; // a key that the mode acts on: once swallowed it must have done nothing
    HelpTopic topic;
};

const Key escape = key::escape;

const ModeCase mode_cases[] = {
    {"main menu", [](Scenario& s) { s.ext(key::down).ext(key::down); }, 'q', HelpTopic::main_menu},
    {"print menu", [](Scenario& s) { s.type("p").ext(key::down); }, escape, HelpTopic::print_menu},
    {"utilities menu", [](Scenario& s) { s.type("u").ext(key::down); }, escape,
     HelpTopic::utilities_menu},
    {"data entry",
     [](Scenario& s) { s.type("e").type("abc").ch(key::tab).type("12").ext(key::left); }, escape,
     HelpTopic::data_entry},
    {"edit", [](Scenario& s) { s.enterEntries(three).startFind("ban").ch(key::enter).type("x"); },
     escape, HelpTopic::edit},
    {"browse", [](Scenario& s) { s.enterEntries(three).type("d").type("b"); }, escape,
     HelpTopic::browse},
    {"find text", [](Scenario& s) { s.enterEntries(three).type("f").type("ba").ext(key::left); },
     escape, HelpTopic::find_text},
    {"find match", [](Scenario& s) { s.enterEntries(three).startFind("an"); }, escape,
     HelpTopic::find_match},
    {"find after an edit",
     [](Scenario& s) { s.enterEntries(three).startFind("ban").ch(key::enter).ch(key::escape); },
     escape, HelpTopic::find_match},
    {"load", [](Scenario& s) { s.type("l").type("AB").ext(key::left); }, escape,
     HelpTopic::file_name},
    {"save", [](Scenario& s) { s.enterEntries(three).type("s").type("X"); }, escape,
     HelpTopic::file_name},
    {"merge", [](Scenario& s) { s.enterEntries(three).type("u").type("m"); }, escape,
     HelpTopic::file_name},
    {"listing's file",
     [](Scenario& s) { s.enterEntries(three).type("p").type("d").ch(key::enter); }, escape,
     HelpTopic::file_name},
    {"print set-up", [](Scenario& s) { s.enterEntries(three).type("p").type("f"); }, escape,
     HelpTopic::print_setup},
    {"page prompt", [](Scenario& s) { s.enterEntries(three).type("p").type("p").type("7"); },
     escape, HelpTopic::page_prompt},
    {"item prompt", [](Scenario& s) { s.enterEntries(three).type("p").type("i"); }, escape,
     HelpTopic::item_prompt},
    {"page length", [](Scenario& s) { s.enterEntries(three).type("p").type("l"); }, escape,
     HelpTopic::page_length},
    {"settings", [](Scenario& s) { s.type("u").type("s").ext(key::down); }, escape,
     HelpTopic::settings},
    {"last page",
     [](Scenario& s) {
         // Six Downs lead from where the settings open to the row whose Enter asks for the last
         // page. A setting added or moved above that row changes the count.
         s.type("u").type("s");
         for (int i = 0; i < 6; ++i) s.ext(key::down);
         s.ch(key::enter).type("12");
     },
     escape, HelpTopic::last_page},
};

TEST(ModeHelp, EveryModeShowsItsBoxAndComesBackUntouched) {
    for (const ModeCase& c : mode_cases) {
        SCOPED_TRACE(c.name);
        // A new scenario for each mode, so no list, bar or typed text carries over from the case
        // before.
        HelpRun r;
        c.reach(r.s);
        r.openAndClose(c.close);
        r.s.run();
        expectHelpBox(r.s["help"], c.topic);
        // at() throws when a look never ran. With [] two missing models would be created empty and
        // compare equal.
        expectSameModel(r.models.at("before"), r.models.at("after"));
        const FormSnapshot &before = r.s["before"], &after = r.s["after"];
        // These three need not show on the screen, so the cell comparison could miss a closing key
        // that had also reached the mode.
        EXPECT_EQ(after.list, before.list);
        EXPECT_EQ(after.beeps, before.beeps);
        EXPECT_EQ(after.warnflag, before.warnflag);
    }
}

// ---- The mode goes on where it was ----

TEST(ModeHelp, DataEntryKeepsTheTextsAndTheCursorsPlace) {
    HelpRun r;
    // Left puts the cursor between the 1 and the 2 of the references. The 5 typed after the box
    // must land there, giving 152; a cursor moved to the end would give 125, one moved to the
    // start 512.
    r.s.type("e").type("abc").ch(key::tab).type("12").ext(key::left);
    r.openAndClose(key::escape);
    r.s.type("5").ext(key::f2);
    r.s.run();
    EXPECT_EQ(r.s["end"].list, (std::vector<std::string>{"abc|152"}));
}

TEST(ModeHelp, TheMenuKeepsItsBar) {
    HelpRun r;
    // Enter must still act on the third row. Its answer with an empty list, "No data in memory.",
    // tells that the bar neither moved nor went back to the top.
    r.s.ext(key::down).ext(key::down); // Display
    r.openAndClose('q');
    r.s.ch(key::enter);
    r.s.run();
    EXPECT_EQ(r.s["end"].message(), "No data in memory.");
}

TEST(ModeHelp, TheRequesterKeepsTheTypedName) {
    HelpRun r;
    r.s.type("l").type("AB").ext(key::left);
    r.openAndClose(key::escape);
    // The cursor was left between A and B, so C makes ACB, and the name gets its .IDX ending. The
    // temporary directory is empty, hence the message.
    r.s.type("C").ch(key::enter);
    r.s.run();
    EXPECT_EQ(r.s["end"].filename, "ACB.IDX");
    EXPECT_EQ(r.s["end"].message(), "File not found.");
}

TEST(ModeHelp, TheEditorJoinsAnAccentTypedAfterTheBoxToTheLetterBefore) {
    HelpRun r;
    r.s.type("e").type("cafe");
    r.openAndClose(key::escape);
    // U+0301 is a combining acute accent: it must join the e typed before the box opened into the
    // single character U+00E9. The two Enters then pass both fields, leaving the references empty.
    r.s.type("\u0301").ch(key::enter).ch(key::enter);
    r.s.run();
    EXPECT_EQ(r.s["end"].list, (std::vector<std::string>{"caf\u00e9|"}));
}

// ---- The box itself ----

TEST(HelpBox, EveryTopicShowsAllItsLinesWholeInsideTheFrame) {
    // Walks the enumeration by number, so it relies on main_menu being the first topic and
    // last_page the last, with no gaps. A topic added behind last_page would go unchecked.
    for (int t = static_cast<int>(HelpTopic::main_menu);
         t <= static_cast<int>(HelpTopic::last_page); ++t) {
        SCOPED_TRACE(t);
        test::Console console;
        const HelpScope scope(static_cast<HelpTopic>(t));
        std::string rows;
        console.keys.ch('x');
        // Runs when showHelp asks for its key, the one moment the box is sure to be up; by the
        // time showHelp returns, the x has closed it.
        console.keys.before_key = [&] {
            for (int row = 1; row <= screen_rows; ++row) rows += rowText(row) + "\n";
        };
        showHelp();
        const std::vector<Msg> lines = helpLines(static_cast<HelpTopic>(t));
        ASSERT_FALSE(lines.empty());
        // Offsets into `rows` at 81 bytes a row, 80 cells and the newline: row 4 starts at 243 and
        // row 23 ends before 1863.
        const std::size_t middle_start = 3 * 81, middle_end = 23 * 81;
        const std::size_t title = rows.find(" HELP ");
        EXPECT_TRUE(title >= middle_start && title < middle_end) << rows;
        for (Msg line : lines) {
            const std::size_t at = rows.find(getMessage(line));
            // A line that is not found gives npos, the largest value, which passes the first test
            // but fails the second.
            EXPECT_TRUE(at > title && at < middle_end) << getMessage(line) << "\n" << rows;
        }
        EXPECT_TRUE(console.keys.keys.empty()) << "the closing key is read";
    }
}

TEST(HelpKey, WithoutAHelpF3IsAKeyTheEditorIgnores) {
    test::Console console;
    // The test means something only while no HelpScope is alive; a topic left over from elsewhere
    // would make F3 open a box.
    ASSERT_EQ(currentHelp(), HelpTopic::none);
    EditorSettings editor;
    std::string text = "ab";
    // Column 2 lies behind "ab", so the c is appended. F3 must leave text and column alone and
    // make no beep.
    int column = 2;
    console.keys.ext(key::f3).type("c").ch(key::enter);
    EXPECT_EQ(editText(text, {10, 10, 20, 0x07}, 20, column, EditMode::every_exit, editor),
              EditorExit::cr);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(console.keys.beeps(), 0);
}

TEST(HelpScope, GivesTheOuterHelpBackAtItsEnd) {
    const HelpScope outer(HelpTopic::find_match);
    {
        const HelpScope inner(HelpTopic::edit);
        EXPECT_EQ(currentHelp(), HelpTopic::edit);
    }
    // The inner scope puts back the topic it found, not none, so a mode opened from another gives
    // the outer one its help again.
    EXPECT_EQ(currentHelp(), HelpTopic::find_match);
}

} // namespace
