// The figures of an index: how many entries, headings and sub-entries it holds, and what
// its pages texts refer to, as the Statistics box and `check --stats` show them.
#pragma once

#include "entry.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kestralo {

struct IndexStatistics {
    std::size_t entries = 0;  // entries in the list, twins counted
    std::size_t headings = 0; // distinct first levels, of every item
    // Distinct items (twins once, case aside as the entry order compares) of exactly 2, 3
    // and 4 levels.
    std::size_t sub_entries[3] = {};
    std::size_t page_references = 0;  // every page reference as read; a range counts as one
    std::size_t ranges = 0;           // the page references typed as ranges (12-15)
    std::size_t see = 0;              // "see" cross-references, however many their targets
    std::size_t see_also = 0;         // "see also" cross-references
    int highest_page = 0;             // the last arabic page a reference covers; 0 for none
    std::size_t beyond_last_page = 0; // arabic references past `last_page`; 0 when it is 0
};

// The figures of the list from `first`, which is in the entry order (twins together, a
// heading's sub-entries after it). Pages texts are read as readPagesText reads them;
// `last_page` is the book's last page, 0 when it is not set.
IndexStatistics indexStatistics(const Entry* first, int last_page);

// The figures as lines "label: number", one figure each, in their fixed order.
std::vector<std::string> statisticsLines(const IndexStatistics& figures);

} // namespace kestralo
