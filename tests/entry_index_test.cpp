// The order index: its searches and blocks on their own, and beside the entry list, where
// every change of the list must leave it holding the list's entries in the list's order.
#include "entry_index.h"
#include "entry_index_testing.h"
#include "harness.h"
#include "link_model.h"
#include "merge.h"
#include "store.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace kestralo;
using test::checkList;
using test::entries;
using test::record;
using test::Text;

namespace {

// Entries whose item is a number: the index is ordered by it here, not by the entry order.
int keyOf(const Entry* e) {
    return std::atoi(e->description.c_str());
}

auto byKey(int key) {
    return [key](const Entry* e) { return keyOf(e) - key; };
}

std::vector<const Entry*> held(const OrderIndex& index) {
    std::vector<const Entry*> out;
    for (IndexPlace p = index.begin(); index.at(p); p = index.next(p)) out.push_back(index.at(p));
    return out;
}

// Inserts behind the entries of equal keys and erases found entries at random, against a
// sorted vector, with blocks small enough to split and join all the time.
TEST(OrderIndex, FollowsInsertsAndErasuresAtAnyBlockSize) {
    for (std::size_t capacity : {2u, 3u, 4u, 7u, 16u}) {
        OrderIndex index(capacity);
        std::vector<Entry> pool(600);
        std::vector<Entry*> spare;
        for (Entry& e : pool) spare.push_back(&e);
        std::vector<const Entry*> model;
        std::mt19937 random(static_cast<unsigned>(capacity));
        std::uniform_int_distribution<int> key(0, 99), action(0, 9);
        for (int step = 0; step < 3000; ++step) {
            // Mostly inserts while the index is small, mostly erasures once it is large.
            const bool insert =
                !spare.empty() &&
                (model.empty() || action(random) * 60 >= static_cast<int>(model.size()));
            if (insert) {
                Entry* e = spare.back();
                spare.pop_back();
                const int k = key(random);
                e->description = std::to_string(k);
                const IndexPlace place = index.insert(index.firstAfter(byKey(k)), e);
                ASSERT_EQ(index.at(place), e);
                model.insert(std::upper_bound(model.begin(), model.end(), k,
                                              [](int x, const Entry* m) { return x < keyOf(m); }),
                             e);
            } else {
                const std::size_t at =
                    std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(random);
                Entry* e = const_cast<Entry*>(model[at]);
                const IndexPlace place = index.find(e, byKey(keyOf(e)));
                ASSERT_EQ(index.at(place), e);
                index.erase(place);
                model.erase(model.begin() + static_cast<long>(at));
                spare.push_back(e);
            }
            ASSERT_EQ(index.size(), model.size());
            ASSERT_EQ(held(index), model) << "capacity " << capacity << ", step " << step;
            const int k = key(random);
            const auto low = std::lower_bound(model.begin(), model.end(), k,
                                              [](const Entry* m, int x) { return keyOf(m) < x; });
            const auto high = std::upper_bound(model.begin(), model.end(), k,
                                               [](int x, const Entry* m) { return x < keyOf(m); });
            EXPECT_EQ(index.at(index.firstNotBefore(byKey(k))),
                      low == model.end() ? nullptr : *low);
            EXPECT_EQ(index.at(index.firstAfter(byKey(k))), high == model.end() ? nullptr : *high);
        }
    }
}

// About log2(n) comparisons for a search, where a walk would take n.
TEST(OrderIndex, SearchesInAboutLogNComparisons) {
    OrderIndex index;
    std::vector<Entry> pool(100000);
    for (std::size_t i = 0; i < pool.size(); ++i) {
        pool[i].description = std::to_string(i);
        index.append(&pool[i]);
    }
    for (int k : {0, 1, 255, 256, 50000, 99998, 99999, 100000}) {
        int comparisons = 0;
        auto counted = [&](const Entry* e) {
            ++comparisons;
            return keyOf(e) - k;
        };
        const Entry* found = index.at(index.firstNotBefore(counted));
        EXPECT_EQ(found, k < 100000 ? &pool[k] : nullptr);
        EXPECT_LE(comparisons, 19) << k; // log2(100,000) is 16.6
    }
}

// Entries appended, or placed one behind the other as a merge places them, fill their
// blocks: the index takes little more than a pointer an entry.
TEST(OrderIndex, EntriesPlacedInTurnFillTheirBlocks) {
    std::vector<Entry> pool(20000);
    OrderIndex appended, behind_each_other;
    IndexPlace place = behind_each_other.begin();
    for (std::size_t i = 0; i < pool.size(); ++i) {
        appended.append(&pool[i]);
        if (i % 2 == 0) behind_each_other.append(&pool[i]);
    }
    // The odd ones between the even ones, in order.
    for (std::size_t i = 1; i < pool.size(); i += 2) {
        place = behind_each_other.next(place);
        place = behind_each_other.next(behind_each_other.insert(place, &pool[i]));
    }
    EXPECT_EQ(held(behind_each_other), held(appended));
    const double bytes_appended = static_cast<double>(appended.heapBytes()) / pool.size();
    const double bytes_merged = static_cast<double>(behind_each_other.heapBytes()) / pool.size();
    EXPECT_LT(bytes_appended, 8.2);
    EXPECT_LT(bytes_merged, 9.0);
}

// The index of a list, walked beside the links: "" when it holds the list's entries in
// the list's order.
std::string outOfStep(const EntryList& list) {
    const OrderIndex& index = list.index;
    if (!index.usable()) return "";
    IndexPlace p = index.begin();
    int at = 0;
    for (const Entry* e = list.first; e; e = e->next, p = index.next(p), ++at)
        if (index.at(p) != e) return "entry " + std::to_string(at) + " " + e->description;
    if (index.at(p)) return "more entries than the list";
    if (index.size() != static_cast<std::size_t>(list.size)) return "size differs";
    return "";
}

// Few items, in mixed case and with accents, so that many are equal: short references
// merge, long ones make twins.
Text randomText(std::mt19937& random) {
    static const char* const items[] = {"apple",
                                        "Apple",
                                        "pear",
                                        "Pear^tart",
                                        "fig",
                                        "fig^dried^fresh",
                                        "coffee",
                                        "coffee house",
                                        "coffee^prices",
                                        "zebra",
                                        "9 lives",
                                        "^caret",
                                        "cafe",
                                        "café",
                                        "CAFÉ",
                                        "Straße",
                                        "Strasse",
                                        "æon",
                                        "aeon",
                                        "b",
                                        "by",
                                        "bz"};
    std::uniform_int_distribution<std::size_t> item(0, std::size(items) - 1);
    std::uniform_int_distribution<int> length(0, 600), digit('0', '9'), number(0, 30);
    Text t{items[item(random)], ""};
    if (number(random) < 10) t.item += " " + std::to_string(number(random));
    for (int n = length(random); n > 0; --n) t.refs += static_cast<char>(digit(random));
    return t;
}

// Links, merges of many records at once, entries put behind others, removals: after each,
// the list is what linking from the head gives and the index walks as the list does.
void mixChanges(EntryList& list, std::mt19937& random, int steps) {
    test::LinkModel model;
    std::uniform_int_distribution<int> action(0, 9);
    for (int step = 0; step < steps; ++step) {
        const int what = action(random);
        if (what < 5 || list.size == 0) {
            const Text t = randomText(random);
            Entry* rec = record(t);
            ASSERT_EQ(link(list, rec), model.link(t));
        } else if (what < 7) {
            std::vector<Text> batch;
            std::vector<Entry*> records;
            for (int n = std::uniform_int_distribution<int>(1, 40)(random); n > 0; --n) {
                batch.push_back(randomText(random));
                records.push_back(record(batch.back()));
            }
            int added = 0;
            for (const Text& t : batch) added += model.link(t);
            ASSERT_EQ(linkAll(list, records), added);
        } else if (what < 8) {
            // A twin with full references right behind an entry: it sorts equal to it.
            const int at = std::uniform_int_distribution<int>(0, list.size - 1)(random);
            Entry* previous = list.first;
            for (int i = 0; i < at; ++i) previous = previous->next;
            const Text t{previous->description, "1234567890123456789012345678"};
            insertBehind(list, previous, record(t));
            model.list.insert(model.list.begin() + at + 1, t);
        } else {
            const int at = std::uniform_int_distribution<int>(0, list.size - 1)(random);
            Entry* toss = list.first;
            for (int i = 0; i < at; ++i) toss = toss->next;
            unlinkEntry(list, toss);
            model.list.erase(model.list.begin() + at);
        }
        ASSERT_EQ(checkList(list), "") << "step " << step;
        ASSERT_EQ(outOfStep(list), "") << "step " << step;
        ASSERT_EQ(entries(list), model.entries()) << "step " << step;
    }
}

TEST(OrderIndex, KeepsInStepWithTheListThroughLinksMergesAndRemovals) {
    for (std::size_t capacity : {2u, 4u, 8u}) {
        std::mt19937 random(static_cast<unsigned>(capacity) * 7919);
        EntryList list;
        list.index = OrderIndex(capacity);
        mixChanges(list, random, 600);
        EXPECT_TRUE(list.index.usable());
        EXPECT_GT(list.index.blockCount(), 1u);
        freeList(list);
    }
}

// When a block cannot be had, the index is given up and the list is walked as before:
// the results stay the same, and an emptied list has its index again.
TEST(OrderIndex, ALostIndexLeavesTheListToItsWalk) {
    std::mt19937 random(31);
    EntryList list;
    list.index = OrderIndex(4);
    failIndexBlockAt(12);
    mixChanges(list, random, 400);
    failIndexBlockAt(0);
    EXPECT_FALSE(list.index.usable());
    EXPECT_EQ(list.index.size(), 0u);
    freeList(list);
    EXPECT_TRUE(list.index.usable());
    Entry* rec = record({"apple", "1"});
    link(list, rec);
    EXPECT_EQ(outOfStep(list), "");
    freeList(list);
}

// A list appended out of order, as an exact import restores one: a removal finds its
// entry all the same.
TEST(OrderIndex, RemovesFromAListOutOfOrder) {
    EntryList list;
    test::buildList(list, {"pear|1", "apple|2", "zebra|3", "fig|4", "apple|5", "coffee|6"});
    list.index = OrderIndex(2);
    list.index.build(list.first);
    for (const char* gone : {"fig", "apple", "coffee"}) {
        Entry* toss = list.first;
        while (toss->description != gone) toss = toss->next;
        unlinkEntry(list, toss);
        EXPECT_EQ(outOfStep(list), "") << gone;
    }
    EXPECT_EQ(entries(list), (std::vector<std::string>{"pear|1", "zebra|3", "apple|5"}));
    freeList(list);
}

} // namespace
