// The main program: first screen, the menus' keys, Clear and Quit.
#include "case_names.h"
#include "console.h"
#include "harness.h"
#include "kestralo.h"
#include "print.h"
#include "util.h"

#include <gtest/gtest.h>

using namespace kestralo;

namespace kestralo {
// GoogleTest finds this printer by argument-dependent lookup, so it must stand in the namespace of
// MenuKey and not in the anonymous one below. A failed comparison then reads like "move 2 choice
// 9" instead of a dump of bytes.
void PrintTo(const MenuKey& key, std::ostream* out) {
    *out << "move " << static_cast<int>(key.move) << " choice " << key.choice;
}
} // namespace kestralo

namespace {

struct DecoderCase {
    MenuKey (*decoder)();  // getMainNum, getPrintNum or getUtilNum
    // Keys meant to be ignored come first and the one that answers comes last, as in Esc, x, 0,
    // F1, Home, q for Quit.
    std::vector<Key> keys; // read until the decoder answers
    MenuKey value;
};

// A bar move or Enter carries no item number, so the three constants below leave the choice at its
// default; a digit or letter carries the item's number, counted from 1.
MenuKey chose(int item) {
    return {MenuMove::choose, item};
}
const MenuKey bar_down{MenuMove::down}, bar_up{MenuMove::up},
    highlighted{MenuMove::choose_highlighted};

class KeyDecoders : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(KeyDecoders, AnswerTheMenuValue) {
    test::Console console;
    const DecoderCase& c = GetParam();
    for (Key k : c.keys) console.keys.ch(k);
    EXPECT_EQ(c.decoder(), c.value);
    // A decoder that took just the first half of an extended key, or answered too early on a key
    // it should pass over, would leave something in the queue.
    EXPECT_TRUE(console.keys.keys.empty()) << "every key read whole";
    EXPECT_EQ(console.keys.beeps(), 0);
}

const Key down = extendedKey(key::down), up = extendedKey(key::up), f1 = extendedKey(key::f1),
          home = extendedKey(key::home);

// The keys of a case by name, then the value they answer: "Esc_x_0_F1_Home_q_gives_9".
std::string decoderName(const ::testing::TestParamInfo<DecoderCase>& info) {
    const std::pair<Key, const char*> named[] = {{down, "Down"},       {up, "Up"},
                                                 {f1, "F1"},           {home, "Home"},
                                                 {key::escape, "Esc"}, {key::enter, "Enter"},
                                                 {key::space, "Space"}};
    std::string name;
    for (Key k : info.param.keys) {
        if (!name.empty()) name += '_';
        // The fallback is the key's own character. Keys that don't print, and the extended ones
        // used here, need an entry in the table above, or the test name would hold a meaningless
        // byte.
        std::string one(1, static_cast<char>(k.code));
        for (const auto& [code, text] : named)
            if (k == code) one = text;
        name += one;
    }
    const MenuKey& value = info.param.value;
    // The bar values are compared first because they have no item number to show. GoogleTest needs
    // the resulting names to differ within one suite: '1' and 'l' both choose Load, but become
    // "1_gives_1" and "l_gives_1".
    const std::string answer = value == bar_down      ? "down"
                               : value == bar_up      ? "up"
                               : value == highlighted ? "highlighted"
                                                      : std::to_string(value.choice);
    return test::testName(name + "_gives_" + answer);
}

// Nine items, so '9' is the highest digit and '0' is passed over. Letters work in either case. Esc
// is passed over as well, since this menu is left by Quit; the last case proves it by going on to
// read 'q'.
INSTANTIATE_TEST_SUITE_P(
    Main, KeyDecoders,
    ::testing::Values(
        DecoderCase{getMainNum, {'1'}, chose(1)}, DecoderCase{getMainNum, {'l'}, chose(1)},
        DecoderCase{getMainNum, {'S'}, chose(2)}, DecoderCase{getMainNum, {'d'}, chose(3)},
        DecoderCase{getMainNum, {'E'}, chose(4)}, DecoderCase{getMainNum, {'f'}, chose(5)},
        DecoderCase{getMainNum, {'P'}, chose(6)}, DecoderCase{getMainNum, {'u'}, chose(7)},
        DecoderCase{getMainNum, {'c'}, chose(8)}, DecoderCase{getMainNum, {'Q'}, chose(9)},
        DecoderCase{getMainNum, {'9'}, chose(9)}, DecoderCase{getMainNum, {down}, bar_down},
        DecoderCase{getMainNum, {' '}, bar_down}, DecoderCase{getMainNum, {up}, bar_up},
        DecoderCase{getMainNum, {13}, highlighted},
        DecoderCase{getMainNum, {27, 'x', '0', f1, home, 'q'}, chose(9)}),
    decoderName);

// Eight items: '8', 'e' and Esc all give 8, the way out. '9' lies past the last item and 'q'
// belongs to the main menu, so both are skipped until Down answers.
INSTANTIATE_TEST_SUITE_P(
    Print, KeyDecoders,
    ::testing::Values(
        DecoderCase{getPrintNum, {'f'}, chose(1)}, DecoderCase{getPrintNum, {'R'}, chose(2)},
        DecoderCase{getPrintNum, {'p'}, chose(3)}, DecoderCase{getPrintNum, {'I'}, chose(4)},
        DecoderCase{getPrintNum, {'d'}, chose(5)}, DecoderCase{getPrintNum, {'L'}, chose(6)},
        DecoderCase{getPrintNum, {'s'}, chose(7)}, DecoderCase{getPrintNum, {'e'}, chose(8)},
        DecoderCase{getPrintNum, {27}, chose(8)}, DecoderCase{getPrintNum, {'8'}, chose(8)},
        DecoderCase{getPrintNum, {'9', 'q', down}, bar_down},
        DecoderCase{getPrintNum, {up}, bar_up}, DecoderCase{getPrintNum, {13}, highlighted}),
    decoderName);

// Five items, with Esc answering 5 just as 'e' does. '6' is one past the end and is skipped, as is
// F1, and the space then moves the bar down.
INSTANTIATE_TEST_SUITE_P(Util, KeyDecoders,
                         ::testing::Values(DecoderCase{getUtilNum, {'a'}, chose(1)},
                                           DecoderCase{getUtilNum, {'M'}, chose(2)},
                                           DecoderCase{getUtilNum, {'s'}, chose(3)},
                                           DecoderCase{getUtilNum, {'t'}, chose(4)},
                                           DecoderCase{getUtilNum, {'e'}, chose(5)},
                                           DecoderCase{getUtilNum, {27}, chose(5)},
                                           DecoderCase{getUtilNum, {'6', f1, ' '}, bar_down},
                                           DecoderCase{getUtilNum, {up}, bar_up},
                                           DecoderCase{getUtilNum, {13}, highlighted}),
                         decoderName);

TEST(MainScreen, FirstDisplay) {
    test::Console console;
    // With no keys queued the program gets as far as its first wait for one, which leaves the
    // first display on the screen to be examined.
    test::runProgram(console.keys);
    // The title takes 10 columns with its blanks, and 35 + 10 + 35 fills the row of 80. Column 37
    // below is therefore its first letter.
    EXPECT_EQ(rowText(1), std::string(35, ' ') + " KESTRALO " + std::string(35, ' '));
    EXPECT_EQ(attrAt(37, 1), 0x03);
    EXPECT_EQ(attrAt(1, 1), 0x07);
    EXPECT_EQ(textAt(1, 2, 12), " Menu mode  ");
    EXPECT_EQ(textAt(61, 2, 19), "Total Entries:    0");
    // The samples take both ends of the row and the places around column 60, where the message
    // part meets the count, so a gap in the colour between the two would show.
    for (int col : {1, 2, 59, 60, 61, 80}) EXPECT_EQ(attrAt(col, 2), 0x70) << col;
    EXPECT_EQ(charAt(1, 3), U'╔');
    EXPECT_EQ(charAt(80, 3), U'╗');
    EXPECT_EQ(charAt(1, 24), U'╚');
    EXPECT_EQ(charAt(80, 24), U'╝');
    // The frame's top edge carries this word while no index is loaded; after a load the file name
    // stands in the same row.
    EXPECT_EQ(textAt(38, 3, 7), " EMPTY ");
    EXPECT_EQ(attrAt(40, 3), 0x03);
    // The menu box.
    EXPECT_EQ(textAt(36, 8, 11), " MAIN MENU ");
    EXPECT_EQ(attrAt(37, 8), 0x1E);
    EXPECT_EQ(attrAt(31, 8), 0x17);
    EXPECT_EQ(charAt(31, 19), U'╚');
    // Row 9 is a blank line inside the box, between its top edge on row 8 and the first item on
    // row 10.
    EXPECT_EQ(textAt(32, 9, 19), std::string(19, ' '));
    EXPECT_EQ(attrAt(32, 9), 0x10);
    const char* labels[] = {" 1. Load           ", " 2. Save           ", " 3. Display        ",
                            " 4. Enter          ", " 5. Find           ", " 6. Print          ",
                            " 7. Utilities      ", " 8. Clear          ", " 9. Quit           "};
    // Item i + 1 stands on row 10 + i, so Quit, item 9, is on row 18. The attribute at column 40
    // tells the bar (0x4F) from the other items (0x1E); barRow below relies on the same two facts.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(textAt(32, 10 + i, 19), labels[i]);
        EXPECT_EQ(attrAt(40, 10 + i), i == 0 ? 0x4F : 0x1E) << "row " << 10 + i;
    }
    // Credits and version lines.
    for (int i = 0; i < 5; ++i) {
        // The text is compared with the program's own array, so new credits need no change here as
        // long as each line keeps to 22 characters. From column 5 that ends at column 26, clear of
        // the menu box at 31, and it is also the width the later test expects to be blanked.
        EXPECT_EQ(textAt(5, 11 + i, static_cast<int>(strlen(credit_lines[i]))), credit_lines[i]);
        EXPECT_EQ(attrAt(5, 11 + i), 0x0F);
        EXPECT_LE(strlen(credit_lines[i]), 22u);
    }
    EXPECT_EQ(textAt(55, 13, 20), "This is version 1.01");
    EXPECT_EQ(textAt(55, 14, 17), "released 02/19/93");
    EXPECT_EQ(attrAt(55, 13), 0x0F);
    EXPECT_EQ(textAt(2, 25, 34), "Select by number or first letter. ");
    // The menu waits with cursor shape 0; the Quit test expects shape 2 once the program has
    // ended.
    EXPECT_EQ(screenModel().cursor_shape, 0);
}

