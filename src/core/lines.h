// The one-line forms of an entry that the browse display and the data entry box show, and
// an entry as the listings lay it out.
#pragma once

#include "entry.h"
#include "listing_lines.h"
#include "reference_writing.h"

#include <string>
#include <string_view>

namespace kestralo {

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
std::string makeFormattedLine(const Entry* rec, const WritingSettings& writing = {});

// The references of a pages text as the formatted forms write them (in order, ranges in the
// style of `writing`, cross-references last), and whether they are a cross-reference alone,
// which runs on behind the item ("Regiomontanus. See Müller, Johannes") instead of standing
// behind a leader. A "see also" always goes after the page references here.
struct FormattedPages {
    std::string text;
    bool run_on = false;
};
FormattedPages formattedPages(std::string_view pages, const WritingSettings& writing);

// True when entries under `rec`'s item follow it: after its twins, an entry whose leading
// levels are all of `rec`'s.
bool headsSubEntries(const Entry* rec);

// `rec` as a listing in `style` shows it: raw, the item's levels and its pages text as
// written; formatted, the shown text of each level (its sort form left out) and the
// formattedPages of its pages text, the levels it shares with its prior entry (case aside,
// as the entry order has them) standing already. Given `see_also_line`, an entry that heads
// sub-entries in an index that places a "see also" as the last sub-entry has it there
// instead, for the listing to write after the last of them (seeAlsoEntry).
ListingEntry listingEntry(const Entry* rec, LineStyle style, const WritingSettings& writing = {},
                          std::string* see_also_line = nullptr);

// The line of `owner`'s "see also" as the last of its sub-entries: one level below it, its
// levels standing.
ListingEntry seeAlsoEntry(const Entry* owner, std::string see_also_line);

} // namespace kestralo
