// Linking many records at once (merging a file) gives exactly the list that linking
// them one after the other from the head gives: the same order, merges and twins.
#include "case_names.h"
#include "harness.h"
#include "link_model.h"
#include "merge.h"
#include "store.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

using namespace kestralo;
using test::checkList;
using test::entries;
using test::record;
using test::Text;

namespace {

// Items from a small vocabulary in mixed case, so that many are equal, with sub-entries;
// references of every length up to a full field, so that some merge and some stay twins.
std::vector<Text> randomTexts(std::mt19937& random, int count) {
    const char* words[] = {"apple", "Apple", "APPLE", "pear", "Pear^tart", "pear^tart", "fig",
                           "fig^dried^fresh", "coffee", "coffee house", "coffeehouses",
                           "coffee^prices", "zebra", "Zebra^stripes", "9 lives", "^caret",
                           // accents and ligatures: equal weights, told apart at the end
                           "cafe", "café", "CAFÉ", "Straße", "Strasse", "æon", "aeon"};
    std::uniform_int_distribution<size_t> word(0, std::size(words) - 1);
    std::uniform_int_distribution<int> length(0, 29), suffix(0, 40), digit('0', '9');
    std::vector<Text> out;
    for (int i = 0; i < count; ++i) {
        Text t;
        t.item = words[word(random)];
        if (suffix(random) < 8) t.item += " " + std::to_string(suffix(random));
        int n = length(random);
        for (int k = 0; k < n; ++k) t.refs += static_cast<char>(digit(random));
        out.push_back(t);
    }
    return out;
}

struct BulkCase {
    const char* name;
    int existing; // entries of the list before, linked one by one
    void (*arrange)(std::vector<Text>&, std::mt19937&); // the order the records come in
};

void PrintTo(const BulkCase& c, std::ostream* os) {
    *os << c.name;
}

void shuffled(std::vector<Text>& texts, std::mt19937& random) {
    std::shuffle(texts.begin(), texts.end(), random);
}

void sorted(std::vector<Text>& texts, std::mt19937&) {
    std::stable_sort(texts.begin(), texts.end(),
                     [](const Text& a, const Text& b) { return compareItems(a.item, b.item) < 0; });
}

// Two thousand records of one text whose references never join, with short ones among
// them that do join an earlier twin, and a few other texts around them.
void twins(std::vector<Text>& texts, std::mt19937& random) {
    std::uniform_int_distribution<int> pick(0, 9);
    for (int i = 0; i < 2000; ++i) {
        int kind = pick(random);
        texts.push_back({i % 2 ? "Coffee" : "coffee",
                         kind == 0 ? std::to_string(i % 100) : std::to_string(100000 + i) + "-14"});
    }
    shuffled(texts, random);
}

class BulkLink : public ::testing::TestWithParam<BulkCase> {};

TEST_P(BulkLink, GivesTheListOfTheOneByOneWalk) {
    const BulkCase& c = GetParam();
    std::mt19937 random(20240601);
    test::LinkModel reference;
    EntryList list;
    for (const Text& t : randomTexts(random, c.existing)) {
        reference.link(t);
        Entry* rec = record(t);
        link(list, rec);
    }
    const int existing_entries = reference.added;
    std::vector<Text> incoming = randomTexts(random, 3000);
    c.arrange(incoming, random);
    for (const Text& t : incoming) reference.link(t);
    std::vector<Entry*> records;
    for (const Text& t : incoming) records.push_back(record(t));

    int added = linkAll(list, records);
    EXPECT_EQ(entries(list), reference.entries());
    EXPECT_EQ(added, reference.added - existing_entries);
    EXPECT_EQ(list.size, reference.added);
    EXPECT_EQ(checkList(list), "");
    EXPECT_EQ(liveRecords(), list.size);
    freeList(list);
}

// A heading's accents order it before the text after its caret does: "OO^x" before
// "öö", though "OO^x" has more letters where they first differ.
TEST(SortRecords, HeadingsDifferingInAccentsSortAsCompareItemsOrdersThem) {
    const std::vector<std::string> texts = {"öö", "OO^x", "oo", "öö^a", "OO", "oo^b"};
    std::vector<std::string> expected = texts;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return compareItems(a, b) < 0; });
    std::vector<Entry*> records;
    for (const std::string& t : texts) records.push_back(record({t, ""}));
    sortRecords(records);
    std::vector<std::string> got;
    for (const Entry* rec : records) got.push_back(rec->description);
    EXPECT_EQ(got, expected);
    for (Entry* rec : records) freeRecord(rec);
}

INSTANTIATE_TEST_SUITE_P(Orders, BulkLink,
                         ::testing::Values(BulkCase{"ShuffledIntoEmpty", 0, shuffled},
                                           BulkCase{"ShuffledIntoAList", 2000, shuffled},
                                           BulkCase{"SortedIntoAList", 2000, sorted},
                                           BulkCase{"TwinsIntoAList", 500, twins}),
                         test::caseName<BulkCase>);

} // namespace
