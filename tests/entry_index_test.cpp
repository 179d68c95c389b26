// The order index: its searches and blocks.
#include "entry_index.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace kestralo;

namespace {

// Entries whose item is a number: the index is ordered by it here, not by the entry order.
int keyOf(const Entry* e) {
    return std::atoi(e->description);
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
                std::snprintf(e->description, sizeof e->description, "%d", k);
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
        std::snprintf(pool[i].description, sizeof pool[i].description, "%zu", i);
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

} // namespace
