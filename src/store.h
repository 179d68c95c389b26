// The entry list: emptying and freeing records, the entry order, sorted insertion
// with merging, and removal.
#pragma once

#include "header.h"

namespace kestralo {

void initRec(index_item* rec);
void freeMem(index_item* rec);

// Entry order of two item texts: a to z as A to Z, every other byte unsigned.
// Negative, zero or positive like strcmp.
int compareItems(const char* a, const char* b);
inline unsigned char orderKey(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

int link(index_item*& first, index_item*& last, index_item*& rec);
// The same insertion, with the walk starting behind `hint` (an entry of the list, or
// null for the head). The result equals link's: entries before the first one whose
// text does not sort before the new one are skipped either way.
int linkFrom(index_item*& first, index_item*& last, index_item*& rec, index_item* hint);
index_item* unLink(index_item*& first, index_item*& last, index_item* toss);
// Appends `rec` at the tail without comparing texts, as loading rebuilds a list in the
// order of its file.
void appendRecord(index_item*& first, index_item*& last, index_item* rec);

// Every heap record of the list comes from here, so tests can make allocation fail.
index_item* newRecord();
void freeRecord(index_item* rec);
// Tests: let the next `n` allocations succeed and fail every one after that (-1: never fail).
void failAllocationAfter(int n);
// Tests: the nth allocation from now (1-based) fails, every other succeeds; 0 clears it.
void failAllocationAt(int nth);
int allocationsMade();

} // namespace kestralo
