// Find mode and the edit and delete mode entered from it.
#pragma once

#include "enter.h"
#include "header.h"

namespace kestralo {

void find(ProgramState& state);
// What getXKey answers at a match.
namespace match_key {
inline constexpr int leave = 1, edit = 2, forward = 3, back = 4;
} // namespace match_key
int getXKey();
index_item* findSubStr(const char* substr, index_item* record, int flow);
int instr(const char* str1, const char* str2);
void fillEnterMask(const index_item* rec, int leftedge, int topedge);

// Edit and delete from the match `rec`, which follows the moves; null when the last
// entry was deleted.
void edit(ProgramState& state, index_item*& rec, int leftedge, int topedge);
FormResult editRec(index_item* rec, int leftedge, int topedge, int& t_mode);

} // namespace kestralo
