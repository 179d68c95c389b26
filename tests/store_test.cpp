// The entry order, sorted insertion with merging, removal.
#include "case_names.h"
#include "harness.h"
#include "store.h"
#include "store_testing.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>

using namespace kestralo;
using test::buildList;
using test::checkList;
using test::entries;

namespace {

// Brings the result of compareItems down to -1, 0 or 1, so that the tests hold it to its sign and
// not to a particular size.
int sign(int order) {
    // Each comparison counts as 1 or 0: for 7 this is 1 - 0 = 1, for -7 it is 0 - 1 = -1, and for
    // 0 it is 0.
    return (order > 0) - (order < 0);
}

// Each list is in entry order: every text sorts before every one behind it, both ways round.
TEST(EntryOrder, ListsInOrder) {
    // An accent decides only between texts that are otherwise alike, so "café" stands before
    // "cafes". It does part two headings, though: "Cafe" with its sub-entries, in whatever case,
    // comes ahead of "Café" with its own. A caret sorts ahead of a blank, which keeps
    // "coffee^prices" with "coffee" and before "coffee house".
    const std::vector<std::vector<std::string>> lists = {
        {"coffee", "coffee^adulteration", "coffee^prices", "coffee house", "coffeehouses"},
        {"Fruit", "Fruit^apples", "Fruit salad", "Fruits"},
        {"9", "A", "applesauce", "b", "Zebra"},
        {"cafe", "café", "cafes"},
        {"Eclair", "Éclair", "Edam", "élan", "Elba"},
        {"Muller", "Müller", "Mullers", "Mumbai"},
        {"Strasse", "Straße", "Strasser", "Strast"},
        {"naive", "naïve", "naively"},
        {"Nunez", "Nuñez", "Nuno"},
        {"cote", "coté", "côte", "côté"},
        {"Cafe", "Cafe^prices", "CAFE^Zucker", "Café", "café^au lait", "Café^prices"},
        {"Route 9", "Route 66"},
        {"New York", "Newark"},
        {"Mercator, Gerardus", "Mercator projection"},
        {"Cassini, Giovanni Domenico", "Cassini de Thury"},
        {"Lodz", "Łódź", "Lodzer"},
        {"Москва", "Мурманск"},
    };
    for (const auto& list : lists) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Pairs that are not neighbours are compared too, so an order that holds from one text
            // to the next but breaks over a longer distance fails here. Five texts give ten pairs,
            // each tried in both directions.
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                EXPECT_EQ(sign(compareItems(list[i], list[j])), -1)
                    << list[i] << " before " << list[j];
                EXPECT_EQ(sign(compareItems(list[j], list[i])), 1)
                    << list[j] << " after " << list[i];
            }
        }
    }
}

// Case never parts two texts, so these merge.
TEST(EntryOrder, CaseTwinsAreEqual) {
    // Most pairs differ in letters outside ASCII, which take two bytes in UTF-8. Folding the case
    // of A to Z alone would leave them unequal.
    const std::pair<const char*, const char*> twins[] = {
        {"apple", "Apple"}, {"café", "CAFÉ"},   {"Müller", "MÜLLER"}, {"æther", "Æther"},
        {"ça", "Ça"},       {"Ñandú", "ñandú"}, {"Åse", "åse"},       {"Łódź", "ŁÓDŹ"},
    };
    for (const auto& [a, b] : twins) {
        EXPECT_EQ(compareItems(a, b), 0) << a << " = " << b;
        EXPECT_EQ(compareItems(b, a), 0) << b << " = " << a;
    }
}

// Makes a record outside any list. Its links hold a bogus address instead of null, so a link that
// the insertion forgets to set cannot pass for the proper end of a list.
Entry* makeRecord(const std::string& item, const std::string& refs) {
    Entry* rec = newRecord();
    rec->description = item;
    rec->references = refs;
    rec->next = rec->prior = reinterpret_cast<Entry*>(0x1); // links need not be set
    return rec;
}

