// The entry record, shared by every layer.
#pragma once

#include <string>

namespace kestralo {

// An entry's two texts are UTF-8 in NFC. The item holds up to four levels, the heading and
// its sub-levels, separated by carets; a level may carry a sort form ("sort@shown").
struct Entry {
    std::string description; // the item text
    std::string references;  // the pages text
    Entry* next = nullptr;
    Entry* prior = nullptr;
};

// The most an entry holds, in characters (code points), carets included.
inline constexpr int item_max_chars = 255;
inline constexpr int pages_max_chars = 1023;
inline constexpr int max_levels = 4;

// The classic index file's record: the item in 36 bytes and the pages in 30, code page 437,
// each text ended by a zero byte.
inline constexpr int record_bytes = 36 + 30;

} // namespace kestralo
