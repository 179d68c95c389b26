// The utilities menu, the About box and merging an index file.
#pragma once

#include "entry.h"
#include "state.h"

namespace kestralo {

// The utilities menu until Exit, or until a merge has been done; returns that choice.
int utilities(ProgramState& state);
void drawAboutMask(Place place);
MenuKey getUtilNum();
// Merges an index file into the list; true when the whole of it was merged.
bool mergeFile(ProgramState& state);

} // namespace kestralo
