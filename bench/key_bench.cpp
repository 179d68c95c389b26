// The work of one key on a large index: saving an entry in data entry, the browse
// display's End and letter jump.
#include "console.h"
#include "display.h"
#include "find.h"
#include "headless.h"
#include "store.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <random>

using namespace kestralo;

namespace {

struct BigList {
    EntryList entries;
    explicit BigList(int n) {
        // Items "A00000 ..." to "Y99999 ...", appended in order as a load would.
        for (int i = 0; i < n; ++i) {
            index_item* rec = newRecord();
            std::snprintf(rec->description, 36, "%c%06d index item", 'A' + (i * 25 / n), i);
            std::snprintf(rec->references, 30, "%d, %d", i % 500, i % 97);
            appendRecord(entries, rec);
        }
    }
    ~BigList() { freeList(entries); }
};

// Saving an entry: a new record linked into its place (then taken out again, so every
// iteration sees the same list).
void BM_SaveEntry(benchmark::State& state) {
    BigList list(static_cast<int>(state.range(0)));
    std::mt19937 random(1);
    std::uniform_int_distribution<int> letter(0, 25);
    for (auto _ : state) {
        index_item* rec = newRecord();
        std::snprintf(rec->description, 36, "%cnew entry", 'A' + letter(random));
        std::strcpy(rec->references, "12");
        link(list.entries, rec);
        benchmark::DoNotOptimize(rec);
        unLink(list.entries, rec);
    }
}
BENCHMARK(BM_SaveEntry)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_BrowseEnd(benchmark::State& state) {
    BigList list(static_cast<int>(state.range(0)));
    HeadlessBackend keys;
    setBackend(&keys);
    for (auto _ : state) {
        index_item* rec = windBack(list.entries.last, nullptr, 20);
        benchmark::DoNotOptimize(showPage(rec, 1));
    }
    setBackend(nullptr);
}
BENCHMARK(BM_BrowseEnd)->Arg(1000)->Arg(10000)->Arg(100000);

// The letter jump to the last letter of the index, the farthest walk.
void BM_BrowseLetter(benchmark::State& state) {
    BigList list(static_cast<int>(state.range(0)));
    HeadlessBackend keys;
    setBackend(&keys);
    for (auto _ : state) {
        index_item* rec = getPointer(list.entries, 'y');
        benchmark::DoNotOptimize(showPage(rec, -1));
    }
    setBackend(nullptr);
}
BENCHMARK(BM_BrowseLetter)->Arg(1000)->Arg(10000)->Arg(100000);

// Tab in find when the next match is the last entry: the search walks the whole list.
void BM_FindStep(benchmark::State& state) {
    BigList list(static_cast<int>(state.range(0)));
    std::strcpy(list.entries.first->references, "zebra");
    std::strcpy(list.entries.last->references, "zebra");
    for (auto _ : state) benchmark::DoNotOptimize(findSubStr("ZEBRA", list.entries.first->next, 1));
}
BENCHMARK(BM_FindStep)->Arg(1000)->Arg(10000)->Arg(100000);

// The walk alone, for comparison: what any search along the whole list costs at least.
void BM_WalkList(benchmark::State& state) {
    BigList list(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int n = 0;
        for (index_item* e = list.entries.first; e; e = e->next) n += e->description[0];
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_WalkList)->Arg(100000);

// Heap bytes that one entry takes, measured over 100,000 entries.
void BM_MemoryPerEntry(benchmark::State& state) {
    for (auto _ : state) {
        size_t before = mallinfo2().uordblks;
        BigList list(100000);
        size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_entry"] = static_cast<double>(after - before) / 100000;
        state.counters["record_size"] = sizeof(index_item);
    }
}
BENCHMARK(BM_MemoryPerEntry)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
