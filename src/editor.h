// The single-line field editor through which every text is typed.
#pragma once

#include "header.h"

namespace kestralo {

// Edits the text at string_start in a field of field_len cells from column left_marg
// of `row`, the cursor at *col. `mode` 1 ends only on Enter and Esc, 2 ignores the
// paging keys, 3 ends on every exit key. `t_mode` is the run's insert mode (-1 insert,
// 1 overwrite), which Ins switches.
code getStr(char* string_start, int left_marg, int row, int field_len, int* col, int colors,
            int mode, int& t_mode);
void setCurType(int t_mode);

} // namespace kestralo