struct LinkCase {
    const char* name;
    std::vector<std::string> before;
    std::string item, refs;
    // 1 when the record went in as an entry of its own, 0 when its references were joined to an
    // entry already there.
    int result;
    std::vector<std::string> after;
    std::string caller_points_at; // "item|refs" of the entry the caller's pointer shows
};

class Link : public ::testing::TestWithParam<LinkCase> {};

// Links one record into a prepared list, then checks the return value, the list's content and
// links, and the caller's pointer. After a merge that pointer has to show the entry that took the
// references: "apple|7" linked into "Apple|3" leaves it at "Apple|3, 7".
TEST_P(Link, InsertsOrMerges) {
    const LinkCase& c = GetParam();
    EntryList list;
    buildList(list, c.before);
    Entry* rec = makeRecord(c.item, c.refs);
    // Read after the list and the record are made, so that their allocations do not count against
    // link, which has to manage without a new one.
    int made_before = allocationsMade();
    EXPECT_EQ(link(list, rec), c.result);
    EXPECT_EQ(entries(list), c.after);
    EXPECT_EQ(checkList(list), "");
    EXPECT_EQ(std::string(rec->description) + "|" + rec->references, c.caller_points_at);
    // Compares addresses, because a record left outside the list could carry the right text and
    // still pass the check before this one.
    bool in_list = false;
    for (Entry* e = list.first; e; e = e->next) in_list |= e == rec;
    EXPECT_TRUE(in_list);
    EXPECT_EQ(allocationsMade(), made_before);
    freeList(list);
}

// Digits, `n` of them.
std::string digits(std::size_t n) {
    // Grows in steps of ten and may overshoot, hence the cut below: 512 digits take 52 rounds,
    // which make 520, and the last 8 are dropped.
    std::string out;
    while (out.size() < n) out += "1234567890";
    return out.substr(0, n);
}

// References at the room of one pages text: r13 and r14 fit joined behind ", ", two r14 or
// r15 and r13 do not.
const std::string r13 = digits(510), r14 = digits(511), r15 = digits(512);