// Where the bar stands after some keys in the main menu.
int barRow(const std::vector<Key>& keys) {
    // A new console for each call keeps one list of keys from affecting the next, so the bar
    // starts on row 10 every time.
    test::Console console;
    for (Key k : keys) console.keys.ch(k);
    test::runProgram(console.keys);
    // Zero is no row of the menu, so a missing bar fails the caller's comparison.
    int found = 0;
    for (int row = 10; row <= 18; ++row)
        if (attrAt(40, row) == 0x4F) {
            // The scan goes on after a hit so that a bar left undrawn-over on its old row is
            // noticed too.
            EXPECT_EQ(found, 0) << "two bars";
            found = row;
        }
    EXPECT_EQ(console.keys.beeps(), 0);
    return found;
}

// Nine items on rows 10 to 18: Up from the first goes to 18, and nine Downs come round to 10. The
// last line shows that ignored keys, Home among them, leave the bar where it is.
TEST(MainMenu, BarMovesAndWraps) {
    EXPECT_EQ(barRow({}), 10);
    EXPECT_EQ(barRow({down}), 11);
    EXPECT_EQ(barRow({' ', ' '}), 12);
    EXPECT_EQ(barRow({up}), 18);
    EXPECT_EQ(barRow({up, down}), 10);
    EXPECT_EQ(barRow({down, down, up}), 11);
    std::vector<Key> nine(9, down);
    EXPECT_EQ(barRow(nine), 10);
    EXPECT_EQ(barRow({27, 'x', extendedKey(key::f1), extendedKey(key::home)}), 10);
}

