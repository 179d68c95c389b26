// The quick test of find: which of a record's two fields may hold the search text,
// read straight from the record's bytes a few vector compares at a time. Most
// records of a long list are passed over on this alone; the fields it lets through
// get the full comparison.
#pragma once

#include "entry.h"

#include <cstddef>

namespace kestralo {

// The search text's first two letters prepared for the test: a byte c below 0x80 stands
// for letter k when (c | spread[k]) == lower[k], which for a letter takes its two cases
// and for any other byte only itself. What a byte from 0x80 on (an accented letter, a
// ligature, a sign) may stand for is looked up in `high`.
struct QuickTest {
    std::size_t length; // of the folded search text
    unsigned char lower[2];
    unsigned char spread[2];
    unsigned char high[128]; // of byte 0x80 + i: the high_* bits below
};

// The first letter (a form of it, or a ligature's second half), the second letter (a form
// of it, or a ligature's first half), or both in turn (a ligature).
inline constexpr unsigned char high_first = 1, high_second = 2, high_both = 4;

// The test for a search text of `length` primary weights.
QuickTest makeQuickTest(const unsigned char* weights, std::size_t length);

inline constexpr unsigned hit_item = 1, hit_references = 2;
// hit_item and/or hit_references for the fields of `rec` that may hold the text.
unsigned mayHold(const Entry& rec, const QuickTest& q);

} // namespace kestralo
