// The PC key codes the program reads: the character codes of the keys it treats
// apart, and the scan codes an extended key hands over after a 0. The back ends
// translate their keys into these; the modes compare against them.
#pragma once

namespace kestralo::key {

inline constexpr int backspace = 8, tab = 9, enter = 13, escape = 27, space = 32;

// Scan codes.
inline constexpr int shift_tab = 0x0F, alt_x = 0x2D;
inline constexpr int f1 = 0x3B, f2 = 0x3C, f3 = 0x3D, f4 = 0x3E, f5 = 0x3F, f6 = 0x40, f7 = 0x41,
                     f8 = 0x42, f9 = 0x43, f10 = 0x44;
inline constexpr int home = 0x47, up = 0x48, pgup = 0x49, left = 0x4B, right = 0x4D, end = 0x4F,
                     down = 0x50, pgdn = 0x51, ins = 0x52, del = 0x53;
inline constexpr int ctrl_end = 0x75, ctrl_home = 0x77;

} // namespace kestralo::key
