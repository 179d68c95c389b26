// The utilities menu, the About box and merging an index file.
#pragma once

#include "header.h"

namespace kestralo {

int utilities(index_item*& first, index_item*& last, int* warnflag, int* total);
int utilMenu(int leftedge, int topedge);
void drawAboutMask(int leftedge, int topedge);
int getUtilNum();
int mergeFile(index_item*& first, index_item*& last, int* warnflag, int* total);
void resetUtil();

} // namespace kestralo
