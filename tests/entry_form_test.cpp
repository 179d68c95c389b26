// The typing aids and checks of the entry form in data entry and edit: completion of the
// Item field, F4 and F6, the cleaning of items and the second F2 for a doubtful pages text.
#include "find_scenario.h"
#include "keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestralo;
using kestralo::test::FormSnapshot;
using kestralo::test::Scenario;
using List = std::vector<std::string>;

namespace {

// The form's Item field: its first column and row, its width; the attributes of its text
// and of a proposal.
constexpr int item_column = 26, item_row = 8, item_width = 36, pages_row = 11;
// Typed text and the blank rest of the field share one attribute, so a proposal can be told from
// both by its attribute alone.
constexpr int field_attribute = 0x07, proposal_attribute = 0x08;

// Each string is item|pages, and ^ separates the levels of an item. "Maps" and "maps" differ in
// case on purpose: the tests can tell from it which spelling was shown or stored.
const List atlas = {"Maps|1", "maps^portolan charts|2", "Atlas|3"};

// The attributes of the Item field's cells from `from` (0 the first) for `count` cells.
std::vector<int> itemAttributes(const FormSnapshot& s, int from, int count) {
    // Cells count from the field's first column: from 2 for 2 cells reads screen columns 28 and
    // 29.
    std::vector<int> out;
    for (int cell = from; cell < from + count; ++cell)
        out.push_back(s.attr(item_column + cell, item_row));
    return out;
}

// The expected value to compare with itemAttributes when a whole stretch has one attribute.
std::vector<int> cells(int count, int attribute) {
    return std::vector<int>(count, attribute);
}

} // namespace

// The calls on a Scenario build a script and run() plays it. Each mark names a snapshot of the
// screen, the list and the beeps at that point, and s["name"] reads it afterwards, so all checks
// come after run().
TEST(ItemCompletion, ShowsDimAfterTheCursorNarrowsAndIsTakenByEndAtTwoLevels) {
    Scenario s;
    s.enterEntries(atlas).type("e").type("ma").mark("ma").type("p").mark("map");
    s.ext(key::end).mark("taken").type("^").mark("caret").type("p").ext(key::end).mark("second");
    s.ch(key::enter).type("5").ch(key::enter).mark("stored").ch(key::escape);
    s.run();

    const FormSnapshot& ma = s["ma"];
    EXPECT_EQ(ma.item(), "maps");
    // "ma" is typed, "ps" is proposed and the fifth cell is blank field again.
    EXPECT_EQ(itemAttributes(ma, 0, 5),
              (std::vector<int>{field_attribute, field_attribute, proposal_attribute,
                                proposal_attribute, field_attribute}));
    EXPECT_EQ(ma.curx, item_column + 2);
    EXPECT_EQ(ma.cury, item_row);
    EXPECT_EQ(itemAttributes(s["map"], 2, 2), (std::vector<int>{0x07, proposal_attribute}));
    EXPECT_EQ(s["map"].curx, item_column + 3);

    const FormSnapshot& taken = s["taken"];
    EXPECT_EQ(taken.item(), "maps");
    EXPECT_EQ(itemAttributes(taken, 0, item_width), cells(item_width, field_attribute));
    EXPECT_EQ(taken.curx, item_column + 4);
    // End at the end of a text normally beeps; with a proposal showing it takes the proposal
    // silently.
    EXPECT_EQ(taken.beeps, s["map"].beeps);
    // Behind the caret: the first sub-heading of "maps", up to the end of its level.
    EXPECT_EQ(s["caret"].item(), "maps^portolan charts");
    // "maps^" fills cells 0 to 4, and the proposed "portolan charts" the 15 cells behind it.
    EXPECT_EQ(itemAttributes(s["caret"], 5, 15), cells(15, proposal_attribute));
    EXPECT_EQ(s["second"].item(), "maps^portolan charts");
    EXPECT_EQ(s["second"].curx, item_column + 20);
    // The item taken by End equals an existing one, so page 5 joins its pages and no new entry
    // appears.
    EXPECT_EQ(s["stored"].list, (List{"Atlas|3", "Maps|1", "maps^portolan charts|2, 5"}));
}

