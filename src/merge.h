// Many records into a list at once: merging the records of a file and putting a list
// in the entry order, in n log n however the records come.
#pragma once

#include "store.h"

#include <span>

namespace kestralo {

// Puts the records in the entry order, stably: records of equal texts keep their order.
void sortRecords(std::span<index_item*> records);
// True when the records are in the entry order already.
bool inOrder(std::span<index_item* const> records);

// Links records that are in the entry order into the list, as link would one after the
// other: the same entries, the same merges, the same twins. A record that merges is
// freed. Returns how many became entries of their own.
int linkSorted(EntryList& list, std::span<index_item*> records);

// Links each record as link would, in the order given, in n log n: records out of the
// entry order are sorted (stably) first. Returns how many became entries of their own.
int linkAll(EntryList& list, std::span<index_item*> records);

// Puts the entries of the list in the entry order, stably, merging nothing.
void sortList(EntryList& list);

} // namespace kestralo
