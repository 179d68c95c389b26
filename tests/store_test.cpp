// The entry order, sorted insertion with merging, removal.
#include "case_names.h"
#include "harness.h"
#include "store.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace kestralo;
using test::buildList;
using test::entries;

namespace {

struct OrderCase {
    const char* a;
    const char* b;
    int sign;
};

TEST(EntryOrder, Table) {
    const OrderCase cases[] = {
        {"apple", "Apple", 0},
        {"APPLE", "apple", 0},
        {"apple", "applesauce", -1},
        {"Zebra", "apple", 1},
        {"9", "A", -1},
        {" a", "a", -1},
        {"Z", "[", -1},
        {"z", "_", -1},
        {"Fruit", "Fruit^apples", -1},
        {"Fruits", "Fruit^a", -1},
        {"Fruit salad", "Fruit^a", -1},
        {"\x80", "`", 1},
        {"\xff", "\x80", 1},
        {"", "a", -1},
        {"a", "b", -1},
    };
    for (const OrderCase& c : cases) {
        int result = compareItems(c.a, c.b);
        int sign = (result > 0) - (result < 0);
        EXPECT_EQ(sign, c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(-sign, (compareItems(c.b, c.a) > 0) - (compareItems(c.b, c.a) < 0));
    }
}

index_item* makeRecord(const std::string& item, const std::string& refs) {
    index_item* rec = newRecord();
    std::snprintf(rec->description, sizeof rec->description, "%s", item.c_str());
    std::snprintf(rec->references, sizeof rec->references, "%s", refs.c_str());
    rec->next = rec->prior = reinterpret_cast<index_item*>(0x1); // links need not be set
    return rec;
}

struct LinkCase {
    const char* name;
    std::vector<std::string> before;
    std::string item, refs;
    int result;
    std::vector<std::string> after;
    std::string caller_points_at; // "item|refs" of the entry the caller's pointer shows
};

class Link : public ::testing::TestWithParam<LinkCase> {};

TEST_P(Link, InsertsOrMerges) {
    const LinkCase& c = GetParam();
    index_item *first, *last;
    buildList(first, last, c.before);
    index_item* rec = makeRecord(c.item, c.refs);
    int made_before = allocationsMade();
    EXPECT_EQ(link(first, last, rec), c.result);
    EXPECT_EQ(entries(first, last), c.after);
    EXPECT_EQ(std::string(rec->description) + "|" + rec->references, c.caller_points_at);
    bool in_list = false;
    for (index_item* e = first; e; e = e->next) in_list |= e == rec;
    EXPECT_TRUE(in_list);
    EXPECT_EQ(allocationsMade(), made_before);
    freeMem(first);
}

const std::string r14 = "12345678901234", r13 = "1234567890123", r15 = "123456789012345";

INSTANTIATE_TEST_SUITE_P(
    Cases, Link,
    ::testing::Values(
        LinkCase{"Empty", {}, "Apple", "3", 1, {"Apple|3"}, "Apple|3"},
        LinkCase{"First", {"B|1", "C|2"}, "A", "0", 1, {"A|0", "B|1", "C|2"}, "A|0"},
        LinkCase{"Last", {"B|1", "C|2"}, "D", "9", 1, {"B|1", "C|2", "D|9"}, "D|9"},
        LinkCase{"Middle", {"B|1", "D|2"}, "c", "", 1, {"B|1", "c|", "D|2"}, "c|"},
        LinkCase{
            "MergeKeepsExistingCase", {"Apple|3"}, "apple", "7", 0, {"Apple|3, 7"}, "Apple|3, 7"},
        LinkCase{"Combined27Merges",
                 {"A|" + r14},
                 "a",
                 r13,
                 0,
                 {"A|" + r14 + ", " + r13},
                 "A|" + r14 + ", " + r13},
        LinkCase{"Combined28KeepsBothNewBehind",
                 {"A|" + r14, "B|1"},
                 "a",
                 r14,
                 1,
                 {"A|" + r14, "a|" + r14, "B|1"},
                 "a|" + r14},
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

TEST(LinkFrom, AHintGivesTheSameListAsTheWalkFromTheHead) {
    // Sorted and unsorted input, with twins, against plain link.
    std::vector<std::pair<std::string, std::string>> input = {
        {"b", "1"}, {"a", "2"}, {"b", r15}, {"b", r15}, {"c", "4"}, {"B", "5"},
        {"a", r14}, {"a", r14}, {"d", ""},  {"A", "6"}, {"e", "7"}, {"b", "8"}};
    index_item *f1 = nullptr, *l1 = nullptr, *f2 = nullptr, *l2 = nullptr;
    index_item* hint = nullptr;
    for (const auto& [item, refs] : input) {
        index_item* a = makeRecord(item, refs);
        index_item* b = makeRecord(item, refs);
        int ra = link(f1, l1, a);
        int rb = linkFrom(f2, l2, b, hint);
        EXPECT_EQ(ra, rb);
        hint = b;
        EXPECT_EQ(entries(f1, l1), entries(f2, l2));
    }
    freeMem(f1);
    freeMem(f2);
}

struct UnlinkCase {
    std::vector<std::string> before;
    int toss;
    std::vector<std::string> after;
    const char* returned; // nullptr for null
};

TEST(UnLink, ReturnsTheEntryThatTakesThePlace) {
    const UnlinkCase cases[] = {
        {{"A|"}, 0, {}, nullptr},
        {{"A|", "B|", "C|"}, 0, {"B|", "C|"}, "B"},
        {{"A|", "B|", "C|"}, 1, {"A|", "C|"}, "C"},
        {{"A|", "B|", "C|"}, 2, {"A|", "B|"}, "B"},
    };
    for (const UnlinkCase& c : cases) {
        index_item *first, *last;
        buildList(first, last, c.before);
        index_item* toss = first;
        for (int i = 0; i < c.toss; ++i) toss = toss->next;
        index_item* result = unLink(first, last, toss);
        EXPECT_EQ(entries(first, last), c.after);
        if (c.returned) {
            ASSERT_TRUE(result && std::strcmp(result->description, c.returned) == 0);
        } else {
            EXPECT_EQ(result, nullptr);
        }
        if (first) {
            EXPECT_EQ(first->prior, nullptr);
        }
        freeMem(first);
    }
    index_item *first = nullptr, *last = nullptr;
    EXPECT_EQ(unLink(first, last, nullptr), nullptr);
}

TEST(FreeAndInit, NullListAndEmptiedRecord) {
    freeMem(nullptr);
    index_item rec;
    std::strcpy(rec.description, "x");
    std::strcpy(rec.references, "y");
    rec.next = &rec;
    rec.prior = &rec;
    initRec(&rec);
    EXPECT_STREQ(rec.description, "");
    EXPECT_STREQ(rec.references, "");
    EXPECT_EQ(rec.next, nullptr);
    EXPECT_EQ(rec.prior, &rec);
}

TEST(NewRecord, FailsWhereTheTestSays) {
    failAllocationAfter(2);
    index_item* a = newRecord();
    index_item* b = newRecord();
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(newRecord(), nullptr);
    failAllocationAfter(-1);
    index_item* c = newRecord();
    EXPECT_NE(c, nullptr);
    freeRecord(a);
    freeRecord(b);
    freeRecord(c);
}

} // namespace
