// The work of one key on a large index: saving an entry in data entry, the browse
// display's End and letter jump, a find step beside a plain scan; the heap an entry
// takes and freeing a whole index at Clear or Quit.
#include "completion.h"
#include "console.h"
#include "display.h"
#include "entries.h"
#include "find.h"
#include "headless.h"
#include "merge.h"
#include "sorted_index.h"
#include "store.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <malloc.h>
#include <map>
#include <vector>

using namespace kestralo;

namespace {

bench::EntrySet entrySet(const benchmark::State& state) {
    return static_cast<bench::EntrySet>(state.range(1));
}

// One index of each size and set for the whole run; each benchmark leaves it as it found
// it. The size is the benchmark's first argument, the set its second.
EntryList& index(benchmark::State& state) {
    static std::map<std::pair<int, int>, EntryList> made;
    const int n = static_cast<int>(state.range(0));
    auto [at, fresh] = made.try_emplace({n, static_cast<int>(state.range(1))});
    if (fresh) bench::makeSortedIndex(at->second, n, entrySet(state));
    state.SetLabel(bench::entrySetName(entrySet(state)));
    return at->second;
}

// Saving an entry: a new record linked into its place (then taken out again, so every
// iteration sees the same list).
void BM_SaveEntry(benchmark::State& state) {
    EntryList& list = index(state);
    bench::SetMaker maker(entrySet(state), 2);
    for (auto _ : state) {
        state.PauseTiming();
        Entry* rec = newRecord();
        maker.make(rec);
        rec->references.assign(1000, '1'); // too long to merge
        state.ResumeTiming();
        link(list, rec);
        benchmark::DoNotOptimize(rec);
        state.PauseTiming();
        unlinkEntry(list, rec);
        state.ResumeTiming();
    }
}

// Saving an entry of item `item` and taking it out again, the list left as it was.
void saveEntry(benchmark::State& state, const char* item) {
    EntryList& list = index(state);
    for (auto _ : state) {
        Entry* rec = newRecord();
        rec->description = item;
        link(list, rec);
        benchmark::DoNotOptimize(rec);
        unlinkEntry(list, rec);
    }
}

// Saving an entry that sorts after every other one: the longest walk of its letter.
void BM_SaveLastEntry(benchmark::State& state) {
    saveEntry(state, "zzzz last of all");
}

// Saving an entry that sorts after every entry of the largest letter (the made items
// start with "t" and "b" twice as often as with any other letter).
void BM_SaveLastOfLargestLetter(benchmark::State& state) {
    saveEntry(state, "tzzzz last of its letter");
}

void BM_BrowseEnd(benchmark::State& state) {
    EntryList& list = index(state);
    HeadlessBackend keys;
    setBackend(&keys);
    for (auto _ : state) {
        Entry* rec = windBack(list.last, nullptr, 20);
        benchmark::DoNotOptimize(showPage(rec, LineStyle::formatted));
    }
    setBackend(nullptr);
}

// The letter jump to the last letter of the index, with the page it shows.
void BM_BrowseLetter(benchmark::State& state) {
    EntryList& list = index(state);
    HeadlessBackend keys;
    setBackend(&keys);
    for (auto _ : state) {
        Entry* rec = getPointer(list, 'y');
        benchmark::DoNotOptimize(showPage(rec, LineStyle::raw));
    }
    setBackend(nullptr);
}

// The letter jump to each letter a to z in turn (getPointer only, without the page):
// the mean over the letters, and the slowest letter as a counter.
void BM_LetterJumpEveryLetter(benchmark::State& state) {
    EntryList& list = index(state);
    double slowest = 0;
    for (auto _ : state) {
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(getPointer(list, letter));
            const std::chrono::duration<double, std::micro> took =
                std::chrono::steady_clock::now() - start;
            slowest = std::max(slowest, took.count());
        }
    }
    state.counters["slowest_letter_us"] = slowest;
    state.counters["per_letter"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 26,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Tab in find when the next match is the last entry: the search looks at every entry.
void BM_FindStep(benchmark::State& state) {
    EntryList& list = index(state);
    const std::string kept = list.last->references;
    list.last->references = "qqqq";
    for (auto _ : state)
        benchmark::DoNotOptimize(findText("QQQQ", list.first->next, SearchDirection::forward));
    list.last->references = kept;
}

// A plain scan of the same records, for comparison: what any search that looks at
// every entry's texts costs at least.
void BM_PlainScan(benchmark::State& state) {
    EntryList& list = index(state);
    for (auto _ : state) {
        const Entry* found = nullptr;
        for (const Entry* e = list.first->next; e && !found; e = e->next)
            if (e->description.find("qqqq") != std::string::npos ||
                e->references.find("qqqq") != std::string::npos)
                found = e;
        benchmark::DoNotOptimize(found);
    }
}

// The completion of the Item field after each key: every beginning of the items of 64
// entries spread over the index typed in turn, one character more each time (a sub-entry's
// beginnings run on behind its caret). The mean per key, and the slowest key as a counter.
void BM_CompletionPerKey(benchmark::State& state) {
    EntryList& list = index(state);
    std::vector<std::string> typed;
    const int step = std::max(1, list.size / 64);
    int n = 0;
    for (const Entry* e = list.first; e; e = e->next, ++n) {
        if (n % step != 0) continue;
        const std::string& item = e->description;
        for (std::size_t length = 1; length <= item.size(); ++length)
            if ((static_cast<unsigned char>(item[length - 1]) & 0xC0) != 0x80)
                typed.push_back(item.substr(0, length));
    }
    double slowest = 0;
    for (auto _ : state) {
        for (const std::string& text : typed) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(completionOf(list, text));
            const std::chrono::duration<double, std::micro> took =
                std::chrono::steady_clock::now() - start;
            slowest = std::max(slowest, took.count());
        }
    }
    state.counters["slowest_key_us"] = slowest;
    state.counters["per_key"] =
        benchmark::Counter(static_cast<double>(state.iterations() * typed.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Heap bytes that one entry takes.
void BM_HeapPerEntry(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
        EntryList list;
        bench::EntryMaker maker(3);
        for (int i = 0; i < n; ++i) {
            Entry* rec = newRecord();
            maker.make(rec);
            appendRecord(list, rec);
        }
        size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
        state.counters["bytes_per_entry"] = static_cast<double>(after - before) / n;
        state.counters["index_bytes_per_entry"] = static_cast<double>(list.index.heapBytes()) / n;
        state.counters["record_size"] = sizeof(Entry);
        freeList(list);
        releaseRecordMemory();
    }
}

// The same for an index typed in one entry at a time, each linked into its place.
void BM_HeapPerLinkedEntry(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
        EntryList list;
        bench::EntryMaker maker(3);
        for (int i = 0; i < n; ++i) {
            Entry* rec = newRecord();
            maker.make(rec);
            rec->references.assign(1000, '1'); // too long to merge
            link(list, rec);
        }
        size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
        state.counters["bytes_per_entry"] = static_cast<double>(after - before) / n;
        state.counters["index_bytes_per_entry"] = static_cast<double>(list.index.heapBytes()) / n;
        freeList(list);
        releaseRecordMemory();
    }
}

// Clear and Quit: freeing every entry of the index.
void BM_FreeIndex(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        EntryList list;
        for (int i = 0; i < n; ++i) {
            Entry* rec = newRecord();
            rec->description = "entry " + std::to_string(1000000000 + i).substr(1);
            appendRecord(list, rec);
        }
        state.ResumeTiming();
        freeList(list);
    }
}

} // namespace

