// The entry record and the field editor's exit codes, shared by every module; the
// key codes come along from the platform layer.
#pragma once

#include "keys.h"

namespace kestralo {

struct index_item {
    char description[36]; // item text, at most 35 characters
    char references[30];  // page references, at most 29 characters
    index_item* next;
    index_item* prior;
};

// Bytes of one record in an index file: the two texts, without the links.
inline constexpr int record_bytes = 36 + 30;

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

} // namespace kestralo
