// The one-line forms of an entry: the raw line and the formatted line.
#pragma once

#include "header.h"

namespace kestralo {

inline constexpr int line_width = 70;

void makeLine(const index_item* rec, char* string);
void makePLine(const index_item* rec, char* string);

} // namespace kestralo
