// The quick test of find: which of a record's two fields may hold the search text,
// read straight from the record's bytes a few vector compares at a time. Most
// records of a long list are passed over on this alone; the fields it lets through
// get the full comparison.
#pragma once

#include "header.h"

#include <cstddef>

namespace kestralo {

// The search text's first two letters prepared for the test: a byte c stands for
// letter k when (c | spread[k]) == lower[k], which for a letter takes its two cases
// and for any other byte only itself. Bytes from 0x80 on (accented letters,
// ligatures) always pass and are left to the full comparison.
struct QuickTest {
    std::size_t length; // of the folded search text
    unsigned char lower[2];
    unsigned char spread[2];
};

// The test for a search text of `length` primary weights.
QuickTest makeQuickTest(const unsigned char* weights, std::size_t length);

inline constexpr unsigned hit_item = 1, hit_references = 2;
// hit_item and/or hit_references for the fields of `rec` that may hold the text.
unsigned mayHold(const index_item& rec, const QuickTest& q);

} // namespace kestralo
