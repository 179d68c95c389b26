// The edit and delete mode, entered from a match in find mode.
#pragma once

#include "enter.h"
#include "entry.h"

namespace kestralo {

struct ProgramState;

// Edit and delete from the match `rec`, which follows the moves; null when the last
// entry was deleted. FormResult::undo or redo when Ctrl+Z or Ctrl+Y ended it (the step is
// the caller's to take back or make again, `rec` then no longer to be used), else leave.
FormResult edit(ProgramState& state, Entry*& rec, Place place);
FormResult editRecord(Entry* rec, Place place, EditorSettings& editor, const FormAids& aids,
                      FormCursor* cursor = nullptr);
// Moves `rec` to its neighbour `to`; beeps when there is none. True when it moved.
bool stepTo(Entry*& rec, Entry* to);

} // namespace kestralo
