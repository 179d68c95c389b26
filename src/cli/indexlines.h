// The index as the exports show it: one line per heading, sub-heading and
// sub-sub-heading, twins joined, a missing heading made for its sub-entries, and the
// letter groups.
#pragma once

#include "header.h"

#include <array>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

inline constexpr int max_levels = 3;

// The parts of an item: the text before the first caret, the next part, and the rest
// (further carets stay in the third part as text).
struct ItemLevels {
    std::array<std::string_view, max_levels> part;
    int count = 0;
};
ItemLevels itemLevels(std::string_view item);

struct IndexLine {
    int level = 0;               // 0 heading, 1 sub-heading, 2 sub-sub-heading
    std::string_view text;       // this level's part of the item, code page 437 bytes
    std::string_view references; // the entry's references, its twins' joined with ", "
    bool made = false;           // a heading the index lacks, made for the sub-entries below
    char group = 0;              // the letter group, 'A' to 'Z', or 0 for the symbols
    std::array<std::string_view, max_levels> path; // the parts of the item down to here
};

// The lines of entries in their order. The texts are views of the entries' own, which
// must outlive the lines, and of `joined` for twins.
struct IndexLines {
    std::vector<IndexLine> lines;
    std::deque<std::string> joined;
};
IndexLines indexLines(std::span<const index_item* const> entries);

// The letter group of a heading: the letter it starts with, accents and case aside;
// 0 when it starts with anything else.
char letterGroup(std::string_view heading);

} // namespace kestralo
