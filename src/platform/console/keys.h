// The keys the program reads: one Key value for each key pressed, and the PC key codes
// by name, the character codes of the keys it treats apart and the scan codes of the
// extended keys. The back ends translate their keys into these; the modes compare
// against them.
#pragma once

namespace kestralo {

// One key as the console hands it over: a character (a Unicode code point, the control
// characters among them), or an extended key, one without a character (a function, cursor
// or editing key, Alt with a letter or a digit), known by its PC scan code.
struct Key {
    char32_t code = 0; // the code point, or the scan code of an extended key
    bool extended = false;

    constexpr Key() = default;
    // A character is its key, so that `k == 'y'` and `k == key::escape` read as they are
    // written; an extended key comes from extendedKey alone.
    constexpr Key(char32_t character) : code(character) {}

    friend constexpr bool operator==(Key, Key) = default;
};

// The extended key of a scan code.
constexpr Key extendedKey(int scan) {
    Key k;
    k.code = static_cast<char32_t>(scan);
    k.extended = true;
    return k;
}

} // namespace kestralo

namespace kestralo::key {

inline constexpr int backspace = 8, tab = 9, enter = 13, escape = 27, space = 32;
inline constexpr int ctrl_y = 0x19, ctrl_z = 0x1A;

// Scan codes. Alt with a letter (A to Z) and with a digit (0 to 9):
inline constexpr unsigned char alt_letter[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
inline constexpr unsigned char alt_digit[10] = {0x81, 0x78, 0x79, 0x7A, 0x7B,
                                                0x7C, 0x7D, 0x7E, 0x7F, 0x80};
inline constexpr int shift_tab = 0x0F, alt_x = alt_letter['X' - 'A'];
inline constexpr int f1 = 0x3B, f2 = 0x3C, f3 = 0x3D, f4 = 0x3E, f5 = 0x3F, f6 = 0x40, f7 = 0x41,
                     f8 = 0x42, f9 = 0x43, f10 = 0x44;
inline constexpr int home = 0x47, up = 0x48, pgup = 0x49, left = 0x4B, right = 0x4D, end = 0x4F,
                     down = 0x50, pgdn = 0x51, ins = 0x52, del = 0x53;
inline constexpr int ctrl_end = 0x75, ctrl_home = 0x77;

} // namespace kestralo::key