// The cases around the limit turn on one character: 511 + 2 + 510 makes 1023 and merges, while 511
// + 2 + 511 makes 1024 and stays a separate twin behind the first. Twins are tried in list order
// and the first with room takes the references. The separator is added when either text has
// something in it, so "A|" and "12" give ", 12", but two empty texts stay empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, Link,
    ::testing::Values(
        LinkCase{"Empty", {}, "Apple", "3", 1, {"Apple|3"}, "Apple|3"},
        LinkCase{"First", {"B|1", "C|2"}, "A", "0", 1, {"A|0", "B|1", "C|2"}, "A|0"},
        LinkCase{"Last", {"B|1", "C|2"}, "D", "9", 1, {"B|1", "C|2", "D|9"}, "D|9"},
        LinkCase{"Middle", {"B|1", "D|2"}, "c", "", 1, {"B|1", "c|", "D|2"}, "c|"},
        LinkCase{"MergesAmongItsLetter",
                 {"Apple|1", "Banana|2", "Cherry|3"},
                 "banana",
                 "",
                 0,
                 {"Apple|1", "Banana|2, ", "Cherry|3"},
                 "Banana|2, "},
        LinkCase{"AheadOfItsLetter",
                 {"Apple|1", "Banana|2", "Cherry|3"},
                 "aardvark",
                 "4",
                 1,
                 {"aardvark|4", "Apple|1", "Banana|2", "Cherry|3"},
                 "aardvark|4"},
        LinkCase{"BehindItsLetter",
                 {"Apple|1", "Cherry|3"},
                 "avocado",
                 "5",
                 1,
                 {"Apple|1", "avocado|5", "Cherry|3"},
                 "avocado|5"},
        LinkCase{
            "MergeKeepsExistingCase", {"Apple|3"}, "apple", "7", 0, {"Apple|3, 7"}, "Apple|3, 7"},
        LinkCase{"JustFittingJoinedMerges",
                 {"A|" + r14},
                 "a",
                 r13,
                 0,
                 {"A|" + r14 + ", " + r13},
                 "A|" + r14 + ", " + r13},
        LinkCase{"TooLongJoinedKeepsBothNewBehind",
                 {"A|" + r14, "B|1"},
                 "a",
                 r14,
                 1,
                 {"A|" + r14, "a|" + r14, "B|1"},
                 "a|" + r14},
        LinkCase{"AccentedMergesAcrossCase",
                 {"A|1", "CAFÉ|3"},
                 "café",
                 "7",
                 0,
                 {"A|1", "CAFÉ|3, 7"},
                 "CAFÉ|3, 7"},
        LinkCase{"PlainBeforeAccented", {"café|3"}, "Cafe", "1", 1, {"Cafe|1", "café|3"}, "Cafe|1"},
        LinkCase{"SubEntryBeforeLongerHeading",
                 {"coffee|1", "coffee house|2", "coffeehouses|3"},
                 "coffee^prices",
                 "4",
                 1,
                 {"coffee|1", "coffee^prices|4", "coffee house|2", "coffeehouses|3"},
                 "coffee^prices|4"},
        LinkCase{"ExistingEmptyGetsSeparator", {"A|"}, "A", "12", 0, {"A|, 12"}, "A|, 12"},
        LinkCase{"NewEmptyAddsSeparator", {"A|12"}, "A", "", 0, {"A|12, "}, "A|12, "},
        LinkCase{"BothEmptyNoSeparator", {"A|"}, "a", "", 0, {"A|"}, "A|"},
        LinkCase{"ThirdTwinMergesIntoFirstWithRoom",
                 {"A|" + r15, "A|" + r14},
                 "A",
                 "5",
                 0,
                 {"A|" + r15 + ", 5", "A|" + r14},
                 "A|" + r15 + ", 5"},
        LinkCase{"ThirdTwinPassesAFullFirst",
                 {"A|" + r15 + r13, "A|" + r14},
                 "A",
                 "5",
                 0,
                 {"A|" + r15 + r13, "A|" + r14 + ", 5"},
                 "A|" + r14 + ", 5"},
        LinkCase{"ThirdTwinWithoutRoomGoesBehindBoth",
                 {"A|" + r15, "A|" + r15, "B|"},
                 "A",
                 r13,
                 1,
                 {"A|" + r15, "A|" + r15, "A|" + r13, "B|"},
                 "A|" + r13}),
    test::caseName<LinkCase>);

// The input makes the hint land on either side of the right place. The third "b" finds 515
// characters in the first, and 515 + 2 + 512 is over 1023, so it becomes a twin. "B" then comes
// with the hint on "c", behind both twins, and must still merge into the first of them.
TEST(LinkFrom, AHintGivesTheSameListAsTheWalkFromTheHead) {
    // Sorted and unsorted input, with twins, against plain link.
    std::vector<std::pair<std::string, std::string>> input = {
        {"b", "1"}, {"a", "2"}, {"b", r15}, {"b", r15}, {"c", "4"}, {"B", "5"},
        {"a", r14}, {"a", r14}, {"d", ""},  {"A", "6"}, {"e", "7"}, {"b", "8"}};
    EntryList one, two;
    Entry* hint = nullptr;
    for (const auto& [item, refs] : input) {
        // Two records with the same content, since each list takes over its own and is freed
        // separately.
        Entry* a = makeRecord(item, refs);
        Entry* b = makeRecord(item, refs);
        int ra = link(one, a);
        int rb = linkFrom(two, b, hint);
        EXPECT_EQ(ra, rb);
        // Read after the call, so the hint is whatever entry linkFrom left the pointer on.
        hint = b;
        EXPECT_EQ(entries(one), entries(two));
        EXPECT_EQ(checkList(two), "");
    }
    freeList(one);
    freeList(two);
}

