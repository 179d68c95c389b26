// Text from outside in UTF-8, turned into the code page 437 bytes of an entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

// A character that code page 437 does not hold, and its column (1-based, counted in
// characters from the start of the line, a byte that is no UTF-8 counting as one).
struct MissingChar {
    int column;
    char32_t c;             // the character, or the byte when it is malformed
    bool malformed = false; // a byte that begins no UTF-8 character there
};

// Converts `text`, whose first character stands in column `column`: letters followed by a
// combining accent are composed, typographic dashes and quotes folded as in typing. With
// `escapes`, the escapes of the tab-separated form (\t \n \r \\ \xHH) give their bytes.
// Characters without a byte, and bytes that are no UTF-8, are left out and listed in
// `missing`.
std::string toCp437(std::string_view text, int column, bool escapes,
                    std::vector<MissingChar>& missing);

// The same conversion appended to `out`, whose room is reused from text to text; returns
// the column just after the text.
int appendCp437(std::string_view text, int column, bool escapes, std::vector<MissingChar>& missing,
                std::string& out);

// The common case of the conversion, quickly: a text of printable ASCII (no backslash with
// `escapes`) and two-byte letters that code page 437 holds, none a combining accent. Writes
// its bytes to `out`, which has room for text.size(), and returns how many (as many as the
// characters it takes); -1, with `out` undefined, when the text needs appendCp437.
long quickCp437(std::string_view text, bool escapes, char* out);

// The bytes past its end that the quick conversion may write: it copies runs of plain
// bytes a block at a time.
inline constexpr size_t quick_room = 16;

// The quick conversion of the front of `text`, up to the first byte it does not take or
// until more than `most` bytes came out. Returns the bytes written to `out`, which has room
// for `most` + quick_room (or text.size()), and sets `taken` to the bytes of `text`
// converted.
size_t quickCp437Front(std::string_view text, bool escapes, size_t most, char* out, size_t& taken);

// The characters of a UTF-8 text (columns it takes).
int utf8Length(std::string_view text);

} // namespace kestralo
