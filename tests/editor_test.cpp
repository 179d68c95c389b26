// The field editor, key by key: the text, the cursor, the field's cells and the beeps.
#include "case_names.h"
#include "console.h"
#include "cp437.h"
#include "editor.h"
#include "harness.h"
#include "screen.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace kestralo;

namespace {

using enum EditorExit; // the exit codes by their names
using enum EditMode;   // and the editor's modes

// The text starts at screen column 26, so the character at offset n sits at column margin + n. A
// cursor at column 28 is thus at offset 2.
constexpr int margin = 26, row = 8;

// Plays the part of a form with one field. A test puts keys in the console's queue, sets col if it
// needs to, calls edit() and then reads text, col, the cells and the beeps. The console is
// declared first, so it exists before the constructor draws and before edit() reads a key.
struct EditedField {
    test::Console console;
    char text[81] = {};
    // A screen column, not an offset. The editor moves it, so after edit() it tells where the
    // cursor was when the exit key came.
    int col = margin;
    int width;
    EditorSettings editor; // the run's insert mode
    // The copy is not bounded by field_len: start may have at most 80 characters, since text also
    // needs room for the terminator.
    explicit EditedField(const char* start, int field_len = 36) : width(field_len) {
        std::strcpy(text, start);
        gotoxy(margin, row);
        textattr(0x07);
        // Blanks the whole width first, so that cells behind a short text compare as blanks.
        cputRepeated(' ', 0x07, width);
        cputs(text); // a form draws its field's contents before editing
        textattr(0x07);
    }
    // Runs the editor until a key ends it in the given mode. Text, column and insert mode carry
    // over to the next call on the same object; several tests below rely on that.
    EditorExit edit(EditMode mode = every_exit) {
        return editText(text, {margin, row, width, 7}, col, mode, editor);
    }
    std::string cells() { return textAt(margin, row, width); }
    std::string shown() { // the field's cells without trailing blanks
        std::string s = cells();
        // For a blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
        // the empty string.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
};

const Key key_f1 = extendedKey(key::f1), key_f2 = extendedKey(key::f2),
          key_f10 = extendedKey(key::f10), key_home = extendedKey(key::home),
          key_end = extendedKey(key::end), key_left = extendedKey(key::left),
          key_right = extendedKey(key::right), key_up = extendedKey(key::up),
          key_down = extendedKey(key::down), key_ins = extendedKey(key::ins),
          key_del = extendedKey(key::del), key_altx = extendedKey(key::alt_x),
          key_btab = extendedKey(key::shift_tab), key_pgup = extendedKey(key::pgup),
          key_pgdn = extendedKey(key::pgdn), key_cend = extendedKey(key::ctrl_end),
          key_chome = extendedKey(key::ctrl_home);

// One script and what it must leave behind. The fields are filled by position in the list below,
// so a new one belongs at the end or every case has to change.
struct KeyCase {
    const char* name;
    const char* start;
    int start_col;         // offset from the margin
    std::vector<Key> keys; // ended by key_f2, which every_exit takes
    const char* text;      // as the field holds it, in code page 437
    int col;               // offset of the cursor when key_f2 came
    // Counts over the whole script; a refused key adds one, an ignored key none.
    int beeps;
};

class EditorKeys : public ::testing::TestWithParam<KeyCase> {};

// InsertInside, for example, starts with "ac" and the cursor at column 27; 'b' makes the text
// "abc" and moves the cursor to column 28, offset 2.
TEST_P(EditorKeys, TextCursorCellsAndBeeps) {
    const KeyCase& c = GetParam();
    EditedField f(c.start);
    // The offset may lie behind the text: 20 on "ab" gives column 46, and the editor has to bring
    // the cursor back to offset 2 before it inserts 'c'.
    f.col = margin + c.start_col;
    for (Key k : c.keys) f.console.keys.ch(k);
    f.console.keys.ch(key_f2);
    EXPECT_EQ(f.edit(), save);
    EXPECT_STREQ(f.text, c.text);
    EXPECT_EQ(f.col - margin, c.col);
    // The buffer holds code page 437 bytes while the screen is read back as UTF-8, so the expected
    // text is converted before comparing.
    EXPECT_EQ(f.shown(), cp437ToUtf8(c.text));
    EXPECT_EQ(f.console.keys.beeps(), c.beeps);
    // The editor shows shape 2 while inserting and 1 while overwriting; on return it must have put
    // back 0.
    EXPECT_EQ(screenModel().cursor_shape, 0);
}

// Two expected texts are split into adjacent literals because a hex escape takes in every hex
// digit that follows: "\xFE" and "b" in one literal would be read as a single escape. The two undo
// cases differ in what comes back: after typing it is the starting text, after Alt+X the text as
// it was just before clearing, "abxc". Both put the cursor at offset 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorKeys,
    ::testing::Values(
        KeyCase{"TypeAppends", "", 0, {'a', 'b', 'c'}, "abc", 3, 0},
        KeyCase{"InsertInside", "ac", 1, {'b'}, "abc", 2, 0},
        KeyCase{"BackspaceInside", "abc", 2, {8}, "ac", 1, 0},
        KeyCase{"BackspaceAtEnd", "abc", 3, {8, 8}, "a", 1, 0},
        KeyCase{"BackspaceAtMarginRefused", "abc", 0, {8}, "abc", 0, 1},
        KeyCase{"DelInside", "abc", 0, {key_del}, "bc", 0, 0},
        KeyCase{"DelAtEndRefused", "abc", 3, {key_del}, "abc", 3, 1},
        KeyCase{"HomeAndEnd", "abc", 1, {key_home, 'x', key_end, 'y'}, "xabcy", 5, 0},
        KeyCase{"HomeAtStartRefused", "abc", 0, {key_home}, "abc", 0, 1},
        KeyCase{"EndAtEndRefused", "abc", 3, {key_end}, "abc", 3, 1},
        KeyCase{"LeftRightInside", "abc", 1, {key_left, key_right, key_right}, "abc", 2, 0},
        KeyCase{"ColumnClampedToText", "ab", 20, {'c'}, "abc", 3, 0},
        KeyCase{"UndoAfterTyping", "abc", 3, {'d', 'e', key_f1}, "abc", 0, 0},
        KeyCase{"UndoRightAway", "abc", 2, {key_f1}, "abc", 0, 0},
        KeyCase{"AltXClears", "abc", 2, {key_altx}, "", 0, 0},
        KeyCase{"UndoAfterAltX", "abc", 2, {'x', key_altx, key_f1}, "abxc", 0, 0},
        KeyCase{"CodePage437LettersTyped",
                "ab",
                1,
                {U'é', U'ß', U'■'},
                "a\x82\xE1\xFE"
                "b",
                4,
                0},
        KeyCase{"DashesQuotesAndNoBreakSpaceTypedPlain",
                "",
                0,
                {0x2013, 0x2014, 0x2212, 0xA0, 0x2018, 0x2019, 0x201C, 0x201D},
                "--- ''\"\"",
                8,
                0},
        KeyCase{"CharactersOutsideCodePage437Refused",
                "ab",
                1,
                {U'€', U'ř', 0x4E2D, 0x1F600, 0x85, 0xFFFD},
                "ab",
                1,
                6},
        KeyCase{"CombiningMarkJoinsTheLetterTypedBefore",
                "",
                0,
                {'e', 0x301, 'A', 0x30A, 'n', 0x303},
                "\x82\x8F\xA4",
                3,
                0},
        KeyCase{"CombiningMarkWithoutItsLetterRefused",
                "e",
                1,
                {0x301, 'x', 0x301, 'e', 0x301, 0x301, 'e', key_left, 0x301},
                "ex\x82"
                "e",
                3,
                4},
        KeyCase{"OtherKeysIgnored", "ab", 2, {1, 127, extendedKey(key::f4)}, "ab", 2, 0},
        KeyCase{"OverwriteReplaces", "abc", 0, {key_ins, 'x', 'y', key_ins}, "xyc", 2, 0},
        KeyCase{"OverwriteAtEndAppends", "ab", 2, {key_ins, 'c', key_ins}, "abc", 3, 0}),
    test::caseName<KeyCase>);

// A script's UTF-8 text arrives one key a character, as the terminal hands typed text over.
TEST(Editor, TypedTextArrivesOneKeyACharacter) {
    EditedField f("");
    f.console.keys.type("é–ß€x").ch(key_f2);
    // Five characters and F2, counted before edit() takes them from the queue. Counting UTF-8
    // bytes would give more.
    EXPECT_EQ(f.console.keys.keys.size(), 6u);
    f.edit();
    EXPECT_STREQ(f.text, "\x82-\xE1x");
    EXPECT_EQ(f.shown(), "é-ßx");
    // The beep is for the euro sign, which code page 437 lacks; the dash is accepted as a plain
    // hyphen.
    EXPECT_EQ(f.console.keys.beeps(), 1);
}

TEST(Editor, FullFieldInsertAndOverwrite) {
    // A field 36 wide is full at 35 characters, which leaves its last cell for the cursor.
    std::string full(35, 'a');
    {
        EditedField f(full.c_str());
        f.col = margin + 35;
        f.console.keys.type("b").ch(key_f2);
        f.edit();
        EXPECT_EQ(std::string(f.text), full);
        EXPECT_EQ(f.console.keys.beeps(), 1);
    }
    {
        EditedField f(full.c_str());
        f.col = margin + 3;
        f.console.keys.type("b").ch(key_f2);
        f.edit();
        EXPECT_EQ(std::string(f.text), full) << "insert mode refuses inside a full field";
        EXPECT_EQ(f.console.keys.beeps(), 1);
    }
    {
        EditedField f(full.c_str());
        f.col = margin + 3;
        // Overwriting replaces the fourth character, so the length stays 35 and a full field
        // accepts the key.
        f.console.keys.ch(key_ins).type("b").ch(key_f2);
        f.edit();
        EXPECT_EQ(std::string(f.text), "aaab" + std::string(31, 'a'));
        EXPECT_EQ(f.console.keys.beeps(), 0);
        // Overwrite mode is still on from the call before. End moves to offset 35, where there is
        // nothing to replace and 'c' would lengthen the text.
        f.console.keys.ch(key_end).type("c").ch(key_ins).ch(key_f2);
        f.edit();
        EXPECT_EQ(f.console.keys.beeps(), 1) << "overwrite after the last character is refused";
    }
    {
        // Inserting into 34 characters touches nothing beyond the terminator.
        EditedField f(std::string(34, 'a').c_str());
        // The 34 characters end with a terminator at index 34. After the insertion it moves to 35
        // and replaces the first '#', so index 36 is the first byte that must survive.
        std::memset(f.text + 35, '#', 10);
        f.col = margin + 10;
        f.console.keys.type("b").ch(key_f2);
        f.edit();
        EXPECT_EQ(std::string(f.text), std::string(10, 'a') + "b" + std::string(24, 'a'));
        EXPECT_EQ(f.text[36], '#');
        EXPECT_EQ(textAt(margin + 35, row, 1), " ");
    }
}

TEST(Editor, ExitCodesByMode) {
    struct Case {
        Key key;
        EditorExit in_every_exit;
        // False for a key that no_paging ignores without a beep; the Esc queued behind it then
        // ends the edit.
        bool ends_no_paging;
    };
    const Case cases[] = {
        {key_f2, save, true},    {27, esc, true},          {key_up, up, true},
        {key_btab, up, true},    {key_down, down, true},   {9, down, true},
        {13, cr, true},          {key_f10, del, true},     {key_pgup, pgup, false},
        {key_pgdn, pgdn, false}, {key_cend, c_end, false}, {key_chome, c_home, false},
        {key_left, left, true},  {key_right, right, true},
    };
    for (const Case& c : cases) {
        {
            EditedField f("ab");
            // Left leaves the field just from its first column and Right from behind the text, so
            // Left starts at offset 0 and the other keys at offset 2, the end of "ab".
            f.col = c.key == key_left ? margin : margin + 2;
            f.console.keys.ch(c.key);
            EXPECT_EQ(f.edit(every_exit), c.in_every_exit);
        }
        {
            EditedField f("ab");
            f.col = c.key == key_left ? margin : margin + 2;
            // The Esc is read if the key before it was ignored, and gives the edit an end in that
            // case. Otherwise it stays in the queue.
            f.console.keys.ch(c.key).ch(27);
            EXPECT_EQ(f.edit(no_paging), c.ends_no_paging ? c.in_every_exit : esc);
            EXPECT_EQ(f.console.keys.beeps(), 0);
        }
        // Esc and Enter do end a requester, so they are left out; for the other keys the Enter
        // queued behind them must be what ends the edit.
        if (c.in_every_exit != esc && c.in_every_exit != cr) {
            EditedField f("ab");
            f.col = c.key == key_left ? margin : margin + 2;
            f.console.keys.ch(c.key).ch(13);
            EXPECT_EQ(f.edit(requester), cr) << "a requester ignores key " << c.key;
            EXPECT_EQ(f.console.keys.beeps(), 0);
        }
    }
}

TEST(Editor, RequesterShowsTheTextWithTheCursorAfterIt) {
    test::Console console;
    char text[36] = "BOOK.IDX";
    gotoxy(margin, row);
    cputRepeated(' ', 0x07, 36);
    textattr(0x07);
    // Column 13 is left of the field, so the cursor can reach margin + 8 only if the requester
    // sets it behind the eight characters of the name itself.
    int col = 13;
    EditorSettings editor;
    console.keys.type("x");
    console.keys.before_key = [&] {
        EXPECT_EQ(wherex(), margin + 8);
        EXPECT_EQ(screenModel().cursor_shape, 2);
    };
    // The script has no exit key. Running out of keys throws ScriptEnd out of the editor, and the
    // screen stays as it was for the check below. The test drew blanks alone, so the name was
    // drawn by the editor.
    EXPECT_THROW(editText(text, {margin, row, 36, 7}, col, requester, editor), ScriptEnd);
    EXPECT_EQ(textAt(margin, row, 9), "BOOK.IDXx");
}

TEST(Editor, EscKeepsTheTypedText) {
    EditedField f("ab");
    f.col = margin + 2;
    f.console.keys.type("cd").ch(27);
    // Esc differs from Enter in the exit code alone: the buffer has the new characters, and
    // dropping them is up to the caller.
    EXPECT_EQ(f.edit(requester), esc);
    EXPECT_STREQ(f.text, "abcd");
}

TEST(Editor, InsModeAndCursorShapeLastAcrossFields) {
    EditedField f("abc");
    f.col = margin;
    f.console.keys.ch(key_ins).ch(9);
    f.edit(no_paging);
    EXPECT_EQ(f.editor.insert_mode, InsertMode::overwrite);
    f.console.keys.type("x").ch(9);
    f.console.keys.before_key = [] { EXPECT_EQ(screenModel().cursor_shape, 1); };
    f.col = margin;
    f.edit(no_paging);
    EXPECT_STREQ(f.text, "xbc");
    // The hook expects the overwrite shape, which no longer holds once the next Ins switches back
    // to inserting.
    f.console.keys.before_key = nullptr;
    f.console.keys.ch(key_ins).ch(9);
    f.edit(no_paging);
    EXPECT_EQ(f.editor.insert_mode, InsertMode::insert);
}

} // namespace
