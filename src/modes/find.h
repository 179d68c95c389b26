// Find mode: the search requester, the search along the list and the result box.
#pragma once

#include "enter.h"
#include "entry.h"

#include <string_view>

namespace kestralo {

void find(ProgramState& state);
// What readMatchKey answers at a match.
namespace match_key {
inline constexpr int leave = 1, edit = 2, forward = 3, back = 4, undo = 5, redo = 6;
} // namespace match_key
int readMatchKey();
// Which way a search walks the list: along next or along prior.
enum class SearchDirection { forward, backward };
Entry* findText(std::string_view substr, Entry* record, SearchDirection flow);

} // namespace kestralo
