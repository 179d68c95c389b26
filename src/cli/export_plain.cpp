// The plain exports: the formatted lines, the lossless tab-separated form and CSV.
#include "cp437.h"
#include "indexlines.h"
#include "lines.h"
#include "writers.h"

#include <array>
#include <cstring>

namespace kestralo {

namespace {

// The UTF-8 of each byte's glyph, worked out once: the exports append it for every byte
// of every text.
struct GlyphUtf8 {
    char bytes[4];
    unsigned char size;
};

const GlyphUtf8* glyphTable() {
    static const auto table = [] {
        std::array<GlyphUtf8, 256> t{};
        std::string utf8;
        for (int byte = 0; byte < 256; ++byte) {
            utf8.clear();
            appendUtf8(utf8, cp437_to_unicode[byte]);
            std::memcpy(t[byte].bytes, utf8.data(), utf8.size());
            t[byte].size = static_cast<unsigned char>(utf8.size());
        }
        return t;
    }();
    return table.data();
}

bool printableAscii(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7F;
}

} // namespace

void appendGlyph(std::string& out, unsigned char byte) {
    if (printableAscii(byte)) {
        out += static_cast<char>(byte);
        return;
    }
    const GlyphUtf8& glyph = glyphTable()[byte];
    out.append(glyph.bytes, glyph.size);
}

void appendGlyphs(std::string& out, std::string_view bytes) {
    const GlyphUtf8* table = glyphTable();
    for (size_t at = 0; at < bytes.size();) {
        // Printable ASCII stands for itself: a run of it goes in one append.
        size_t end = at;
        while (end < bytes.size() && printableAscii(static_cast<unsigned char>(bytes[end]))) ++end;
        out.append(bytes.data() + at, end - at);
        if (end == bytes.size()) break;
        const GlyphUtf8& glyph = table[static_cast<unsigned char>(bytes[end])];
        out.append(glyph.bytes, glyph.size);
        at = end + 1;
    }
}

bool writeText(std::string& out, const ExportInput& in) {
    std::string head;
    for (const IndexLine& line : indexLines(in.entries).lines) {
        head.assign(5 * line.level, ' ');
        head += line.text;
        appendGlyphs(out, formattedLine(head, line.references));
        out += '\n';
    }
    return true;
}

void appendTsvText(std::string& out, const char* text) {
    static const char hex[] = "0123456789abcdef";
    for (const char* p = text; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        switch (byte) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default:
            // Control bytes, and the two glyphs that read back as other bytes (the house
            // of 0x7F and the no-break space of 0xFF), go as their numbers.
            if (byte < 0x20 || byte == 0x7F || byte == 0xFF) {
                out += "\\x";
                out += hex[byte >> 4];
                out += hex[byte & 15];
            } else {
                appendGlyph(out, byte);
            }
        }
    }
}

bool writeTsv(std::string& out, const ExportInput& in) {
    out += tsv_signature;
    out += "\nrecent\t";
    appendTsvText(out, in.recent->description);
    out += '\t';
    appendTsvText(out, in.recent->references);
    out += '\n';
    for (const index_item* rec : in.entries) {
        appendTsvText(out, rec->description);
        out += '\t';
        appendTsvText(out, rec->references);
        out += '\n';
    }
    return true;
}

namespace {

// One field of RFC 4180: quoted when it holds a comma, a quote or a line break.
void appendCsvField(std::string& out, std::string_view bytes) {
    if (bytes.find_first_of(",\"\r\n") == std::string_view::npos) {
        appendGlyphs(out, bytes);
        return;
    }
    out += '"';
    for (size_t at = 0;;) {
        const size_t quote = bytes.find('"', at);
        appendGlyphs(out, bytes.substr(at, quote - at));
        if (quote == std::string_view::npos) break;
        out += "\"\"";
        at = quote + 1;
    }
    out += '"';
}

} // namespace

bool writeCsv(std::string& out, const ExportInput& in) {
    out += "heading,subheading,subsubheading,references\r\n";
    for (const IndexLine& line : indexLines(in.entries).lines) {
        if (line.made) continue;
        for (int level = 0; level < max_levels; ++level) {
            if (level <= line.level) appendCsvField(out, line.path[level]);
            out += ',';
        }
        appendCsvField(out, line.references);
        out += "\r\n";
    }
    return true;
}

} // namespace kestralo
