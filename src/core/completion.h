// The completion of an item as it is typed: the rest of the first heading of the list that
// begins with the typed text at the level the text has reached.
#pragma once

#include "store.h"

#include <string>
#include <string_view>

namespace kestralo {

// What completes the last level of `typed` (an item being typed, the cursor at its end):
// the rest of that level of the first entry, in the entry order, whose level begins with
// the typed level at primary strength (accents and case aside) and whose levels before
// it are those typed before the last caret (in the entry order, case aside). Behind a caret
// the whole first sub-heading is proposed; nothing for an empty text, a text that no entry
// begins with, a level that would be a fifth one, or a level typed whole. The rest ends
// where the level ends; where the typed level and the heading's beginning differ in
// length at primary strength (a typed "stras" before "Straße"), nothing is proposed.
// The entry is found in the list's order index in about log2(n) comparisons.
std::string completionOf(const EntryList& list, std::string_view typed);

} // namespace kestralo
