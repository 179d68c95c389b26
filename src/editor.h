// The single-line field editor through which every text is typed.
#pragma once

#include "header.h"

namespace kestralo {

code getStr(char* string_start, int left_marg, int row, int field_len, int* col, int colors,
            int mode);
void setCurType(int t_mode);
int insertMode(); // the run-long t_mode: -1 insert, 1 overwrite
void resetEditor();

} // namespace kestralo