TEST(ItemCompletion, NothingButEndTakesItAndNothingShowsWithoutAMatch) {
    Scenario s;
    // "at" would be completed to "Atlas", but Tab leaves the field with the two typed letters, and
    // these are what gets stored.
    s.enterEntries(atlas).type("e").type("at").ch(key::tab).mark("left").type("7");
    s.ch(key::enter).mark("stored by Enter");
    s.type("Atl").ext(key::f2).mark("stored by F2");
    s.type("mapz").mark("no match").ext(key::end).mark("end refused");
    // Alt+X clears the refused text first. Home puts the cursor in front of "ma", so the first End
    // has somewhere to move and the second one takes the proposal.
    s.ext(key::alt_x).type("ma").ext(key::home).ext(key::end).mark("end moves").ext(key::end);
    s.mark("end takes").ch(key::escape);
    s.run();

    // Leaving the field shows only what was typed.
    EXPECT_EQ(s["left"].item(), "at");
    EXPECT_EQ(itemAttributes(s["left"], 0, 5), cells(5, field_attribute));
    EXPECT_EQ(s["stored by Enter"].list,
              (List{"at|7", "Atlas|3", "Maps|1", "maps^portolan charts|2"}));
    EXPECT_EQ(s["stored by F2"].recent, "Atl|");

    const FormSnapshot& none = s["no match"];
    EXPECT_EQ(none.item(), "mapz");
    EXPECT_EQ(itemAttributes(none, 0, item_width), cells(item_width, field_attribute));
    // With no proposal and the cursor already at the end, End has nothing to do and is refused.
    EXPECT_EQ(s["end refused"].beeps, none.beeps + 1);
    // End first takes the cursor to the end of the text, then takes the proposal.
    EXPECT_EQ(s["end moves"].curx, item_column + 2);
    EXPECT_EQ(s["end moves"].item(), "maps");
    EXPECT_EQ(s["end takes"].curx, item_column + 4);
    EXPECT_EQ(itemAttributes(s["end takes"], 2, 2), cells(2, field_attribute));
}

TEST(ItemCompletion, IsCutAtTheFieldsEdge) {
    const std::string heading = "Maps of the world and of its seas, coasts and harbours";
    Scenario s;
    s.enterEntries({heading + "|1"}).type("e").type("maps of").mark("typed").ch(key::escape);
    s.run();
    const FormSnapshot& typed = s["typed"];
    EXPECT_EQ(typed.text(item_column, item_row, item_width),
              "maps of" + heading.substr(7, item_width - 7));
    EXPECT_EQ(itemAttributes(typed, 7, item_width - 7), cells(item_width - 7, proposal_attribute));
    EXPECT_EQ(typed.attr(item_column + item_width, item_row), 0x10); // the box, untouched
}

TEST(ItemCompletion, WorksInTheEditForm) {
    Scenario s;
    // Enter on the found entry opens it for editing, and Alt+X empties its item so that the
    // completion starts from typed text.
    s.enterEntries(atlas).startFind("atlas").ch(key::enter).ext(key::alt_x).type("maps^po");
    s.mark("typed").ext(key::end).ext(key::f2).mark("stored").ch(key::escape).ch(key::escape);
    s.run();
    EXPECT_EQ(s["typed"].item(), "maps^portolan charts");
    // Seven characters of "maps^portolan charts" are typed, so 13 of its 20 are still proposed.
    EXPECT_EQ(itemAttributes(s["typed"], 7, 13), cells(13, proposal_attribute));
    // The edited entry now has the item of another one: the two become one entry with both pages,
    // and Atlas is gone.
    EXPECT_EQ(s["stored"].list, (List{"Maps|1", "maps^portolan charts|2, 3"}));
}

TEST(CarryForward, F4PutsTheLastEntrysPathAndPagesAndBeepsWithoutOne) {
    Scenario s;
    // Nothing has been stored yet, so F4 has nothing to repeat and must be refused in both fields.
    s.type("e").mark("empty").ext(key::f4).mark("item refused").ch(key::tab).ext(key::f4);
    s.mark("pages refused").ch(key::tab);
    s.type("maps^portolan").ch(key::enter).type("3, 7").ch(key::enter);
    // In the item field F4 gives the levels above the last one, "maps^", ready for another
    // sub-heading; in the pages field it gives the last entry's pages.
    s.ext(key::f4).mark("item").type("charts").ch(key::tab).ext(key::f4).mark("pages");
    s.ext(key::f2).mark("stored");
    s.type("Maps").ch(key::enter).ch(key::enter);
    s.ext(key::f4).mark("one level").ch(key::escape);
    s.run();

    for (const char* at : {"item refused", "pages refused"}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(s[at].item(), "");
        EXPECT_EQ(s[at].pages(), "");
    }
    EXPECT_EQ(s["item refused"].beeps, s["empty"].beeps + 1);
    // Beeps add up over the script: one for each of the two refusals.
    EXPECT_EQ(s["pages refused"].beeps, s["empty"].beeps + 2);
    EXPECT_EQ(s["item"].text(item_column, item_row, 5), "maps^");
    EXPECT_EQ(s["item"].curx, item_column + 5);
    EXPECT_EQ(s["pages"].pages(), "3, 7");
    // Both fields start at the same column, so item_column serves here too; "3, 7" is four
    // characters long.
    EXPECT_EQ(s["pages"].curx, item_column + 4);
    EXPECT_EQ(s["pages"].cury, pages_row);
    EXPECT_EQ(s["stored"].list, (List{"maps^charts|3, 7", "maps^portolan|3, 7"}));
    // An entry of one level has no level above it, so its own item is offered as the path.
    EXPECT_EQ(s["one level"].text(item_column, item_row, 5), "Maps^");
}

