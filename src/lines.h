// The one-line forms of an entry: the raw line and the formatted line.
#pragma once

#include "header.h"

#include <string>
#include <string_view>

namespace kestralo {

inline constexpr int line_width = 70;

void makeLine(const index_item* rec, char* string);
void makePLine(const index_item* rec, char* string);
// A head and its references as one line of the formatted listing, of any length: the
// leader dots stand in the listing's columns, the references end in its last column.
std::string formattedLine(std::string_view head, std::string_view references);

} // namespace kestralo
