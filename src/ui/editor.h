// The single-line field editor through which every text is typed.
#pragma once

#include "keys.h"

namespace kestralo {

// Exit codes of getStr; the values are fixed.
enum class code : int {
    stay = 0,
    save = 1,
    esc = 2,
    up = 3,
    down = 4,
    right = 5,
    left = 6,
    cr = 7,
    pgup = 8,
    pgdn = 9,
    c_end = 10,
    c_home = 11,
    help = 12,
    del = 13,
};
inline constexpr int code_count = 14;

// Edits the text at string_start in a field of field_len cells from column left_marg
// of `row`, the cursor at *col. `mode` 1 ends only on Enter and Esc, 2 ignores the
// paging keys, 3 ends on every exit key. `t_mode` is the run's insert mode (-1 insert,
// 1 overwrite), which Ins switches.
code getStr(char* string_start, int left_marg, int row, int field_len, int* col, int colors,
            int mode, int& t_mode);
void setCurType(int t_mode);

} // namespace kestralo
