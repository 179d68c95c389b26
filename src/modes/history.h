// Ctrl+Z and Ctrl+Y in the modes: the index's steps recorded, taken back and made again,
// with what the screen and the program's state show of them.
#pragma once

#include "keys.h"
#include "state.h"
#include "undo.h"

#include <string>

namespace kestralo {

// Records `step`, just made to the index, as its newest step.
void recordStep(ProgramState& state, JournalStep&& step);

// Takes back the newest step (`redo` false) or makes again the step taken back last: the
// message line says "Undone: " or "Redone: " and the step, the count and the LAST ENTRY
// texts follow, and the index counts as changed. With no such step, a beep and "Nothing to
// undo." or "Nothing to redo.". True when a step was taken back or made again. `said`, when
// given, receives the text of the message line.
bool stepThroughHistory(ProgramState& state, bool redo, std::string* said = nullptr);

// Ctrl+Z or Ctrl+Y: true, with `redo` set, for either.
inline bool isHistoryKey(Key k, bool& redo) {
    if (k.extended || (k.code != key::ctrl_z && k.code != key::ctrl_y)) return false;
    redo = k.code == key::ctrl_y;
    return true;
}

} // namespace kestralo