TEST(CarryForward, F4InTheEditFormTakesTheLastStoredEntry) {
    Scenario s;
    s.enterEntries({"Atlas|3", "maps^portolan|9"}).startFind("atlas").ch(key::enter);
    // The pages field still holds the 3 of Atlas and is cleared before F4. The 9 then shows that
    // F4 draws on the last stored entry, not on the one being edited.
    s.ext(key::alt_x).ext(key::f4).type("charts").ch(key::tab).ext(key::alt_x).ext(key::f4);
    s.ext(key::f2).mark("stored").ch(key::escape).ch(key::escape);
    s.run();
    EXPECT_EQ(s["stored"].list, (List{"maps^charts|9", "maps^portolan|9"}));
}

TEST(FlipLevels, F6SwapsTheFirstTwoLevelsAndBeepsOnOne) {
    Scenario s;
    // The third level stays in place: only "maps" and "portolan" change sides.
    s.type("e").type("maps^portolan^Catalan").ext(key::f6).mark("flipped").ext(key::f2);
    s.type("maps").mark("one").ext(key::f6).mark("refused").ch(key::escape);
    s.enterEntries({"Atlas^world|4"}).startFind("atlas").ch(key::enter).ext(key::f6);
    s.ext(key::f2).mark("edited").ch(key::escape).ch(key::escape);
    s.run();
    EXPECT_EQ(s["flipped"].item(), "portolan^maps^Catalan");
    // The cursor is at the end of the flipped text: 8 + 1 + 4 + 1 + 7 = 21 characters.
    EXPECT_EQ(s["flipped"].curx, item_column + 21);
    EXPECT_EQ(s["one"].list, (List{"portolan^maps^Catalan|"}));
    EXPECT_EQ(s["refused"].item(), "maps");
    // An item of one level has nothing to swap; it stays as typed.
    EXPECT_EQ(s["refused"].beeps, s["one"].beeps + 1);
    EXPECT_EQ(s["edited"].list, (List{"portolan^maps^Catalan|", "world^Atlas|4"}));
}

TEST(ItemCleaning, BlanksAreDroppedAndEmptyLevelsRefusedInTheForm) {
    Scenario s;
    // Blanks around a level are dropped and the three inside "portolan   charts" become one.
    s.type("e").type("  maps ^  portolan   charts ").ch(key::tab).type("4").ch(key::enter);
    s.mark("stored");
    // The x dismisses the message and is not typed, so the refused "maps^" can be corrected where
    // it stands.
    s.type("maps^").ext(key::f2).mark("refused").ch('x').mark("kept");
    // The middle level holds a single blank. Cleaning leaves it empty, so it is refused like a
    // missing one.
    s.ext(key::alt_x).type("a^ ^b").ext(key::f2).mark("blank level").ch('x');
    s.ext(key::alt_x).type("^a").ext(key::f2).mark("caret first").ch('x').ch(key::escape);
    s.run();
    EXPECT_EQ(s["stored"].list, (List{"maps^portolan charts|4"}));
    const FormSnapshot& refused = s["refused"];
    EXPECT_EQ(refused.message(), "Items cannot begin or end with ^ or have an empty level.");
    EXPECT_EQ(refused.prompt(), "Press any key to continue.");
    EXPECT_EQ(refused.beeps, s["stored"].beeps + 1);
    EXPECT_EQ(s["kept"].item(), "maps^");
    EXPECT_EQ(s["kept"].message(), "Data entry mode");
    for (const char* at : {"blank level", "caret first"}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(s[at].message(), refused.message());
        EXPECT_EQ(s[at].list, s["stored"].list);
    }
}

