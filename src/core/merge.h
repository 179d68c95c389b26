// Many records into a list at once: merging the records of a file and putting a list
// in the entry order, in n log n however the records come.
#pragma once

#include "list_change.h"
#include "store.h"

#include <span>
#include <vector>

namespace kestralo {

// Puts the records in the entry order, stably: records of equal texts keep their order.
void sortRecords(std::span<Entry*> records);
// Links the records into the list as link would one after the other in the order given
// (the same entries, the same merges, the same twins), in n log n: records out of the
// entry order are sorted stably first, then placed with one walk along the list; a
// record that merges is freed. Returns how many became entries of their own. `holder`, when
// given, receives the entry that took the last of the records: itself, or the one it merged
// into. `changes`, when given, receives each insertion and each merge as it is made.
int linkAll(EntryList& list, std::span<Entry*> records, Entry** holder = nullptr,
            std::vector<ListChange>* changes = nullptr);

// Puts the entries of the list in the entry order, stably, merging nothing.
void sortList(EntryList& list);

} // namespace kestralo
