// The print menu, the page layout and the listings.
#pragma once

#include "header.h"

namespace kestralo {

int print(index_item*& first, const char* filename);
int getPrintNum();
void resetPrint();

} // namespace kestralo