TEST(ItemCleaning, TheEditFormRefusesAnEmptyLevelAndKeepsWhatWasTyped) {
    Scenario s;
    // The edit form opens with the cursor in front of the item, so the caret becomes an empty
    // first level, "^Atlas".
    s.enterEntries({"Atlas|3"}).startFind("atlas").ch(key::enter).type("^").ext(key::f2);
    // Del removes the caret at the cursor and End goes behind "Atlas"; the blanks typed around the
    // new level are cleaned away when F2 stores it.
    s.mark("refused").ch('x').mark("kept").ext(key::del).ext(key::end).type(" ^ world ");
    s.ext(key::f2);
    s.mark("stored").ch(key::escape).ch(key::escape);
    s.run();
    EXPECT_EQ(s["refused"].message(), "Items cannot begin or end with ^ or have an empty level.");
    EXPECT_EQ(s["kept"].item(), "^Atlas");
    EXPECT_EQ(s["kept"].list, (List{"Atlas|3"}));
    EXPECT_EQ(s["stored"].list, (List{"Atlas^world|3"}));
    EXPECT_EQ(s["stored"].message(), "Entry stored.");
}

TEST(DoubtfulPages, AFindingWaitsForASecondF2WithTheSameTexts) {
    Scenario s;
    // A range that runs backwards is a finding: the first F2 shows it and stores nothing, the
    // second one stores the text as typed.
    s.type("e").type("Maps").ch(key::tab).type("10-8").ext(key::f2).mark("first");
    s.ext(key::f2).mark("second");
    s.type("Atlas").ch(key::enter).type("abc").ch(key::enter).mark("doubted");
    // The x makes the pages "abcx", a text not asked about yet. Backspace restores "abc", but the
    // last finding was shown for "abcx", so Enter asks once more and just the next one stores.
    s.type("x").ch(key::enter).mark("changed").ch(key::backspace).ch(key::enter).mark("back");
    s.ch(key::enter).mark("stored");
    s.type("Charts").ch(key::tab).type("see Nowhere").ext(key::f2).mark("see");
    // Runs in the middle of the script, after "Charts" is stored. Setting the last page earlier
    // would apply its check to the entries before as well.
    s.at([&s] { s.state->references.last_page = 100; });
    s.type("Globes").ch(key::tab).type("150").ext(key::f2).mark("beyond").ch(key::escape);
    s.run();

    const FormSnapshot& first = s["first"];
    EXPECT_EQ(first.message(), "range \"10-8\" ends before it starts");
    EXPECT_TRUE(first.list.empty());
    EXPECT_EQ(first.pages(), "10-8");
    EXPECT_EQ(first.curx, item_column + 4); // at the end of the pages text
    EXPECT_EQ(first.cury, pages_row);
    EXPECT_EQ(s["second"].list, (List{"Maps|10-8"}));
    EXPECT_EQ(s["second"].message(), "Data entry mode");

    EXPECT_EQ(s["doubted"].message(), "reference \"abc\" is no page number, roman numeral, range»");
    // Every change asks again: the texts differ from those the finding was shown for.
    EXPECT_EQ(s["changed"].message(), "reference \"abcx\" is no page number, roman numeral, rang»");
    EXPECT_EQ(s["back"].list, (List{"Maps|10-8"}));
    EXPECT_EQ(s["back"].beeps, s["changed"].beeps + 1);
    EXPECT_EQ(s["stored"].list, (List{"Atlas|abc", "Maps|10-8"}));
    // A see target that is no heading yet is stored at once.
    EXPECT_EQ(s["see"].list.size(), 3u);
    EXPECT_EQ(s["beyond"].message(), "reference \"150\" is beyond the last page, 100");
    // Still three entries: 150 is above 100, and Esc leaves before a second F2 could store it.
    EXPECT_EQ(s["beyond"].list.size(), 3u);
}

TEST(DoubtfulPages, TheEditFormAsksASecondF2AndSaysWhenTheEntryIsStored) {
    Scenario s;
    // Tab goes to the pages and End behind the 3, so that typing "-1" makes "3-1", a range that
    // ends before it starts.
    s.enterEntries({"Atlas|3"}).startFind("atlas").ch(key::enter).ch(key::tab).ext(key::end);
    s.type("-1");
    s.ext(key::f2).mark("doubted").ext(key::f2).mark("stored").ch(key::escape).ch(key::escape);
    s.run();
    EXPECT_EQ(s["doubted"].message(), "range \"3-1\" ends before it starts");
    // The list still has the old pages while the finding waits; the changed text is in the form
    // alone.
    EXPECT_EQ(s["doubted"].list, (List{"Atlas|3"}));
    EXPECT_EQ(s["doubted"].pages(), "3-1");
    EXPECT_EQ(s["stored"].list, (List{"Atlas|3-1"}));
    EXPECT_EQ(s["stored"].message(), "Entry stored.");
}
