#include "listingout.h"

#include "cp437.h"

#include <cstdlib>
#include <strings.h>

namespace kestralo {

namespace {

constexpr char glyph_mark = '\0';

bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

Charset printCharset() {
    const char* name = std::getenv("KESTRALO_PRINT_CHARSET");
    return name && strcasecmp(name, "cp437") == 0 ? Charset::cp437 : Charset::utf8;
}

void putText(std::FILE* fp, std::string_view text) {
    for (char c : text) {
        if (c == '\n') std::fputc(glyph_mark, fp);
        std::fputc(c, fp);
    }
}

namespace {

// The bytes of the UTF-8 sequence that `lead` begins; 1 for a byte that begins none.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

} // namespace

void ListingEncoder::encode(std::string_view bytes, std::string& out) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        const auto byte = static_cast<unsigned char>(c);
        if (pending.empty() && byte < 0x80) {
            if (!glyph_next && c == glyph_mark) {
                glyph_next = true;
                continue;
            }
            if (!glyph_next && c == '\n')
                out += line_end;
            else if (charset == Charset::utf8)
                appendUtf8(out, cp437_to_unicode[byte]);
            else
                out += isControl(byte) ? '?' : c;
            glyph_next = false;
            continue;
        }
        // A character of several bytes, which a chunk may end inside.
        const bool continues = pending.empty() || (byte & 0xC0) == 0x80;
        if (continues) pending.push_back(c);
        if (continues && pending.size() < sequenceLength(static_cast<unsigned char>(pending[0])))
            continue;
        char32_t decoded;
        const std::size_t taken = decodeUtf8(pending, decoded);
        if (charset == Charset::utf8) {
            appendUtf8(out, decoded);
        } else {
            // Dashes and curly quotes as their plain forms: an en dash of a range prints '-'.
            const int glyph = unicodeToCp437(decoded);
            out += glyph >= 0x20 && glyph != 0x7F ? static_cast<char>(glyph) : '?';
        }
        glyph_next = false;
        const std::string left = pending.substr(taken);
        pending.clear();
        if (!left.empty()) encode(left, out);
        if (!continues) --at; // the byte that broke the sequence starts afresh
    }
}

} // namespace kestralo
