// The browse display: pages of up to 20 raw or formatted lines.
#pragma once

#include "header.h"

namespace kestralo {

int display(index_item* first, index_item* last);
int getDKey(int toggle);
int showPage(index_item*& rec, int toggle);
index_item* windBack(index_item* last, index_item* rec, int line);
index_item* getPointer(index_item* rec, int letter);
void showStyle(int toggle);
void resetDisplay();

} // namespace kestralo
