// The message and prompt lines, confirmations and key waits.
#include "console.h"
#include "harness.h"
#include "messages.h"

#include <gtest/gtest.h>

using namespace kestralo;

namespace {

TEST(Messages, TableTextsThatOtherTextsDependOn) {
    EXPECT_STREQ(getMessage(Msg::warning), "WARNING: ");
    EXPECT_STREQ(getMessage(Msg::blank), "");
    EXPECT_STREQ(getMessage(Msg::display_keys),
                 "Esc=exit PgDn/SpcBar=next PgUp=prev Home=first End=last "
                 "Letter=goto Ins=style");
    EXPECT_STREQ(getMessage(Msg::lines_per_page), "Lines per page.  Min: 20  Max: 132");
    EXPECT_STREQ(getMessage(Msg::not_an_index_file), "Error: Not an Elorvan file.");
    EXPECT_STREQ(getMessage(Msg::disk_files), "Disk files...");
    EXPECT_STREQ(getMessage(Msg::about_information), "Registration and copyright information.");
}

TEST(PutMessage, PadsToColumn57AndReplacesLongerText) {
    test::Console console;
    // The marker goes in first, directly after the message's last column, so padding one column
    // too far would overwrite it.
    gotoxy(58, 2);
    textattr(0x70);
    cputs("#Total");
    // A message of 39 characters is followed by one of 8; without padding, the tail of the first
    // would still be readable. Columns 2 to 57 make 56, hence 8 + 48.
    putMessage(Msg::about_information);
    putMessage(Msg::no_item);
    EXPECT_EQ(textAt(2, 2, 56), "No item." + std::string(48, ' '));
    EXPECT_EQ(attrAt(57, 2), 0x70);
    EXPECT_EQ(textAt(58, 2, 6), "#Total"); // the count slot, which grows to column 58, untouched
    putMessage(Msg::blank);
    EXPECT_EQ(textAt(2, 2, 56), std::string(56, ' '));
}

TEST(PutPrompt, BlanksToTheEndOfTheRow) {
    test::Console console;
    putPrompt(Msg::find_keys);
    putPrompt(Msg::enter_keys);
    const std::string keys = "Esc = Exit  F2 = Save  End = Complete  F4 = Last entry  F6 = Flip";
    // Unlike a message, a prompt owns its whole row: from column 2 to 80 is 79 columns.
    EXPECT_EQ(textAt(2, 25, 79), keys + std::string(79 - keys.size(), ' '));
    EXPECT_EQ(attrAt(80, 25), 0x70);
}

TEST(GetOK, WarningColoursAndOnlyEscOrEnterAnswer) {
    test::Console console;
    gotoxy(2, 2);
    textattr(0x70);
    // Fills columns 2 to 59, so that what the question leaves alone can be seen.
    cputs(std::string(58, '#').c_str());
    // The letters and F1 must be passed over before Esc answers 0.
    console.keys.type("yn").ext(key::f1).ch(key::escape);
    EXPECT_EQ(askConfirmation(Msg::warning, Msg::file_not_saved), 0);
    EXPECT_EQ(textAt(2, 2, 24), "WARNING: File not saved.");
    // "WARNING: " is nine characters, columns 2 to 10, and has its own colour; the text after it
    // goes on in 0x70 from column 11. All 24 characters end at column 25, so the marks start again
    // at 26.
    EXPECT_EQ(attrAt(2, 2), 0xF4);
    EXPECT_EQ(attrAt(10, 2), 0xF4);
    EXPECT_EQ(attrAt(11, 2), 0x70);
    EXPECT_EQ(textAt(26, 2, 3), "###"); // the rest of the line stays
    EXPECT_EQ(textAt(2, 25, 30), "Esc = cancel  Enter = continue");
    // The one beep belongs to the question; the three ignored keys add none.
    EXPECT_EQ(console.keys.beeps(), 1);
    EXPECT_TRUE(console.keys.keys.empty());
    console.keys.type("x").ch(key::enter);
    EXPECT_EQ(askConfirmation(Msg::warning, Msg::file_will_be_replaced), 1);
}

TEST(AreUSure, OnlyYesOrNoAnswer) {
    struct Case {
        std::vector<Key> keys;
        int result;
    };
    // Esc and Enter answer askConfirmation but are ignored here, so each case that starts with
    // them must go on to a letter, in either case.
    for (const Case& c : {Case{{27, 13, 'x', 'Y'}, 1}, Case{{'y'}, 1}, Case{{13, 'N'}, 0},
                          Case{{extendedKey(key::down), 'n'}, 0}}) {
        test::Console console;
        for (Key k : c.keys) console.keys.ch(k);
        EXPECT_EQ(askAreYouSure(), c.result);
        EXPECT_TRUE(console.keys.keys.empty());
        EXPECT_EQ(textAt(2, 2, 19), "Are you sure? (y/n)");
        EXPECT_EQ(textAt(2, 25, 32), "Press 'y' for yes or 'n' for no.");
        EXPECT_EQ(console.keys.beeps(), 1);
    }
}

TEST(ShowMessage, BeepsAfterDrawingAndTakesAnExtendedKeyWhole) {
    test::Console console;
    console.keys.ext(key::f1).type("a");
    std::string message_at_beep;
    console.keys.before_key = [&] {
        // The guard keeps the first capture, so a later call of the hook can't replace it with
        // another screen.
        if (message_at_beep.empty()) message_at_beep = textAt(2, 2, 14) + textAt(2, 25, 26);
    };
    showMessage(Msg::out_of_memory);
    EXPECT_EQ(message_at_beep, "Out of memory.Press any key to continue.");
    // ASSERT, because tones[0] below must exist.
    ASSERT_EQ(console.keys.beeps(), 1);
    EXPECT_EQ(console.keys.tones[0].hz, 880);
    EXPECT_EQ(console.keys.tones[0].ms, 250);
    EXPECT_EQ(getKey(), Key('a')); // the scan code of F1 was not left behind
}

TEST(GetKey, ExtendedKeysComeWhole) {
    test::Console console;
    // If a key were split, its second half would come out of the next call and put every later
    // comparison out of step.
    console.keys.ext(key::f1).ext(key::home).type("q");
    EXPECT_EQ(getKey(), extendedKey(key::f1));
    EXPECT_EQ(getKey(), extendedKey(key::home));
    EXPECT_EQ(getKey(), Key('q'));
}

} // namespace
