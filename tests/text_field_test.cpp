// The field editor on UTF-8 text: what it takes, how it scrolls a long text sideways, and
// what the user sees of it (the field's cells, the cursor, the beeps).
#include "console.h"
#include "editor.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestralo;

namespace {

constexpr int margin = 26, row = 8, field_attribute = 0x1E;

const Key key_f2 = extendedKey(key::f2), key_home = extendedKey(key::home),
          key_end = extendedKey(key::end), key_left = extendedKey(key::left),
          key_right = extendedKey(key::right), key_ins = extendedKey(key::ins),
          key_del = extendedKey(key::del), key_altx = extendedKey(key::alt_x),
          key_f1 = extendedKey(key::f1);

// What the field showed while the editor waited for a key: its cells and the cursor's
// cell (0 for the first).
struct View {
    std::string cells;
    int cursor;
    friend bool operator==(const View&, const View&) = default;
    friend std::ostream& operator<<(std::ostream& out, const View& v) {
        return out << '"' << v.cells << "\" cursor " << v.cursor;
    }
};

struct TextField {
    test::Console console;
    HeadlessBackend& keys = console.keys;
    std::string text;
    int column = 0;
    int width;
    int max_chars;
    EditorSettings editor;
    std::vector<View> views; // one for each key read

    explicit TextField(std::string start = "", int field_width = 20, int most = 255)
        : text(std::move(start)), width(field_width), max_chars(most) {
        keys.before_key = [this] { views.push_back(view()); };
        textattr(0x4F); // the editor draws in the field's attribute, whatever is current
    }
    View view() const { return {textAt(margin, row, width), wherex() - margin}; }
    // Edits on the keys queued, ended by F2.
    EditorExit edit(EditMode mode = EditMode::every_exit) {
        keys.ch(key_f2);
        views.clear();
        return editText(text, {margin, row, width, field_attribute}, max_chars, column, mode,
                        editor);
    }
    // The view after the last key before F2.
    const View& last() const { return views.back(); }
};

std::string blanks(int n) {
    return std::string(n, ' ');
}

// Texts of several scripts, typed key by key with their precomposed letters and pasted
// with letters decomposed into a base and combining marks: the same NFC text either way.
TEST(TextField, TypedAndPastedTextsOfManyScriptsArriveComposed) {
    struct Case {
        const char* nfc;
        const char* decomposed;
        int characters;
    };
    const Case cases[] = {
        {"São Paulo", "Sa\u0303o Paulo", 9},
        {"Łódź", "Ło\u0301dz\u0301", 4},
        {"Ἀθῆναι", "\u0391\u0313\u03b8\u03b7\u0342\u03bd\u03b1\u03b9", 6},
        {"Москва", "Москва", 6},
        {"Ph\u1edf \u1ec7", "Pho\u031b\u0309 e\u0323\u0302", 5}, // two marks on one letter
    };
    for (const Case& c : cases) {
        for (const char* typed : {c.nfc, c.decomposed}) {
            SCOPED_TRACE(typed);
            TextField f;
            f.keys.type(typed);
            EXPECT_EQ(f.edit(), EditorExit::save);
            EXPECT_EQ(f.text, c.nfc);
            EXPECT_EQ(f.column, c.characters);
            EXPECT_EQ(f.last(), (View{c.nfc + blanks(20 - c.characters), c.characters}));
            EXPECT_EQ(f.keys.beeps(), 0);
        }
    }
}

// A text that an index cannot hold is refused key by key, and the rest of the paste
// arrives; control characters are ignored as before, C1 controls refused.
TEST(TextField, RefusedCharactersBeepAndTheRestOfThePasteArrives) {
    struct Case {
        const char* pasted;
        const char* kept;
        int beeps;
    };
    const Case cases[] = {
        {"a中b", "ab", 1},
        {"a😀b\u2764\ufe0f", "ab\u2764", 2}, // an emoji, and the emoji selector after a sign
        {"a\x01\x7f"
         "b",
         "ab", 0},
        {"a\u0085b\u200bc", "abc", 2}, // a C1 control, a zero width space
        {"x\u0301y", "xy", 1},         // a mark that no letter takes
        {"\u0301a", "a", 1},           // a mark with no letter before it
        {"10–12 € § ° “q”", "10–12 € § ° “q”", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        TextField f;
        f.keys.type(c.pasted);
        f.edit();
        EXPECT_EQ(f.text, c.kept);
        EXPECT_EQ(f.keys.beeps(), c.beeps);
        EXPECT_EQ(f.last().cells.substr(0, std::string(c.kept).size()), c.kept);
    }
}

// The most characters the text may hold: a character past them is refused as a full
// field refuses one, while overwriting and a mark joining the last letter still go in.
TEST(TextField, MaxCharsIsTheMostTheTextTakes) {
    TextField f("", 20, 5);
    f.keys.type("Łódźxy");
    f.edit();
    EXPECT_EQ(f.text, "Łódźx");
    EXPECT_EQ(f.keys.beeps(), 1);

    f.keys.ch(key_home).type("a").ch(key_ins).type("bc").ch(key_end).type("d").ch(key_ins);
    f.edit();
    EXPECT_EQ(f.text, "bcdźx") << "insert refused, overwrite taken, overwrite at the end refused";
    EXPECT_EQ(f.keys.beeps(), 3);

    TextField g("abcd", 20, 5);
    g.column = 4;
    g.keys.type("e\u0301f");
    g.edit();
    EXPECT_EQ(g.text, "abcdé");
    EXPECT_EQ(g.keys.beeps(), 1);
}

// A text longer than the field scrolls with the cursor: the marks cover the first and
// last cells while text is hidden there, and the cursor never sits on a mark.
TEST(TextField, LongTextScrollsSidewaysWithMarksAtTheCutEnds) {
    TextField f("", 10);
    f.keys.type("abcdefghijklmnop"); // 16 characters in 10 cells
    f.keys.ch(key_home).ch(key_right);
    for (int i = 0; i < 8; ++i) f.keys.ch(key_right);
    f.keys.ch(key_end).ch(key_left).ch(key_left);
    for (int i = 0; i < 7; ++i) f.keys.ch(key_left);
    f.edit();
    ASSERT_EQ(f.views.size(), 16u + 20u + 1u);
    const std::vector<View>& v = f.views;
    EXPECT_EQ(v[9], (View{"abcdefghi ", 9})) << "nine typed: they fit with the cursor";
    EXPECT_EQ(v[10], (View{"«cdefghij ", 9})) << "the tenth scrolls by one";
    EXPECT_EQ(v[16], (View{"«ijklmnop ", 9})) << "all typed";
    EXPECT_EQ(v[17], (View{"abcdefghi»", 0})) << "Home";
    EXPECT_EQ(v[18], (View{"abcdefghi»", 1}));
    EXPECT_EQ(v[25], (View{"abcdefghi»", 8})) << "up to the cell before the mark";
    EXPECT_EQ(v[26], (View{"«cdefghij»", 8})) << "then the view follows";
    EXPECT_EQ(v[27], (View{"«ijklmnop ", 9})) << "End";
    EXPECT_EQ(v[29], (View{"«ijklmnop ", 7}));
    EXPECT_EQ(v[35], (View{"«ijklmnop ", 1}));
    EXPECT_EQ(f.last(), (View{"«hijklmnop", 1})) << "one further left";
    EXPECT_EQ(f.column, 7);
    EXPECT_EQ(attrAt(margin, row), field_attribute);
    EXPECT_EQ(attrAt(margin + 9, row), field_attribute);
    EXPECT_EQ(screenModel().attr, 0x4F) << "the current attribute is left as it was";
}

// Editing keys on a scrolled text: Backspace at the end draws the view back, Del inside,
// Alt+X blanks the field and F1 brings the text back with the cursor at its start.
TEST(TextField, EditingKeysOnAScrolledText) {
    TextField f("abcdefghijklmnop", 10);
    f.column = 16;
    f.keys.ch(key::backspace).ch(key_home).ch(key_del).ch(key_altx).ch(key_f1);
    f.edit();
    const std::vector<View>& v = f.views;
    EXPECT_EQ(v[0], (View{"«ijklmnop ", 9})) << "the cursor given at the end";
    EXPECT_EQ(v[1], (View{"«hijklmno ", 9})) << "Backspace";
    EXPECT_EQ(v[2], (View{"abcdefghi»", 0})) << "Home";
    EXPECT_EQ(v[3], (View{"bcdefghij»", 0})) << "Del";
    EXPECT_EQ(v[4], (View{blanks(10), 0})) << "Alt+X";
    EXPECT_EQ(v[5], (View{"bcdefghij»", 0})) << "F1: the text as Alt+X found it";
    EXPECT_EQ(f.text, "bcdefghijklmno");
    EXPECT_EQ(f.keys.beeps(), 0);
}

// The cursor's column counts characters, in and out; a requester starts after the text.
TEST(TextField, ColumnCountsCharacters) {
    TextField f("Łódź");
    f.column = 2;
    f.keys.type("X").ch(key_left).ch(key_left).ch(key_left);
    EXPECT_EQ(f.edit(), EditorExit::save);
    EXPECT_EQ(f.text, "ŁóXdź");
    EXPECT_EQ(f.column, 0);
    EXPECT_EQ(f.views[1], (View{"ŁóXdź" + blanks(15), 3}));
    f.keys.ch(key_left); // Left at the first column leaves the field
    EXPECT_EQ(f.edit(), EditorExit::left);

    TextField r(std::string(30, 'x') + "Łódź", 20);
    r.keys.type("!");
    r.keys.ch(key::enter);
    EXPECT_EQ(r.edit(EditMode::requester), EditorExit::cr);
    EXPECT_EQ(r.views[0], (View{"«" + std::string(14, 'x') + "Łódź ", 19}));
    EXPECT_EQ(r.text, std::string(30, 'x') + "Łódź!");
    EXPECT_EQ(r.column, 35);
}

// A text given in another normal form is edited and handed back in NFC.
TEST(TextField, TextComesBackInNfc) {
    TextField f("Cafe\u0301");
    f.column = 4;
    f.keys.type("s");
    f.edit();
    EXPECT_EQ(f.text, "Cafés");
    EXPECT_EQ(f.column, 5);
}

} // namespace
