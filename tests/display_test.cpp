// The browse display: pages, paging refusals, letter jumps and the style.
#include "console.h"
#include "display.h"
#include "harness.h"
#include "lines.h"
#include "store.h"

#include <gtest/gtest.h>

using namespace kestralo;

namespace {

const Key key_pgdn = extendedKey(key::pgdn), key_pgup = extendedKey(key::pgup),
          key_home = extendedKey(key::home), key_end = extendedKey(key::end),
          key_ins = extendedKey(key::ins);

// Item texts "Item 01" ... sorted as typed.
std::string item(int n) {
    char text[16];
    // Two digits with a leading zero make text order equal number order up to 99, and give each
    // item the 7 characters that page() reads per row.
    std::snprintf(text, sizeof text, "Item %02d", n);
    return text;
}

// The constructors only queue keys: e, the entries, Esc, d. A test adds its own keys and then
// calls run(), which plays the whole script; page() reads the screen, so it is of use only after
// that.
struct Browse {
    test::Console console;
    HeadlessBackend& keys = console.keys;
    explicit Browse(int count) {
        keys.type("e");
        // Each entry is its item, Enter, its pages, Enter; the page is the item's own number, so
        // Item 07 has page 7.
        for (int i = 1; i <= count; ++i) keys.type(item(i)).ch(13).type(std::to_string(i)).ch(13);
        keys.ch(27).type("d");
    }
    Browse(std::initializer_list<std::pair<const char*, const char*>> list) {
        keys.type("e");
        for (auto [i, p] : list) keys.type(i).ch(13).type(p).ch(13);
        keys.ch(27).type("d");
    }
    void run() { test::runProgram(keys); }
    // The item texts on rows 4 to 23, from column 6.
    std::vector<std::string> page() {
        std::vector<std::string> out;
        for (int row = 4; row <= 23; ++row) {
            std::string text = textAt(6, row, 7);
            // Blank rows are dropped, so the result tells which items show and in what order, but
            // not on which rows.
            if (text != std::string(7, ' ')) out.push_back(text);
        }
        return out;
    }
};

std::vector<std::string> items(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(item(i));
    return out;
}

TEST(Browse, FirstPageRawLinesAndPrompt) {
    Browse b(3);
    b.run();
    EXPECT_EQ(b.page(), items(1, 3));
    EXPECT_EQ(textAt(2, 2, 11), "Display Raw");
    EXPECT_EQ(textAt(2, 25, 77), "Esc=exit PgDn/SpcBar=next PgUp=prev Home=first End=last "
                                 "Letter=goto Ins=style");
    EXPECT_EQ(textAt(75, 4, 1), "1");
    EXPECT_EQ(textAt(76, 4, 1), " ");
    EXPECT_EQ(attrAt(6, 4), 0x07);
    EXPECT_EQ(attrAt(5, 4), 0x00);
}

// Rows 4 to 23 hold 20 entries, so 20 fill the page exactly and there is none to turn to. Each key
// is refused with one beep and a message, and the page stays. Space counts as PgDn.
TEST(Browse, TwentyEntriesRefusePagingBothWays) {
    for (Key k : {key_pgdn, key_pgup, Key(' ')}) {
        Browse b(20);
        b.keys.ch(k);
        b.run();
        EXPECT_EQ(b.page(), items(1, 20));
        EXPECT_EQ(textAt(2, 2, 16), "No more records.");
        EXPECT_EQ(b.keys.beeps(), 1);
    }
}

TEST(Browse, TwentyOneEntries) {
    {
        Browse b(21);
        // PgDn goes on by a whole page of 20, so the second page starts at Item 21 and shows it
        // alone.
        b.keys.ch(key_pgdn);
        b.run();
        EXPECT_EQ(b.page(), items(21, 21));
        EXPECT_EQ(textAt(2, 2, 11), "Display Raw");
    }
    {
        Browse b(21);
        b.keys.ch(' ').ch(key_pgup);
        b.run();
        EXPECT_EQ(b.page(), items(1, 20));
        EXPECT_EQ(b.keys.beeps(), 0);
    }
    {
        Browse b(21);
        // End fills the page backwards from the last entry: with 21 entries and 20 rows, Item 02
        // comes out on top.
        b.keys.ch(key_end);
        b.run();
        EXPECT_EQ(b.page(), items(2, 21));
    }
    {
        Browse b(21);
        b.keys.ch(key_end).ch(key_end).ch(key_home);
        b.run();
        EXPECT_EQ(b.page(), items(1, 20));
    }
    {
        // End on a page that already reaches the last entry redraws that page.
        Browse b(21);
        b.keys.ch(key_pgdn).ch(key_end);
        b.run();
        EXPECT_EQ(b.page(), items(21, 21));
        EXPECT_EQ(b.keys.beeps(), 0);
    }
}

TEST(Browse, LetterJumpsAndPagesFromThere) {
    {
        Browse b{{"apple", "1"}, {"Banana", "2"}, {"cherry", "3"}};
        b.keys.type("b");
        b.run();
        EXPECT_EQ(textAt(6, 4, 6), "Banana");
        EXPECT_EQ(textAt(6, 5, 6), "cherry");
    }
    {
        Browse b{{"apple", "1"}, {"Banana", "2"}, {"cherry", "3"}};
        b.keys.type("B");
        b.run();
        EXPECT_EQ(textAt(6, 4, 6), "Banana");
    }
    {
        Browse b{{"apple", "1"}, {"Banana", "2"}, {"cherry", "3"}};
        // The b puts Banana on top. No item starts with d or a later letter, so the second jump is
        // refused and the page from Banana stays.
        b.keys.type("bd");
        b.run();
        EXPECT_EQ(textAt(2, 2, 16), "Letter too high.");
        EXPECT_EQ(b.keys.beeps(), 1);
        EXPECT_EQ(textAt(6, 4, 6), "Banana");
    }
    {
        // Letters after the digits: "I" lands on "Item 01"; PgUp from a jump goes back 20.
        Browse b(25);
        // PgDn shows 21 to 25, PgUp 1 to 20, i keeps Item 01 on top, and the last PgDn shows 21 to
        // 25 again.
        b.keys.ch(key_pgdn).ch(key_pgup).type("i").ch(key_pgdn);
        b.run();
        EXPECT_EQ(b.page(), items(21, 25));
    }
}

// The jump takes the first entry whose first letter, accents and case aside, is not
// before the key's.
TEST(Browse, LetterJumpIgnoresAccents) {
    EntryList list;
    test::buildList(list, {"Apple|1", "Éclair|2", "Edam|3", "Łódź|4", "Ölfarbe|5", "Zebra|6"});
    // B and F have no entry of their own and go on to the next letter that has one: B to É, sorted
    // as E, and F to Ł, sorted as L.
    struct {
        char32_t key;
        const char* item;
    } const cases[] = {{U'E', "Éclair"},  {U'e', "Éclair"}, {U'é', "Éclair"}, {U'B', "Éclair"},
                       {U'L', "Łódź"},    {U'ł', "Łódź"},   {U'F', "Łódź"},   {U'O', "Ölfarbe"},
                       {U'Ö', "Ölfarbe"}, {U'P', "Zebra"}};
    for (const auto& c : cases) {
        const Entry* rec = getPointer(list, c.key);
        ASSERT_NE(rec, nullptr) << c.item;
        EXPECT_EQ(rec->description, c.item) << c.item;
    }
    freeList(list);
}

TEST(Browse, InsRedrawsInTheOtherStyleAndTheStyleLasts) {
    Browse b{{"Fruit", "3"}, {"Fruit^apples", "7"}};
    b.keys.ch(key_ins);
    b.keys.ch(27).type("d");
    b.run();
    EXPECT_EQ(textAt(2, 2, 17), "Display Formatted");
    // In the formatted style five spaces stand for the heading Fruit, which the row above shows.
    EXPECT_EQ(textAt(6, 5, 11), "     apples");
    EXPECT_EQ(textAt(6, 4, 5), "Fruit");
}

// A sub-entry without its heading before it shows its whole item in the formatted style.
TEST(Browse, FormattedOrphanShowsItsHeading) {
    // Fruit^apples follows Fig, so no row above names Fruit and the heading is written out.
    // Fruit^pears comes after it and can be indented again.
    Browse b{{"Fig", "1"}, {"Fruit^apples", "7"}, {"Fruit^pears", "9"}};
    b.keys.ch(key_ins);
    b.keys.ch(27).type("d");
    b.run();
    EXPECT_EQ(textAt(2, 2, 17), "Display Formatted");
    EXPECT_EQ(textAt(6, 5, 14), "Fruit^apples .");
    EXPECT_EQ(textAt(6, 6, 12), "     pears .");
}

TEST(Browse, OtherKeysDoNothing) {
    Browse b(3);
    b.keys.ch(13).type("5").ch(extendedKey(key::f1)).ch(extendedKey(key::down));
    b.run();
    EXPECT_EQ(b.page(), items(1, 3));
    EXPECT_EQ(b.keys.beeps(), 0);
}

TEST(Browse, EmptyList) {
    test::Console console;
    // No entry is typed first, so d finds an empty list and answers with a message and one beep
    // instead of a page.
    console.keys.type("d");
    test::runProgram(console.keys);
    EXPECT_EQ(textAt(2, 2, 18), "No data in memory.");
    EXPECT_EQ(textAt(2, 25, 26), "Press any key to continue.");
    EXPECT_EQ(console.keys.beeps(), 1);
}

} // namespace
