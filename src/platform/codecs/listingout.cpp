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

void ListingEncoder::encode(std::string_view bytes, std::string& out) {
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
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
    }
}

} // namespace kestralo
