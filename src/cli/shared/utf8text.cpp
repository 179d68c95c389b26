#include "utf8text.h"

#include "bytes16.h"
#include "bytes8.h"
#include "cp437.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kestralo {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte an escape at the front of `s` (just after its backslash) stands for and the
// bytes it takes; -1 when it is none of ours.
int unescape(std::string_view s, size_t& length) {
    if (s.empty()) return -1;
    length = 1;
    switch (s[0]) {
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    case '\\': return '\\';
    case 'x':
        if (s.size() >= 3 && hexDigit(s[1]) >= 0 && hexDigit(s[2]) >= 0) {
            length = 3;
            return hexDigit(s[1]) * 16 + hexDigit(s[2]);
        }
        return -1;
    default: return -1;
    }
}

// The byte of every character of two UTF-8 bytes (U+0080..U+07FF), -1 for none: the
// accented letters of a text are looked up here rather than searched for.
const std::array<int16_t, 0x800>& twoByteTable() {
    static const std::array<int16_t, 0x800> table = [] {
        std::array<int16_t, 0x800> t{};
        for (char32_t c = 0; c < 0x800; ++c) t[c] = static_cast<int16_t>(unicodeToCp437(c));
        return t;
    }();
    return table;
}

int byteOf(char32_t c, const std::array<int16_t, 0x800>& two_byte) {
    return c < 0x800 ? two_byte[c] : unicodeToCp437(c);
}

// Whether the eight bytes at `p` are all ASCII.
bool asciiWord(const char* p) {
    return Bytes8::load(p).high() == 0;
}

// How many of the eight bytes of `word`, from the first in memory, are printable ASCII
// (and no backslash with `escapes`). Every test below marks the first byte it holds for
// exactly, so the lowest mark is the first byte that is not plain.
unsigned plainBytes(Bytes8 word, bool escapes) {
    std::uint64_t stops = word.firstUnprintable();
    if (escapes) stops |= word.firstEqual('\\');
    return stops ? Bytes8::firstPlace(stops) : 8;
}

// The plain bytes at the front of a block of quick_room bytes at `p`.
unsigned plainBlock(const unsigned char* p, bool escapes) {
    static_assert(quick_room == 16);
    const Bytes16 bytes = Bytes16::load(p);
    Bytes16 stops = ~bytes.within(0x20, 0x7E);
    if (escapes) stops = stops | bytes.equal(Bytes16::every('\\'));
    const unsigned mask = stops.mask();
    return mask ? static_cast<unsigned>(std::countr_zero(mask)) : 16;
}

} // namespace

int appendCp437(std::string_view text, int column, bool escapes, std::vector<MissingChar>& missing,
                std::string& out) {
    const std::array<int16_t, 0x800>& two_byte = twoByteTable();
    char32_t before = 0; // the character of the last byte written, for a combining accent
    auto plain = [escapes](unsigned char byte) {
        return byte >= 0x20 && byte < 0x7F && !(escapes && byte == '\\');
    };
    while (!text.empty()) {
        // Printable ASCII stands for itself: a run of it goes in one append.
        size_t run = 0;
        while (run < text.size() && plain(static_cast<unsigned char>(text[run]))) ++run;
        if (run) {
            out.append(text.data(), run);
            before = static_cast<unsigned char>(text[run - 1]);
            text.remove_prefix(run);
            column += static_cast<int>(run);
            continue;
        }
        if (escapes && text[0] == '\\') {
            size_t length;
            const int byte = unescape(text.substr(1), length);
            if (byte >= 0) {
                out += static_cast<char>(byte);
                before = 0;
                text.remove_prefix(1 + length);
                column += static_cast<int>(1 + length);
                continue;
            }
        }
        char32_t c;
        const auto lead = static_cast<unsigned char>(text[0]);
        const size_t taken = decodeUtf8(text, c);
        text.remove_prefix(taken);
        if (c == 0xFFFD && taken == 1) { // malformed: a real U+FFFD takes three bytes
            missing.push_back({column, lead, true});
            before = 0;
            ++column;
            continue;
        }
        if (c >= 0x300 && c <= 0x36F && before) {
            const char32_t composed = composeWithMark(before, c);
            const int byte = composed ? byteOf(composed, two_byte) : -1;
            if (byte >= 0) {
                out.back() = static_cast<char>(byte);
                before = composed;
                ++column;
                continue;
            }
        }
        const int byte = byteOf(c, two_byte);
        if (byte < 0) {
            missing.push_back({column, c});
            before = 0;
        } else {
            out += static_cast<char>(byte);
            before = c;
        }
        ++column;
    }
    return column;
}

size_t quickCp437Front(std::string_view text, bool escapes, size_t most, char* out, size_t& taken) {
    const std::array<int16_t, 0x800>& two_byte = twoByteTable();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0, n = 0;
    while (i < size && n <= most) {
        if (i + quick_room <= size) {
            // A block goes out at once; the bytes behind its plain ones are written over.
            const unsigned plain = plainBlock(p + i, escapes);
            std::memcpy(out + n, p + i, quick_room);
            n += plain;
            i += plain;
            if (plain == quick_room) continue;
        } else if (i + 8 <= size) {
            const unsigned plain = plainBytes(Bytes8::load(p + i), escapes);
            std::memcpy(out + n, p + i, 8);
            n += plain;
            i += plain;
            if (plain == 8) continue;
        }
        const unsigned char lead = p[i];
        if (lead >= 0x20 && lead < 0x7F && !(escapes && lead == '\\')) {
            out[n++] = static_cast<char>(lead);
            ++i;
            continue;
        }
        // U+0300..U+036F, the combining accents, have the leads 0xCC and 0xCD.
        if (lead < 0xC2 || lead > 0xDF || lead == 0xCC || lead == 0xCD || i + 1 == size ||
            (p[i + 1] & 0xC0) != 0x80)
            break;
        const int byte = two_byte[(lead & 0x1F) << 6 | (p[i + 1] & 0x3F)];
        if (byte < 0) break;
        out[n++] = static_cast<char>(byte);
        i += 2;
    }
    taken = i;
    return n;
}

long quickCp437(std::string_view text, bool escapes, char* out) {
    size_t taken;
    const size_t n = quickCp437Front(text, escapes, text.size(), out, taken);
    return taken == text.size() ? static_cast<long>(n) : -1;
}

std::string toCp437(std::string_view text, int column, bool escapes,
                    std::vector<MissingChar>& missing) {
    std::string out;
    out.reserve(text.size());
    appendCp437(text, column, escapes, missing, out);
    return out;
}

int utf8Length(std::string_view text) {
    int n = 0;
    char32_t c;
    while (!text.empty()) {
        if (text.size() >= 8 && asciiWord(text.data())) {
            n += 8;
            text.remove_prefix(8);
            continue;
        }
        const size_t step = static_cast<unsigned char>(text[0]) < 0x80 ? 1 : decodeUtf8(text, c);
        ++n;
        text.remove_prefix(step);
    }
    return n;
}

} // namespace kestralo
