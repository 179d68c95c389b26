// An index of made entries as loading a sorted file leaves it, for the benchmarks that work
// on a loaded index.
#pragma once

#include "entries.h"
#include "merge.h"
#include "store.h"

#include <vector>

namespace kestralo::bench {

// n made entries of `set` in the entry order, their records in memory in list order.
inline void makeSortedIndex(EntryList& list, int n, EntrySet set, unsigned seed = 1) {
    SetMaker maker(set, seed);
    std::vector<Entry> texts(n);
    std::vector<Entry*> order(n);
    for (int i = 0; i < n; ++i) {
        maker.make(&texts[i]);
        order[i] = &texts[i];
    }
    sortRecords(order);
    for (const Entry* text : order) {
        Entry* rec = newRecord();
        *rec = *text;
        appendRecord(list, rec);
    }
}

} // namespace kestralo::bench
