/*
 * Checks substring matching, the search along the entry list, and find mode driven by keys on the
 * headless console. The matching tests call containsText and findText directly, the latter on
 * lists made by buildList and released with freeList. The find mode tests queue keys in a
 * Scenario, where mark names a point whose screen is kept. Those screens are read by name after
 * run, and what run returns shows the state when the script has ended. The tests that need entries
 * share one fruit list, so their expected items depend on its order.
 */
#include "filters.h"
#include "find.h"
#include "find_scenario.h"
#include "store.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>

using namespace kestralo;
using kestralo::test::buildList;
using kestralo::test::Scenario;

// ---------------------------------------------------------------------------
// The substring test and the search along the list.
// ---------------------------------------------------------------------------

TEST(Instr, Table) {
    struct Case {
        const char* str1;
        const char* str2;
        int expected;
    };
    // Matching goes by characters, not by whole page numbers, so 12 is found inside 112. For aab
    // and ab the try at position 0 matches a and then fails on the second a; the search has to
    // start again at position 1, not after the characters already compared.
    const Case cases[] = {
        {"Pineapple", "apple", 1},
        {"APPLE", "apple", 1},
        {"apple", "APPLE", 1},
        {"3, 12, 45", "12", 1},
        {"112", "12", 1},
        {"xyz", "z", 1},
        {"aab", "ab", 1},       // a partial match at the first position
        {"Apple", "Apples", 0}, // longer than the text
        {"", "a", 0},
        {"abc", "", 1},
        {"a`b", "A@B", 0}, // only a to z fold, not 0x60 onto 0x40
        {"[x]", "{X}", 0},
        {"cafΘ", "CAF╔", 0},
        {"Fruit^apples", "T^A", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(containsText(c.str1, c.str2), c.expected)
            << '"' << c.str1 << "\" / \"" << c.str2 << '"';
}

// Accents fall away as case does; a ligature stands for its two letters; Greek stays itself.
TEST(Instr, AccentsAndLigatures) {
    struct Case {
        const char* text;
        const char* needle;
        int expected;
    };
    // Both sides are folded before they are compared. Straße reads as strasse, so trase, with its
    // single s, is not in it. The ü becomes a plain u and not ue, so mueller does not find Müller.
    const Case cases[] = {
        {"Café Müller", "muller", 1}, {"MÜLLER", "müller", 1}, {"Éclair", "ecl", 1},
        {"naïve", "NAIVE", 1},        {"Ñandú", "nandu", 1},   {"Straße", "strasse", 1},
        {"Strasse", "straße", 1},     {"Straße", "trase", 0},  {"æther", "AETH", 1},
        {"Müller", "mueller", 0},     {"αβ", "a", 0},          {"Ça va", "ç", 1},
    };
    for (const Case& c : cases) {
        std::string text = std::string(c.text), needle = std::string(c.needle);
        EXPECT_EQ(containsText(text.c_str(), needle.c_str()), c.expected)
            << c.text << " / " << c.needle;
    }
}

TEST(FindSubStr, AccentsFallAwayAlongTheList) {
    EntryList list;
    buildList(list, {"Apple|1", std::string("Café Müller|2"), "Muster|3", std::string("Straße|4")});
    // Each search starts at the head, so the first match in list order counts: MÜ folds to mu,
    // which Muster holds too, but Café Müller stands before it. The text e mu spans the space
    // between two words, with an accent on either side, and strase has one s too few for Straße.
    const std::pair<std::string, const char*> cases[] = {
        {"muller", "Café Müller"}, {"CAFE", "Café Müller"}, {std::string("MÜ"), "Café Müller"},
        {"strasse", "Straße"},     {"e mu", "Café Müller"}, {"strase", nullptr},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const Entry* found = findText(text.c_str(), list.first, SearchDirection::forward);
        if (expected) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->description, std::string(expected));
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
    freeList(list);
}

TEST(FindSubStr, Table) {
    EntryList list;
    buildList(list, {"Aardvark|1", "Apple pie|12", "Cherry|", "Grape|apple 5", "Lemon|3, 112",
                     "Pineapple|7", "Zucchini|"});
    // Collects the entries by position, so that a case can give its start as a number: 0 is
    // Aardvark, 3 is Grape, 6 is Zucchini. Adding or moving an item above shifts the start values
    // of the cases.
    std::vector<Entry*> at;
    for (Entry* e = list.first; e; e = e->next) at.push_back(e);

    struct Case {
        const char* text;
        int start;
        SearchDirection flow;
        const char* expected; // item text, or null for no match
    };
    using enum SearchDirection;
    // From Cherry forward, 12 passes Grape and stops at Lemon, whose 112 contains it; from Grape
    // backward it passes Cherry and stops at Apple pie. Searching apple forward from Zucchini or
    // backward from Aardvark gives null, because the search does not wrap round to the other end.
    const Case cases[] = {
        {"apple", 0, forward, "Apple pie"},
        {"apple", 2, forward, "Grape"}, // through its references
        {"apple", 5, forward, "Pineapple"},
        {"apple", 6, forward, nullptr},
        {"apple", 6, backward, "Pineapple"},
        {"apple", 3, backward, "Grape"}, // the start itself is tested first
        {"apple", 0, backward, nullptr},
        {"12", 2, forward, "Lemon"},
        {"12", 3, backward, "Apple pie"},
        {"CHERRY", 0, forward, "Cherry"}, // empty references: the item text alone
        {"zuc", 0, forward, "Zucchini"},
        {"abcdefghijklmnopqrstuvwxyzabcdefghi", 0, forward, nullptr},
        {"abcdefghijklmnopqrstuvwxyzabcdefghi", 6, backward, nullptr},
    };
    for (const Case& c : cases) {
        Entry* found = findText(c.text, at[c.start], c.flow);
        SCOPED_TRACE(std::string(c.text) + " from " + at[c.start]->description);
        if (c.expected) {
            // ASSERT leaves the test here on a null result, since the next check reads through the
            // pointer.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->description, c.expected);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
    // A null start, which is what the head of an empty list gives, counts as no match.
    EXPECT_EQ(findText("a", nullptr, SearchDirection::forward), nullptr);
    freeList(list);
}

// ---------------------------------------------------------------------------
// Find mode on the headless console.
// ---------------------------------------------------------------------------

namespace {

// Matches for "apple": Apple pie, Grape (references) and Pineapple; none first or last.
const std::vector<std::string> fruit = {"Aardvark|1",   "Apple pie|12", "Cherry|",  "Grape|apple 5",
                                        "Lemon|3, 112", "Pineapple|7",  "Zucchini|"};

} // namespace

// Tab and the space bar both step forward, so A, B and C are Apple pie, Grape and Pineapple. The
// next Tab finds nothing in Zucchini and brings the message, which x merely dismisses. Two
// BackTabs then lead to Apple pie, and a third finds nothing in Aardvark and brings the message
// again, dismissed by F1.
TEST(FindMode, WalksTheMatchesAndTurnsAtBothEnds) {
    Scenario s;
    s.enterEntries(fruit).startFind("apple").mark("A");
    s.ch(key::tab).mark("B").ch(key::space).mark("C");
    s.ch(key::tab).mark("end of list").ch('x').mark("C again");
    s.ext(key::shift_tab).mark("B back").ext(key::shift_tab).mark("A back");
    s.ext(key::shift_tab).mark("start of list").ext(key::f1).mark("A again");
    s.ch(key::escape);
    auto end = s.run();

    const auto& a = s["A"];
    EXPECT_EQ(a.item(), "Apple pie");
    EXPECT_EQ(a.pages(), "12");
    EXPECT_EQ(a.message(), "Match found.");
    EXPECT_EQ(a.prompt(),
              "Esc = escape  Tab or SpcBar = search fwd  BackTab = search back  Enter = edit");
    EXPECT_EQ(a.text(38, 5, 6), " FIND "); // centred on the box: columns 38 to 43
    EXPECT_EQ(a.attr(39, 5), 0x1E);
    EXPECT_EQ(a.attr(13, 5), 0x17);
    EXPECT_EQ(a.text(18, 8, 6), "Item :");
    EXPECT_EQ(a.text(18, 11, 6), "Pages:");
    EXPECT_EQ(a.attr(26, 8), 0x07);
    EXPECT_EQ(a.attr(18, 8), 0x1E);

    EXPECT_EQ(s["B"].item(), "Grape");
    EXPECT_EQ(s["B"].pages(), "apple 5");
    EXPECT_EQ(s["C"].item(), "Pineapple");
    for (const char* turn : {"end of list", "start of list"}) {
        SCOPED_TRACE(turn);
        EXPECT_EQ(s[turn].message(), "No more matches.");
        EXPECT_EQ(s[turn].prompt(), "Press any key to continue.");
    }
    // Beeps are compared with the mark just before, so any made while the entries were typed do
    // not matter.
    EXPECT_EQ(s["end of list"].beeps, s["C"].beeps + 1);
    EXPECT_EQ(s["C again"].item(), "Pineapple");
    EXPECT_EQ(s["C again"].message(), "Match found.");
    EXPECT_EQ(s["B back"].item(), "Grape");
    EXPECT_EQ(s["A back"].item(), "Apple pie");
    EXPECT_EQ(s["A again"].item(), "Apple pie");
    EXPECT_EQ(s["A again"].message(), "Match found.");
    // This count is taken after F1 has dismissed the message, so it also shows that the dismissing
    // key adds no beep of its own.
    EXPECT_EQ(s["A again"].beeps, s["A back"].beeps + 1);

    EXPECT_EQ(end.message(), "Menu mode");
    EXPECT_NE(end.row(8).find("MAIN MENU"), std::string::npos);
    EXPECT_EQ(end.list.size(), fruit.size()); // searching changes nothing
}

// The match shown is itself the last or the first entry, so there is no further entry to test. In
// the walk above, Tab at Pineapple still had Zucchini to look at and ended in a message; here one
// beep is the whole answer, and no key is needed to get back to the match.
TEST(FindMode, StepPastEitherEndOfTheListBeepsAndShowsTheSameMatch) {
    struct Case {
        const char* text;
        int scan; // 0: Tab
        const char* item;
    };
    for (const Case& c : {Case{"zuc", 0, "Zucchini"}, Case{"aard", key::shift_tab, "Aardvark"}}) {
        SCOPED_TRACE(c.text);
        Scenario s;
        s.enterEntries(fruit).startFind(c.text).mark("shown");
        // Tab is queued as a plain character with ch, while BackTab is an extended key and has to
        // go through ext.
        if (c.scan)
            s.ext(c.scan);
        else
            s.ch(key::tab);
        s.mark("after").ch(key::escape);
        s.run();
        EXPECT_EQ(s["shown"].item(), c.item);
        EXPECT_EQ(s["after"].item(), c.item);
        EXPECT_EQ(s["after"].message(), "Match found.");
        EXPECT_EQ(s["after"].beeps, s["shown"].beeps + 1);
    }
}

// The script holds no Esc: once x has dismissed the message, the mode must end by itself for the
// menu to be on screen at the end. The second text has 35 letters, more than any item or reference
// in the list.
TEST(FindMode, NoMatchEndsTheMode) {
    for (const char* text : {"xyz", "abcdefghijklmnopqrstuvwxyzabcdefghi"}) {
        SCOPED_TRACE(text);
        Scenario s;
        s.enterEntries(fruit).startFind(text).mark("message").ch('x');
        auto end = s.run();
        EXPECT_EQ(s["message"].message(), "No match found.");
        EXPECT_EQ(s["message"].prompt(), "Press any key to continue.");
        EXPECT_EQ(end.message(), "Menu mode");
    }
}

// Esc gives up the requester, and Enter accepts its still empty text. Both return to the menu, and
// the equal beep counts show that neither key beeped.
TEST(FindMode, EscOrEmptyTextInTheRequesterEndsSilently) {
    for (int k : {int(key::escape), int(key::enter)}) {
        Scenario s;
        s.enterEntries(fruit).type("f").mark("requester").ch(k);
        auto end = s.run();
        const auto& req = s["requester"];
        EXPECT_EQ(req.message(), "Enter or change search string.");
        EXPECT_EQ(req.prompt(), "Esc = cancel  Enter = continue");
        EXPECT_EQ(req.text(18, 7, 6), "Text :");
        EXPECT_NE(req.boxTop().find(" FIND "), std::string::npos);
        EXPECT_EQ(req.cury, 7);
        EXPECT_EQ(req.curx, 26);
        EXPECT_EQ(end.message(), "Menu mode");
        EXPECT_EQ(end.beeps, req.beeps);
    }
}

TEST(FindMode, EmptyListGivesNoDataWithoutTheRequester) {
    Scenario s;
    s.type("f").mark("message").ch('x');
    auto end = s.run();
    EXPECT_EQ(s["message"].message(), "No data in memory.");
    EXPECT_EQ(s["message"].prompt(), "Press any key to continue.");
    // These six cells are where the requester puts its Text label, so blanks here show that it was
    // not drawn.
    EXPECT_EQ(s["message"].text(18, 7, 6), "      ");
    EXPECT_EQ(s["message"].beeps, 1);
    EXPECT_EQ(end.message(), "Menu mode");
}

TEST(FindMode, SearchTextIsNotRememberedBetweenVisits) {
    Scenario s;
    s.enterEntries(fruit).startFind("lemon").ch(key::escape).type("f").mark("requester");
    s.ch(key::escape);
    s.run();
    // The field starts at column 26, where the cursor stands in an empty requester. A remembered
    // lemon would fill the first five of these 36 cells.
    EXPECT_EQ(s["requester"].text(26, 7, 36), std::string(36, ' '));
}

namespace {} // namespace