struct UnlinkCase {
    std::vector<std::string> before;
    // Position of the entry to remove, counted from 0.
    int toss;
    std::vector<std::string> after;
    const char* returned; // nullptr for null
};

// The entry behind the removed one is returned, or the new last entry when the tail goes, or null
// when the list is left empty. From A, B, C, removing B gives C, and removing C gives B.
TEST(UnLink, ReturnsTheEntryThatTakesThePlace) {
    const UnlinkCase cases[] = {
        {{"A|"}, 0, {}, nullptr},
        {{"A|", "B|", "C|"}, 0, {"B|", "C|"}, "B"},
        {{"A|", "B|", "C|"}, 1, {"A|", "C|"}, "C"},
        {{"A|", "B|", "C|"}, 2, {"A|", "B|"}, "B"},
        {{"Apple|", "apricot|", "Banana|"}, 0, {"apricot|", "Banana|"}, "apricot"},
        {{"Apple|", "apricot|", "Banana|"}, 1, {"Apple|", "Banana|"}, "Banana"},
    };
    for (const UnlinkCase& c : cases) {
        EntryList list;
        buildList(list, c.before);
        Entry* toss = list.first;
        for (int i = 0; i < c.toss; ++i) toss = toss->next;
        Entry* result = unlinkEntry(list, toss);
        EXPECT_EQ(entries(list), c.after);
        EXPECT_EQ(checkList(list), "");
        if (c.returned) {
            // Stops the test on a null result before the description is read.
            ASSERT_TRUE(result && result->description == c.returned);
        } else {
            EXPECT_EQ(result, nullptr);
        }
        freeList(list);
    }
    EntryList list;
    EXPECT_EQ(unlinkEntry(list, nullptr), nullptr);
}

TEST(FreeAndInit, NullListAndEmptiedRecord) {
    EntryList empty;
    freeList(empty);
    EXPECT_EQ(checkList(empty), "");
    Entry rec;
    rec.description = "x";
    rec.references = "y";
    // Both links start out non-null, so the checks below can tell a cleared link from one left
    // alone: clearEntry resets next and keeps prior.
    rec.next = &rec;
    rec.prior = &rec;
    clearEntry(&rec);
    EXPECT_EQ(rec.description, "");
    EXPECT_EQ(rec.references, "");
    EXPECT_EQ(rec.next, nullptr);
    EXPECT_EQ(rec.prior, &rec);
}

TEST(NewRecord, FailsWhereTheTestSays) {
    // Two allocations succeed and the third returns null.
    failAllocationAfter(2);
    Entry* a = newRecord();
    Entry* b = newRecord();
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(newRecord(), nullptr);
    // Lifts the limit again. Without this the next newRecord, here or in a later test of the same
    // process, could still fail.
    failAllocationAfter(-1);
    Entry* c = newRecord();
    EXPECT_NE(c, nullptr);
    freeRecord(a);
    freeRecord(b);
    freeRecord(c);
}

} // namespace

namespace {

TEST(FreeList, FreesOneListAndLeavesTheOthersWhole) {
    // Records may be alive already, so the counts below are relative to this one: five are built,
    // two are freed and three remain.
    long before = liveRecords();
    EntryList kept, freed;
    buildList(kept, {"Apple|1", "Banana|2", "Cherry|3"});
    buildList(freed, {"Date|4", "Elder|5"});
    freeList(freed);
    // The list object itself must be reset by freeList, for its entries are walked again here
    // after the records are gone.
    EXPECT_EQ(entries(freed), std::vector<std::string>{});
    EXPECT_EQ(checkList(freed), "");
    EXPECT_EQ(entries(kept), (std::vector<std::string>{"Apple|1", "Banana|2", "Cherry|3"}));
    EXPECT_EQ(liveRecords(), before + 3);
    freeList(kept);
    EXPECT_EQ(liveRecords(), before);
}

} // namespace
