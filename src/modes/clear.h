// Clear: the index emptied, after a confirmation when it has unsaved changes.
#pragma once

namespace kestralo {

struct ProgramState;

// Empties the list after a confirmation when it has unsaved changes; false when the
// indexer keeps it.
bool clearIndex(ProgramState& state);

} // namespace kestralo
