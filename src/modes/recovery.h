// The unsaved changes of a run that a hang-up or an ending signal ends, kept in a
// recovery file written as Save writes an index file, and offered at the next start.
#pragma once

#include "state.h"

#include <string>

namespace kestralo {

// The recovery file of an index file name, beside the index: its path with ".SAVE"
// appended, or KESTRALO.SAVE in the current directory for an unnamed index.
std::string recoveryPath(const char* filename);
// The place of a recovery file in the state directory ($XDG_STATE_HOME/kestralo, by
// default ~/.local/state/kestralo): its whole path as one name, `%` as %25 and `/` as
// %2F. Empty when there is no state directory or the name would be too long.
std::string stateRecoveryPath(const std::string& beside);
// Writes the list to its recovery file when it has unsaved changes: beside the index,
// or in the state directory when that place takes no file. The path written; empty
// when there was nothing to keep or no place took it.
std::string keepUnsavedWork(ProgramState& state);
// At the start of a run: asks of each recovery file of the current directory's index
// files, beside them and then in the state directory, whether to load it, until one is
// loaded: as an index with unsaved changes under its index file's name.
void offerRecoveredWork(ProgramState& state);
// After a save: the recovery file the list was loaded from is no longer needed.
void removeRecoveryFile(ProgramState& state);

} // namespace kestralo
