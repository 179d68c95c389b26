// The entry record and the field editor's exit codes, shared by every module.
#pragma once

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
enum code {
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

// Key codes read from getch.
namespace key {
inline constexpr int backspace = 8, tab = 9, enter = 13, escape = 27, space = 32;
// Scan codes, read after a 0.
inline constexpr int shift_tab = 0x0F, alt_x = 0x2D, f1 = 0x3B, f2 = 0x3C, f3 = 0x3D, f10 = 0x44,
                     home = 0x47, up = 0x48, pgup = 0x49, left = 0x4B, right = 0x4D, end = 0x4F,
                     down = 0x50, pgdn = 0x51, ins = 0x52, del = 0x53, ctrl_end = 0x75,
                     ctrl_home = 0x77;
} // namespace key

} // namespace kestralo
