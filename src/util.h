// The utilities menu, the About box and merging an index file.
#pragma once

#include "store.h"

namespace kestralo {

int utilities(EntryList& list, int* warnflag, int* total);
int utilMenu(int leftedge, int topedge);
void drawAboutMask(int leftedge, int topedge);
int getUtilNum();
int mergeFile(EntryList& list, int* warnflag, int* total);
void resetUtil();

} // namespace kestralo
