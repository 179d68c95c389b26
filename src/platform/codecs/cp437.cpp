// Code page 437 and Unicode. Bytes to glyphs covers all 256 bytes: the control range shows
// its PC glyphs, so that no byte of the model ever reaches the terminal as a control code.
#include "cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kestralo {

// Indexed by the byte: 0x80 gives U+00C7, and 0x20 to 0x7E give themselves. Byte 0 shows as a
// space, just as 0x20 does, so the way back from a space is ambiguous and both reverse lookups
// settle on 0x20.
const char32_t cp437_to_unicode[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The lead byte tells the length, and each byte after it carries six bits under the mark 0x80.
// U+00E9 becomes 0xC0 | 3 and 0x80 | 0x29, that is C3 A9. Surrogates and values above U+10FFFF
// have no UTF-8 form and are written as U+FFFD.
void appendUtf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // A plain char may be signed, so without the cast the bytes from 0x80 up could index before
    // the table.
    for (char b : bytes) appendUtf8(out, cp437_to_unicode[static_cast<unsigned char>(b)]);
    return out;
}

// The inverse of cp437ToUtf8 for every byte but 0, which comes back as 0x20. It uses the exact
// lookup, so an en dash becomes '?' here, where unicodeToCp437 would give '-'.
std::string utf8ToCp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char32_t c = 0;
    // Ends only when the text is used up, since decodeUtf8 takes at least one byte of any text
    // that is not empty. A malformed byte arrives as U+FFFD, which the table lacks, and turns into
    // '?'.
    while (const std::size_t taken = decodeUtf8(text, c)) {
        text.remove_prefix(taken);
        const int byte = cp437ByteOf(c);
        out += byte > 0 ? static_cast<char>(byte) : '?';
    }
    return out;
}

// Returns how many bytes the first character takes, 0 only for empty text, which leaves c
// untouched. Malformed input gives U+FFFD and a length of 1, so that the caller picks up again at
// the very next byte. C3 A9 gives (3 << 6) | 0x29 = U+00E9 and 2.
std::size_t decodeUtf8(std::string_view s, char32_t& c) {
    if (s.empty()) return 0;
    const auto lead = static_cast<unsigned char>(s[0]);
    c = 0xFFFD;
    std::size_t length;
    char32_t value, least; // least: the smallest value this length may encode
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        // A continuation byte with no lead, C0 and C1, which could only start overlong forms, and
        // F5 upwards, which would pass U+10FFFF.
        return 1;
    }
    // The sequence is cut off by the end of the text; this also keeps the loop below within it.
    if (s.size() < length) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(s[i]);
        if ((next & 0xC0) != 0x80) return 1;
        value = (value << 6) | (next & 0x3F);
    }
    // Some wrong forms show only in the finished value: E0 80 80 gives 0, below the least of
    // 0x800, and F4 90 80 80 gives 0x110000.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 1;
    c = value;
    return length;
}

// The lenient lookup: typographic dashes, quotation marks and the no-break space become their
// plain ASCII likeness, and -1 means that there is none.
int unicodeToCp437(char32_t c) {
    if (c >= 0x20 && c <= 0x7E) return static_cast<int>(c);
    switch (c) {
    case 0x2013: // en dash
    case 0x2014: // em dash
    case 0x2212: // minus sign
        return '-';
    case 0x2018: // left single quotation mark
    case 0x2019: // right single quotation mark
        return '\'';
    case 0x201C: // left double quotation mark
    case 0x201D: // right double quotation mark
        return '"';
    case 0x00A0: // no-break space
        return ' ';
    default: break;
    }
    // Bytes 1 to 31 and 0x7F are left out, so their glyphs, such as U+263A, give -1. Byte 0xFF is
    // the no-break space, already answered above as a space.
    for (int byte = 0x80; byte <= 0xFE; ++byte)
        if (cp437_to_unicode[byte] == c) return byte;
    return -1;
}

// The exact lookup: it also finds the glyphs of bytes 1 to 31, 0x7F and 0xFF, and replaces nothing
// by a likeness. -1 when the table lacks the character.
int cp437ByteOf(char32_t c) {
    if (c >= 0x20 && c <= 0x7E) return static_cast<int>(c);
    // Built and sorted by glyph on the first call, then kept for binary search. Byte 0 is left
    // out, which makes 255 pairs, each glyph once.
    static const auto bytes_by_glyph = [] {
        std::array<std::pair<char32_t, int>, 255> table{};
        for (int byte = 1; byte < 256; ++byte) table[byte - 1] = {cp437_to_unicode[byte], byte};
        std::sort(table.begin(), table.end());
        return table;
    }();
    // The bytes in the table start at 1, so {c, 0} sorts just before the pair of c, and the search
    // lands on that pair if there is one. Otherwise it lands on a later glyph or the end, hence
    // both tests below.
    const auto found = std::lower_bound(bytes_by_glyph.begin(), bytes_by_glyph.end(),
                                        std::pair<char32_t, int>{c, 0});
    return found != bytes_by_glyph.end() && found->first == c ? found->second : -1;
}

namespace {

struct Composition {
    char32_t base, mark, composed;
};

// The accented letters of code page 437 that a letter and one combining mark make up.
constexpr Composition compositions[] = {
    {U'A', 0x0308, U'\u00C4'}, {U'A', 0x030A, U'\u00C5'}, {U'C', 0x0327, U'\u00C7'},
    {U'E', 0x0301, U'\u00C9'}, {U'N', 0x0303, U'\u00D1'}, {U'O', 0x0308, U'\u00D6'},
    {U'U', 0x0308, U'\u00DC'}, {U'a', 0x0300, U'\u00E0'}, {U'a', 0x0301, U'\u00E1'},
    {U'a', 0x0302, U'\u00E2'}, {U'a', 0x0308, U'\u00E4'}, {U'a', 0x030A, U'\u00E5'},
    {U'c', 0x0327, U'\u00E7'}, {U'e', 0x0300, U'\u00E8'}, {U'e', 0x0301, U'\u00E9'},
    {U'e', 0x0302, U'\u00EA'}, {U'e', 0x0308, U'\u00EB'}, {U'i', 0x0300, U'\u00EC'},
    {U'i', 0x0301, U'\u00ED'}, {U'i', 0x0302, U'\u00EE'}, {U'i', 0x0308, U'\u00EF'},
    {U'n', 0x0303, U'\u00F1'}, {U'o', 0x0300, U'\u00F2'}, {U'o', 0x0301, U'\u00F3'},
    {U'o', 0x0302, U'\u00F4'}, {U'o', 0x0308, U'\u00F6'}, {U'u', 0x0300, U'\u00F9'},
    {U'u', 0x0301, U'\u00FA'}, {U'u', 0x0302, U'\u00FB'}, {U'u', 0x0308, U'\u00FC'},
    {U'y', 0x0308, U'\u00FF'},
};

} // namespace

// Returns 0 when the pair makes no letter of the code page: 'e' with U+0301 gives U+00E9, but 'E'
// with U+0300 gives 0. The order matters, base first and then mark.
char32_t composeWithMark(char32_t base, char32_t mark) {
    for (const Composition& c : compositions)
        if (c.base == base && c.mark == mark) return c.composed;
    return 0;
}

} // namespace kestralo