// First, while no other record is live: the heap measured is the list's own, and the
// list freed holds every record, as the program's index does.
BENCHMARK(BM_HeapPerEntry)->Arg(100000)->Arg(1000000)->Iterations(1);
BENCHMARK(BM_HeapPerLinkedEntry)->Arg(100000)->Arg(1000000)->Iterations(1);
BENCHMARK(BM_FreeIndex)->Arg(5000000)->Iterations(3)->Unit(benchmark::kMillisecond);
#define SIZES_AND_SETS ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 1}})
BENCHMARK(BM_SaveEntry)->SIZES_AND_SETS;
BENCHMARK(BM_SaveLastEntry)->SIZES_AND_SETS;
BENCHMARK(BM_SaveLastOfLargestLetter)->SIZES_AND_SETS;
BENCHMARK(BM_BrowseEnd)->SIZES_AND_SETS;
BENCHMARK(BM_BrowseLetter)->SIZES_AND_SETS;
BENCHMARK(BM_LetterJumpEveryLetter)->SIZES_AND_SETS;
BENCHMARK(BM_FindStep)->SIZES_AND_SETS;
BENCHMARK(BM_PlainScan)->SIZES_AND_SETS;
BENCHMARK(BM_CompletionPerKey)->SIZES_AND_SETS;

BENCHMARK_MAIN();
