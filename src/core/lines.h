// The one-line forms of an entry: the raw line and the formatted line.
#pragma once

#include "entry.h"

#include <cstddef>
#include <string_view>

namespace kestralo {

inline constexpr int line_width = 70;

// The two forms of an entry's line: raw (makeRawLine) and formatted (makeFormattedLine).
enum class LineStyle { raw, formatted };

// True when `rec`'s item text has a caret with text before it; then `heading` (36 bytes)
// receives that text, the heading the sub-entry stands under.
bool subEntryHeading(const Entry* rec, char* heading);

// True when `rec` is a sub-entry (its item text has a caret) whose heading does not stand
// before it: its prior entry is neither the heading itself nor a sub-entry of the same
// heading. Then `heading` (36 bytes) receives the text before the caret. A sub-entry with
// nothing before its caret has no heading to show.
bool orphanHeading(const Entry* rec, char* heading);

void makeRawLine(const Entry* rec, char* string);
void makeFormattedLine(const Entry* rec, char* string);
// The dots between a head and references of these lengths (in bytes) in a line of the
// formatted listing, of any length: they stand in the listing's columns, so that the
// references end in its last column; none when head and references fill the line.
std::string_view leaderDots(size_t head, size_t references);

} // namespace kestralo
