// The completion of a typed item from the headings of the list, through its order index
// and, where the index is lost, through the list.
#include "completion.h"
#include "store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestralo;

namespace {

struct LinkedList {
    EntryList list;
    explicit LinkedList(const std::vector<std::string>& items) {
        for (const std::string& item : items) {
            Entry* rec = newRecord();
            rec->description = item;
            link(list, rec);
        }
    }
    ~LinkedList() { freeList(list); }
};

const std::vector<std::string> atlas = {
    "Maps",
    "maps^portolan charts",
    "Maps^Portolan^Catalan",
    "maps^mappae mundi",
    "Café au lait",
    "Atlas",
    "Zebra crossing",
    "Route 9",
    "Route 66",
    "Straße",
};

struct Case {
    const char* typed;
    const char* proposed;
};

const Case atlas_cases[] = {
    {"", ""},
    {"m", "aps"}, // case aside
    {"MA", "ps"},
    {"maps", ""},         // a heading typed whole
    {"cafe", " au lait"}, // accents aside
    {"CAFÉ A", "u lait"},
    {"maps^", "mappae mundi"}, // the first sub-heading in the entry order
    {"maps^p", "ortolan"},     // "Portolan" files before "portolan charts"
    {"maps^portolan ", "charts"},
    {"MAPS^PORTOLAN^", "Catalan"}, // the third level under the path typed
    {"maps^portolan^c", "atalan"},
    {"maps^mundi", ""},     // no sub-heading begins so
    {"atlas^", ""},         // a heading without sub-entries
    {"atlas^b^c^d^", ""},   // a fifth level
    {"x", ""},              // no heading begins so
    {"zz", ""},             // after the last entry
    {"Zebra", " crossing"}, // the last entry
    {"route 6", "6"},       // numbers file as numbers, digits are typed one by one
    {"strass", "e"},
    {"stras", ""}, // "ß" begins with "ss": no rest that fits the typed text
};

} // namespace

TEST(Completion, ProposesTheRestOfTheFirstHeadingAtTheTypedLevel) {
    LinkedList indexed(atlas);
    LinkedList walked(atlas);
    walked.list.index.giveUp();
    for (const Case& c : atlas_cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(completionOf(indexed.list, c.typed), c.proposed);
        EXPECT_EQ(completionOf(walked.list, c.typed), c.proposed);
    }
}

// Among thousands of entries in many blocks of the index, the heading found is the one the
// typed text leads to, at either level.
TEST(Completion, FindsTheHeadingAcrossTheBlocksOfTheIndex) {
    std::vector<std::string> items;
    for (int n = 0; n < 5000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "entry %05d", n * 2);
        items.emplace_back(name);
    }
    items.emplace_back("entry 02500^sub-entry");
    LinkedList many(items);
    ASSERT_GT(many.list.index.blockCount(), 10u);
    EXPECT_EQ(completionOf(many.list, "entry 0432"), "0");
    EXPECT_EQ(completionOf(many.list, "ENTRY 099"), "00");
    EXPECT_EQ(completionOf(many.list, "entry 04321"), "");
    EXPECT_EQ(completionOf(many.list, "entry 02500^"), "sub-entry");
    EXPECT_EQ(completionOf(many.list, "entry 02502^"), "");
}

// Where the primary order of the texts and the entry order part (a hyphen word by word,
// spaces letter by letter), a long run of sub-entries in between does not hide the heading.
TEST(Completion, FollowsTheSortRuleAcrossALongRunOfSubEntries) {
    const auto with_sub_entries = [](const std::string& first, const std::string& second) {
        std::vector<std::string> items = {first, second};
        for (int n = 0; n < 100; ++n) items.push_back(first + "^sub " + std::to_string(n));
        return items;
    };
    {
        LinkedList words(with_sub_entries("sea-green", "sea lion"));
        EXPECT_EQ(completionOf(words.list, "sea l"), "ion");
        EXPECT_EQ(completionOf(words.list, "sea-g"), "reen");
    }
    ASSERT_TRUE(setEntryOrder({SortRule::letter_by_letter, ""}));
    {
        LinkedList letters(with_sub_entries("Newark", "New York"));
        EXPECT_EQ(completionOf(letters.list, "new y"), "ork");
        EXPECT_EQ(completionOf(letters.list, "newa"), "rk");
    }
    ASSERT_TRUE(setEntryOrder({}));
}
