// Find mode and the edit and delete mode entered from it.
#pragma once

#include "enter.h"
#include "store.h"

namespace kestralo {

int find(EntryList& list, index_item* recent, char* filename, int* warnflag, int* total);
int getSearchStr(char* string, int leftedge, int topedge);
int getXKey();
index_item* findSubStr(const char* substr, index_item* record, int flow);
int instr(const char* str1, const char* str2);
void fillEnterMask(const index_item* rec, int leftedge, int topedge);

int edit(EntryList& list, index_item*& rec, int* warnflag, int* total, int leftedge, int topedge);
FormResult editRec(index_item* rec, int leftedge, int topedge);

} // namespace kestralo
