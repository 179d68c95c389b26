// Ctrl+Z and Ctrl+Y of one entry on a large index: a stored entry and a deleted one, each
// taken back and made again through the journal.
#include "entries.h"
#include "merge.h"
#include "sorted_index.h"
#include "store.h"
#include "undo.h"

#include <benchmark/benchmark.h>
#include <map>
#include <vector>

using namespace kestralo;

namespace {

EntryList& index(benchmark::State& state) {
    static std::map<std::pair<int, int>, EntryList> made;
    const int n = static_cast<int>(state.range(0));
    const auto set = static_cast<bench::EntrySet>(state.range(1));
    auto [at, fresh] = made.try_emplace({n, static_cast<int>(state.range(1))});
    if (fresh) bench::makeSortedIndex(at->second, n, set);
    state.SetLabel(bench::entrySetName(set));
    return at->second;
}

// A journal with one step: a new entry stored, or the entry in the middle deleted.
void oneStep(benchmark::State& state, EntryList& list, Journal& journal, bool store) {
    JournalStep step;
    if (store) {
        bench::SetMaker maker(static_cast<bench::EntrySet>(state.range(1)), 2);
        Entry* rec = newRecord();
        maker.make(rec);
        rec->references.assign(1000, '1'); // too long to merge
        linkNoted(list, step, rec);
    } else {
        Entry* middle = list.first;
        for (int i = 0; i < list.size / 2; ++i) middle = middle->next;
        detachNoted(list, step, middle);
    }
    addStep(journal, std::move(step));
}

// Undo timed, redo between the iterations, so every undo meets the same list.
void BM_UndoOneEntry(benchmark::State& state) {
    EntryList& list = index(state);
    IndexSettings settings;
    Journal journal;
    oneStep(state, list, journal, state.range(2) == 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(undoStep(journal, {list, settings}));
        state.PauseTiming();
        redoStep(journal, {list, settings});
        state.ResumeTiming();
    }
    undoStep(journal, {list, settings});
}

void BM_RedoOneEntry(benchmark::State& state) {
    EntryList& list = index(state);
    IndexSettings settings;
    Journal journal;
    oneStep(state, list, journal, state.range(2) == 0);
    for (auto _ : state) {
        state.PauseTiming();
        undoStep(journal, {list, settings});
        state.ResumeTiming();
        benchmark::DoNotOptimize(redoStep(journal, {list, settings}));
    }
    undoStep(journal, {list, settings});
}

} // namespace

// Sizes, entry sets (made entries, long headings), and the step: 0 a store, 1 a delete.
#define SIZES_SETS_AND_STEPS ArgsProduct({{1000, 1000000}, {0, 1}, {0, 1}})
BENCHMARK(BM_UndoOneEntry)->SIZES_SETS_AND_STEPS;
BENCHMARK(BM_RedoOneEntry)->SIZES_SETS_AND_STEPS;

BENCHMARK_MAIN();
