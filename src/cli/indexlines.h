// The index as the exports show it: one line per heading, sub-heading and
// sub-sub-heading, twins joined, a missing heading made for its sub-entries, and the
// letter groups.
#pragma once

#include "header.h"

#include <span>
#include <string>
#include <vector>

namespace kestralo {

inline constexpr int max_levels = 3;

struct IndexLine {
    int level = 0;                // 0 heading, 1 sub-heading, 2 sub-sub-heading
    std::string text;             // this level's part of the item, code page 437 bytes
    std::string references;       // the references of the entry and its twins, joined with ", "
    bool made = false;            // a heading the index lacks, made for the sub-entries below it
    char group = 0;               // the letter group, 'A' to 'Z', or 0 for the group of symbols
    std::string path[max_levels]; // the parts of the item down to this level
};

// The parts of an item: the text before the first caret, the next part, and the rest
// (further carets stay in the third part as text).
std::vector<std::string> itemLevels(const char* item);

// The lines of `entries`, taken in their order.
std::vector<IndexLine> indexLines(std::span<const index_item* const> entries);

// The letter group of a heading: the letter it starts with, accents and case aside;
// 0 when it starts with anything else.
char letterGroup(const std::string& heading);

} // namespace kestralo
