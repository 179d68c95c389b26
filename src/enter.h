// Data entry: the two-field form, its last-entry box, and the form drawing that
// find and edit share.
#pragma once

#include "header.h"

namespace kestralo {

int enter(index_item*& first, index_item*& last, index_item* recent, char* filename, int* total,
          int* warnflag, int leftedge, int topedge);
int enterRec(index_item* rec, int leftedge, int topedge);
int calcAddField(code exitcode, int fieldnum);
void drawEnterMask(int leftedge, int topedge);
// One pass through the form's Item and Pages fields with the editor in `mode`, the
// cursor column shared; `calcField` turns each exit code into the next field (1, 2) or
// a leaving value, which is returned minus 2.
int editFields(index_item* rec, int leftedge, int topedge, int mode,
               int (*calcField)(code exitcode, int fieldnum));
void drawLastMask(int leftedge, int topedge);

} // namespace kestralo
