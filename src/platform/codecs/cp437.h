// Code page 437 and Unicode, both ways: the one place where the program converts text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestralo {

// Code page 437 glyphs as Unicode code points; byte 0 shows as a blank.
extern const char32_t cp437_to_unicode[256];

// Appends the UTF-8 encoding of code point c (U+FFFD for a surrogate or one past U+10FFFF).
void appendUtf8(std::string& out, char32_t c);

// Each byte as the UTF-8 encoding of its glyph, control bytes included.
std::string cp437ToUtf8(std::string_view bytes);

// The bytes of a text made of code page 437 glyphs, as cp437ToUtf8 gives it: each glyph back
// to its byte, control glyphs included (a blank is 0x20); a character without a glyph in the
// page becomes '?'.
std::string utf8ToCp437(std::string_view text);

// Decodes one UTF-8 character at the front of s; returns the bytes it took (>=1) and sets c,
// or returns 0 when s is empty. A malformed sequence (a stray continuation byte, a truncated
// or overlong form, a surrogate, a value past U+10FFFF) takes 1 byte and gives U+FFFD.
std::size_t decodeUtf8(std::string_view s, char32_t& c);

// The code page 437 byte typed for Unicode character c: printable ASCII as itself, a glyph of
// 0x80..0xFE as its byte, the typographic folds (en/em dash and minus sign to '-', curly single
// quotes to '\'', curly double quotes to '"', no-break space to ' '); -1 when there is none.
int unicodeToCp437(char32_t c);

// The code page 437 byte (1 to 255) whose glyph is exactly `c`, without the folds of
// unicodeToCp437; -1 when there is none.
int cp437ByteOf(char32_t c);

// The precomposed character for a base letter followed by a combining mark (U+0300..U+036F),
// where code page 437 holds that letter; 0 when there is none.
char32_t composeWithMark(char32_t base, char32_t mark);

} // namespace kestralo
