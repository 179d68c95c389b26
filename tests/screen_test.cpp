// Geometry and attributes of the drawing primitives.
#include "case_names.h"
#include "console.h"
#include "harness.h"
#include "screen.h"

#include <gtest/gtest.h>

using namespace kestralo;

namespace {

// Draws with the screen primitives on a test console and reads the resulting cells back by column
// and row, both counted from 1. Each test makes its own Console before drawing, then checks
// characters, attributes and often where the cursor or the current attribute was left, since later
// output starts from those. An attribute byte holds the background in its high hex digit and the
// foreground in the low one. The title test runs once for each TitleCase; the others use fixed
// coordinates worked out from the shape drawn.
struct TitleCase {
    const char* title;
    int leftedge, width;
    int column; // where the leading blank lands
};

class PutTitle : public ::testing::TestWithParam<TitleCase> {};

// gtest wants unique names without blanks, and "MAIN MENU" has one, so the title goes through
// testName; titles must stay distinct.
std::string titleName(const ::testing::TestParamInfo<TitleCase>& info) {
    return test::testName(info.param.title);
}

TEST_P(PutTitle, CentresTheFramedText) {
    test::Console console;
    const TitleCase& c = GetParam();
    putTitle(c.title, {c.leftedge, 3}, c.width, 0x1E);
    std::string framed = std::string(" ") + c.title + " ";
    EXPECT_EQ(textAt(c.column, 3, static_cast<int>(framed.size())), framed);
    EXPECT_EQ(attrAt(c.column, 3), 0x1E);
    // The cursor ends just past the trailing blank of the frame.
    EXPECT_EQ(wherex(), c.column + static_cast<int>(framed.size()));
}

// An odd spare cell goes to the left: "EMPTY" framed is 7 wide, 80 - 7 = 73 leaves 37 blanks
// before it, so column 38. "MAIN MENU" framed is 11, (21 - 11) / 2 = 5, so column 31 + 5 = 36.
INSTANTIATE_TEST_SUITE_P(
    Examples, PutTitle,
    ::testing::Values(TitleCase{"KESTRALO", 1, 80, 36}, TitleCase{"EMPTY", 1, 80, 38},
                      TitleCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678", 1, 80, 23},
                      TitleCase{"MAIN MENU", 31, 21, 36}),
    titleName);

TEST(DrawBox, BlanksInsideDrawsDoubleBorderAndTitle) {
    test::Console console;
    drawBox("T", {31, 8}, 21, 3, {1, 7, 14});
    EXPECT_EQ(charAt(31, 8), U'╔');
    EXPECT_EQ(charAt(51, 8), U'╗');
    EXPECT_EQ(charAt(31, 10), U'╚');
    EXPECT_EQ(charAt(51, 10), U'╝');
    EXPECT_EQ(charAt(31, 9), U'║');
    EXPECT_EQ(charAt(51, 9), U'║');
    EXPECT_EQ(charAt(32, 10), U'═');
    // Colours {1, 7, 14} give 0x17 for the border, 0x10 for the blanked inside and 0x1E for the
    // title.
    EXPECT_EQ(attrAt(31, 8), 0x17);
    EXPECT_EQ(attrAt(51, 10), 0x17);
    // One row inside, 19 columns wide, blue.
    for (int col = 32; col <= 50; ++col) EXPECT_EQ(attrAt(col, 9), 0x10) << col;
    // The cells just outside the box keep the console's 0x07.
    EXPECT_EQ(attrAt(30, 9), 0x07);
    EXPECT_EQ(attrAt(52, 9), 0x07);
    EXPECT_EQ(textAt(40, 8, 3), " T ");
    EXPECT_EQ(attrAt(41, 8), 0x1E);
    EXPECT_EQ(screenModel().attr, 0x1E);
}

TEST(DrawBorder, SingleLineSetAndAttributeLeftCurrent) {
    test::Console console;
    // The size counts the border itself: right edge 2 + 78 - 1 = 79, bottom 11 + 13 - 1 = 23.
    drawBorder({2, 11}, 78, 13, 0, 0x07);
    EXPECT_EQ(charAt(2, 11), U'┌');
    EXPECT_EQ(charAt(79, 11), U'┐');
    EXPECT_EQ(charAt(2, 23), U'└');
    EXPECT_EQ(charAt(79, 23), U'┘');
    EXPECT_EQ(charAt(2, 12), U'│');
    EXPECT_EQ(charAt(40, 23), U'─');
    EXPECT_EQ(screenModel().attr, 0x07);
}

TEST(DrawBorder, AlongTheLastColumnAndRowNothingScrolls) {
    test::Console console;
    // Text in the top row is the witness: a scroll caused by writing the cell at column 80, row 25
    // would move it away.
    gotoxy(1, 1);
    cputs("top");
    drawBorder({1, 3}, 80, 23, 1, 0x03);
    EXPECT_EQ(charAt(80, 25), U'╝');
    EXPECT_EQ(charAt(1, 25), U'╚');
    EXPECT_EQ(charAt(80, 24), U'║');
    EXPECT_EQ(textAt(1, 1, 3), "top");
}

TEST(CputNC, DoesNotMoveTheCursorEvenAtTheLastColumn) {
    test::Console console;
    gotoxy(80, 5);
    textattr(0x07);
    cputRepeated('x', 0x4F, 1);
    EXPECT_EQ(wherex(), 80);
    EXPECT_EQ(wherey(), 5);
    // Written at the unmoved cursor, "y" replaces the "x", and in 0x07, so 0x4F never became the
    // current attribute.
    cputs("y");
    EXPECT_EQ(charAt(80, 5), 'y');
    EXPECT_EQ(attrAt(80, 5), 0x07);
}

// The program's own code page 437 bytes and UTF-8 text land in the same cells as the
// characters they stand for; a character the code page lacks is held as it is.
TEST(Cells, HoldCharactersOfCodePage437AndBeyond) {
    test::Console console;
    gotoxy(78, 5);
    textattr(0x1E);
    cputs("\x82\xC9");
    putText("Łódź");
    EXPECT_EQ(charAt(78, 5), U'é');
    EXPECT_EQ(charAt(79, 5), U'╔');
    EXPECT_EQ(charAt(80, 5), U'Ł');
    EXPECT_EQ(textAt(1, 6, 3), "ódź") << "putText runs on into the next row as cputs does";
    EXPECT_EQ(attrAt(3, 6), 0x1E);
    EXPECT_EQ(wherex(), 4);
    EXPECT_EQ(wherey(), 6);

    // The literal below is split because a hex escape would otherwise take the following "b" or
    // "c" as another digit.
    gotoxy(1, 7);
    // A lone byte, a cut sequence (each of its bytes) and control characters.
    putText("a\xFF"
            "b\xC5\x81\xE2\x82"
            "c\x01\u0085d");
    // U+0085 is two bytes but a complete sequence, so it takes one cell; the ten cells leave the
    // cursor at column 11.
    EXPECT_EQ(textAt(1, 7, 10), "a\uFFFDbŁ\uFFFD\uFFFDc\uFFFD\uFFFDd") << "one cell a byte";
    EXPECT_EQ(wherex(), 11);
}

TEST(ClrMiddle, LeavesFrameStatusAndPromptLines) {
    test::Console console;
    int total = 0;
    initScreen("", &total);
    gotoxy(10, 10);
    textattr(0x1E);
    cputs("work");
    clearMiddle();
    EXPECT_EQ(textAt(10, 10, 4), "    ");
    for (int row = 4; row <= 23; ++row) {
        EXPECT_EQ(attrAt(2, row), 0x00);
        EXPECT_EQ(attrAt(79, row), 0x00);
        EXPECT_EQ(charAt(1, row), U'║');
        EXPECT_EQ(charAt(80, row), U'║');
    }
    EXPECT_EQ(attrAt(40, 2), 0x70);
    EXPECT_EQ(attrAt(40, 25), 0x70);
    EXPECT_EQ(charAt(30, 3), U'═');
    EXPECT_EQ(charAt(40, 24), U'═');
}

// The count ends at column 79 and grows to the left; the frame below and the cells
// before column 58 are never touched, and a count that shrinks leaves nothing behind.
TEST(PutTotal, CountsUpToSevenDigitsInFull) {
    test::Console console;
    int zero = 0;
    initScreen("", &zero);
    // A mark just left of the count's 23 columns shows whether the widest total spills over.
    gotoxy(57, 2);
    textattr(0x70);
    putch('#');
    const struct {
        int total;
        const char* shown; // columns 58 to 80
    } cases[] = {
        {0, "   Total Entries:    0 "},      {12345, "  Total Entries: 12345 "},
        {123456, " Total Entries: 123456 "}, {9999999, "Total Entries: 9999999 "},
        {100000, " Total Entries: 100000 "}, {7, "   Total Entries:    7 "},
    };
    for (const auto& c : cases) {
        int total = c.total;
        showTotal(&total);
        EXPECT_EQ(textAt(58, 2, 23), c.shown) << c.total;
        EXPECT_EQ(charAt(57, 2), '#') << c.total;
        EXPECT_EQ(charAt(1, 3), U'╔') << c.total; // the frame's top left corner
        EXPECT_EQ(attrAt(58, 2), 0x70);
    }
    EXPECT_EQ(screenModel().attr, 0x70);
}

TEST(PutFilename, ShorterNameLeavesNoRemnant) {
    test::Console console;
    putFilename("A_VERY_LONG_FILE_NAME.IDX", 1, 3);
    putFilename("B.IDX", 1, 3);
    std::string top = rowText(3);
    EXPECT_EQ(top.find("LONG"), std::string::npos);
    // The short name covers columns 38 to 44; the longer one reached past both sides, so the
    // border cells at 37 and 45 must have been drawn again.
    EXPECT_EQ(textAt(38, 3, 7), " B.IDX ");
    EXPECT_EQ(charAt(37, 3), U'═');
    EXPECT_EQ(charAt(45, 3), U'═');
}

} // namespace
