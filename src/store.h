// The entry list: emptying and freeing records, the entry order, sorted insertion
// with merging, and removal.
#pragma once

#include "header.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace kestralo {

void initRec(index_item* rec);
void freeMem(index_item* rec);

// The entry order of two item texts, negative, zero or positive like strcmp. A letter sorts
// with its base letter whatever its case or accent (ß as SS, æ and Æ as AE), the caret
// before every other byte, the rest by byte. Texts equal in that order are told apart by
// their accents, the plain letter first ("cafe" < "café"), never by case: "café" and
// "CAFÉ" compare equal and merge.
int compareItems(const char* a, const char* b);

// The primary weight of each byte: 0 for the terminator, 1 for the caret, and one weight
// for all the forms of a letter.
extern const std::array<unsigned char, 256> order_weight;
inline unsigned char orderKey(unsigned char c) {
    return order_weight[c];
}

// The primary weights of a text, one a letter and two for a ligature, as find matches them;
// returns how many it wrote to `out`, which holds twice the text's length.
std::size_t primaryWeights(std::string_view text, unsigned char* out);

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
