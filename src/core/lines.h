// The one-line forms of an entry: the raw line and the formatted line.
#pragma once

#include "entry.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kestralo {

inline constexpr int line_width = 70;

// The two forms of an entry's line: raw (makeRawLine) and formatted (makeFormattedLine).
enum class LineStyle { raw, formatted };

// The item's first `levels` levels, carets between them.
std::string_view leadingLevels(std::string_view item, int levels);
// How many leading levels of two items are the same in the entry order.
int sharedLevels(std::string_view a, std::string_view b);

// True when `rec`'s item text has a caret with text before it; then `heading` receives
// the levels above its last, the heading it stands under.
bool subEntryHeading(const Entry* rec, std::string& heading);

// True when `rec` is a sub-entry (its item text has a caret) whose levels above its last do
// not all stand before it: its prior entry neither is those levels nor begins with them.
// Then `heading` receives those levels. A sub-entry with nothing before its caret has no
// heading to show.
bool orphanHeading(const Entry* rec, std::string& heading);

// The lines as the browse shows them, in characters at most `line_width` wide: a line
// that does not fit is cut with "»" in its last column.
std::string makeRawLine(const Entry* rec);
std::string makeFormattedLine(const Entry* rec);
// The dots between a head and references of these lengths (in characters) in a line of
// the formatted listing, of any length: they stand in the listing's columns, so that the
// references end in its last column; none when head and references fill the line.
std::string_view leaderDots(size_t head, size_t references);
// The indent of a level (0 for the heading) in the formatted forms.
inline constexpr int level_indent = 5;

} // namespace kestralo
