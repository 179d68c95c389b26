// The one-line forms of an entry: the raw line and the formatted line; and an entry as the
// listing lays it out in lines of its own (listing_lines.h).
#pragma once

#include "entry.h"
#include "listing_lines.h"

namespace kestralo {

// True when `rec`'s item text has a caret with text before it; then `heading` (36 bytes)
// receives that text, the heading the sub-entry stands under.
bool subEntryHeading(const Entry* rec, char* heading);

// True when `rec` is a sub-entry (its item text has a caret) whose heading does not stand
// before it: its prior entry is neither the heading itself nor a sub-entry of the same
// heading. Then `heading` (36 bytes) receives the text before the caret. A sub-entry with
// nothing before its caret has no heading to show.
bool orphanHeading(const Entry* rec, char* heading);

// The forms of the browse display and the data entry box: the line a listing of old
// shows for the entry, in code page 437, at most 70 bytes.
void makeRawLine(const Entry* rec, char* string);
void makeFormattedLine(const Entry* rec, char* string);

// `rec` as a listing shows it, its texts in UTF-8: the item's levels as written (a record
// has no sort forms, so '@' is a letter like any other), the levels it shares with its
// prior entry (case aside, as the entry order has them) standing already.
ListingEntry listingEntry(const Entry* rec);

} // namespace kestralo
