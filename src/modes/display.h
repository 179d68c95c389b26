// The browse display: pages of up to 20 raw or formatted lines.
#pragma once

#include "entry.h"
#include "lines.h"
#include "state.h"

namespace kestralo {

// Browses the list from its first entry in the run's style until Esc.
void display(ProgramState& state);
// What readBrowseKey answers for the browse keys; a letter comes back as itself.
namespace browse_key {
inline constexpr int leave = 0, first_page = 1, previous_page = 2, last_page = 3, next_page = 4,
                     style = 5, undo = 6, redo = 7;
} // namespace browse_key
int readBrowseKey(LineStyle style);
int showPage(Entry*& rec, LineStyle style, const WritingSettings& writing = {});
Entry* windBack(Entry* last, Entry* rec, int line);
// The first entry whose leading weight is that of `letter` or more; null when none is.
Entry* getPointer(const EntryList& list, char32_t letter);
void showStyle(LineStyle style);

} // namespace kestralo