TEST(MainMenu, ChoosingReturnsWithTheBarOnTheChoice) {
    // Display with an empty list shows Msg::no_data; after the key the menu returns
    // with the bar on Display.
    for (std::vector<Key> keys : {std::vector<Key>{'3'}, std::vector<Key>{'d'},
                                  std::vector<Key>{'D'}, std::vector<Key>{down, down, 13}}) {
        test::Console console;
        for (Key k : keys) console.keys.ch(k);
        test::runProgram(console.keys);
        // The queue is empty by now, so the run stopped while the message was waiting for its key.
        // Two Downs and Enter must arrive at the same place as '3' or 'd'.
        EXPECT_EQ(textAt(2, 2, 18), "No data in memory.");
        EXPECT_EQ(console.keys.beeps(), 1);
        console.keys.type(" ");
        test::runProgram(console.keys); // a new run starts afresh
    }
}

TEST(MainMenu, CreditsOnlyOnTheFirstDisplayAndBarStaysOnTheChoice) {
    test::Console console;
    // The '3' chooses Display, which has nothing to show, and the space answers its message. The
    // menu is then drawn a second time, with the bar on row 10 + 3 - 1 = 12.
    console.keys.type("3 ");
    test::runProgram(console.keys);
    EXPECT_EQ(attrAt(40, 12), 0x4F);
    EXPECT_EQ(attrAt(40, 10), 0x1E);
    EXPECT_EQ(textAt(5, 11, 22), std::string(22, ' '));
    EXPECT_EQ(textAt(55, 13, 20), std::string(20, ' '));
    EXPECT_EQ(textAt(36, 8, 11), " MAIN MENU ");
}

TEST(Quit, WithoutChangesEndsAtOnce) {
    for (const char* k : {"q", "Q", "9"}) {
        test::Console console;
        console.keys.type(k);
        // The result is true here because Quit itself ended the program; the other tests stop when
        // the queued keys run out.
        EXPECT_TRUE(test::runProgram(console.keys));
        EXPECT_EQ(console.keys.beeps(), 0);
        for (int row = 1; row <= 25; ++row) {
            EXPECT_EQ(rowText(row), std::string(80, ' '));
            // ASSERT stops at the first wrong cell, where EXPECT could report up to 2000 of them.
            for (int col = 1; col <= 80; ++col) ASSERT_EQ(attrAt(col, row), 0x07);
        }
        EXPECT_EQ(screenModel().cursor_shape, 2);
    }
}

TEST(Clear, WithoutChangesEmptiesAtOnce) {
    test::Console console;
    console.keys.type("c");
    test::runProgram(console.keys);
    EXPECT_EQ(textAt(38, 3, 7), " EMPTY ");
    // No beep means no warning was raised: with nothing changed there is nothing to confirm, and
    // the single key is enough.
    EXPECT_EQ(console.keys.beeps(), 0);
    EXPECT_EQ(attrAt(40, 17), 0x4F); // the bar on Clear
}

} // namespace
