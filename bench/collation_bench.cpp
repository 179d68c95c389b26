// The cost of the item order on ICU's collation at 1,000,000 items: making sort keys,
// comparing two items (and, for contrast, their keys and today's order of code page 437
// texts), sorting the whole set both ways, and a find over it at primary strength. Two sets:
// the benchmark's entries (bench/entries.h) and long headings of 60 to 120 characters,
// every fifth one accented.
#include "collation.h"
#include "cp437.h"
#include "entries.h"
#include "store.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace kestralo;

namespace {

constexpr int item_count = 1000000;

struct ItemSet {
    std::vector<std::string> items; // UTF-8
    std::vector<std::string> keys;
};

const ItemOrder& order() {
    static const ItemOrder made = *ItemOrder::make({});
    return made;
}

// Set 0, the benchmark's entries; set 1, long headings. Made once for the run.
const ItemSet& itemSet(int which) {
    static ItemSet sets[2];
    ItemSet& set = sets[which];
    if (!set.items.empty()) return set;
    set.items.reserve(item_count);
    if (which == 0) {
        bench::EntryMaker maker(1);
        Entry rec{};
        for (int i = 0; i < item_count; ++i) {
            maker.make(&rec);
            set.items.push_back(rec.description);
        }
    } else {
        bench::LongHeadingMaker maker(1);
        for (int i = 0; i < item_count; ++i) set.items.push_back(maker.make());
    }
    set.keys.reserve(item_count);
    for (const std::string& item : set.items) set.keys.push_back(order().sortKey(item));
    return set;
}

void label(benchmark::State& state, const ItemSet& set) {
    std::size_t text_bytes = 0, key_bytes = 0;
    for (std::size_t i = 0; i < set.items.size(); ++i) {
        text_bytes += set.items[i].size();
        key_bytes += set.keys[i].size();
    }
    state.SetLabel(state.range(0) == 0 ? "entries" : "long headings");
    state.counters["text_bytes"] = static_cast<double>(text_bytes) / set.items.size();
    state.counters["key_bytes"] = static_cast<double>(key_bytes) / set.items.size();
}

// Pairs of items as a sort meets them: random ones, and neighbours in the order.
std::vector<std::pair<std::size_t, std::size_t>> pairs(const ItemSet& set, bool neighbours) {
    std::vector<std::size_t> place(set.items.size());
    std::iota(place.begin(), place.end(), 0);
    if (neighbours) {
        std::sort(place.begin(), place.end(),
                  [&](std::size_t a, std::size_t b) { return set.keys[a] < set.keys[b]; });
    } else {
        std::shuffle(place.begin(), place.end(), std::mt19937(3));
    }
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = 0; i + 1 < place.size(); ++i) out.emplace_back(place[i], place[i + 1]);
    return out;
}

// The work on the first 1,000 items only, which stay in the caches: what the order itself
// costs, without the misses of reaching texts spread over a large heap.
constexpr std::size_t cached_items = 1000;

void keyBench(benchmark::State& state, std::size_t items) {
    const ItemSet& set = itemSet(static_cast<int>(state.range(0)));
    std::string key;
    std::size_t i = 0;
    for (auto _ : state) {
        key.clear();
        order().appendSortKey(set.items[i], key);
        benchmark::DoNotOptimize(key.data());
        if (++i == items) i = 0;
    }
    label(state, set);
}

void BM_SortKey(benchmark::State& state) {
    keyBench(state, item_count);
}
void BM_SortKeyCached(benchmark::State& state) {
    keyBench(state, cached_items);
}

void compareBench(benchmark::State& state, bool neighbours, std::size_t items = item_count) {
    const ItemSet& set = itemSet(static_cast<int>(state.range(0)));
    auto chosen = pairs(set, neighbours);
    if (items < chosen.size()) {
        // Pairs of the first items, in the same proportions of near and far.
        std::erase_if(chosen,
                      [&](auto pair) { return pair.first >= items || pair.second >= items; });
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto [a, b] = chosen[i];
        benchmark::DoNotOptimize(order().compare(set.items[a], set.items[b]));
        if (++i == chosen.size()) i = 0;
    }
    label(state, set);
}

void keyCompareBench(benchmark::State& state, bool neighbours) {
    const ItemSet& set = itemSet(static_cast<int>(state.range(0)));
    const auto chosen = pairs(set, neighbours);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto [a, b] = chosen[i];
        benchmark::DoNotOptimize(set.keys[a].compare(set.keys[b]));
        if (++i == chosen.size()) i = 0;
    }
    label(state, set);
}

void BM_CompareRandomPairs(benchmark::State& state) {
    compareBench(state, false);
}
void BM_CompareNeighbours(benchmark::State& state) {
    compareBench(state, true);
}
void BM_CompareCachedRandomPairs(benchmark::State& state) {
    compareBench(state, false, cached_items);
}
void BM_KeyCompareRandomPairs(benchmark::State& state) {
    keyCompareBench(state, false);
}
void BM_KeyCompareNeighbours(benchmark::State& state) {
    keyCompareBench(state, true);
}

// Sorting all 1,000,000 items: making their keys and sorting those, or sorting by compare.
void BM_SortByKeys(benchmark::State& state) {
    const ItemSet& set = itemSet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> keys;
        keys.reserve(set.items.size());
        for (const std::string& item : set.items) keys.push_back(order().sortKey(item));
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    label(state, set);
}

void BM_SortByCompare(benchmark::State& state) {
    const ItemSet& set = itemSet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<const std::string*> items;
        for (const std::string& item : set.items) items.push_back(&item);
        std::sort(items.begin(), items.end(), [](const std::string* a, const std::string* b) {
            return order().before(*a, *b);
        });
        benchmark::DoNotOptimize(items.data());
    }
    label(state, set);
}

// A find of a text that is in no item, over every item, at primary strength.
void BM_PrimarySearchAll(benchmark::State& state) {
    const ItemSet& set = itemSet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PrimarySearch search(order(), "qqqq");
        int found = 0;
        for (const std::string& item : set.items) found += search.foundIn(item);
        benchmark::DoNotOptimize(found);
    }
    label(state, set);
}

void BM_PlainScanAll(benchmark::State& state) {
    const ItemSet& set = itemSet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int found = 0;
        for (const std::string& item : set.items) found += item.find("qqqq") != item.npos;
        benchmark::DoNotOptimize(found);
    }
    label(state, set);
}

BENCHMARK(BM_SortKey)->Arg(0)->Arg(1);
BENCHMARK(BM_SortKeyCached)->Arg(0)->Arg(1);
BENCHMARK(BM_CompareRandomPairs)->Arg(0)->Arg(1);
BENCHMARK(BM_CompareNeighbours)->Arg(0)->Arg(1);
BENCHMARK(BM_CompareCachedRandomPairs)->Arg(0)->Arg(1);
BENCHMARK(BM_KeyCompareRandomPairs)->Arg(0)->Arg(1);
BENCHMARK(BM_KeyCompareNeighbours)->Arg(0)->Arg(1);
BENCHMARK(BM_SortByKeys)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByCompare)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrimarySearchAll)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScanAll)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
