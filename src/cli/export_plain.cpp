// The plain exports: the formatted lines, the lossless tab-separated form and CSV.
#include "cp437.h"
#include "indexlines.h"
#include "lines.h"
#include "writers.h"

#include <cstring>

namespace kestralo {

void appendGlyph(std::string& out, unsigned char byte) {
    if (byte >= 0x20 && byte < 0x7F)
        out += static_cast<char>(byte);
    else
        appendUtf8(out, cp437_to_unicode[byte]);
}

void appendGlyphs(std::string& out, std::string_view bytes) {
    for (unsigned char byte : bytes) appendGlyph(out, byte);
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
                appendUtf8(out, cp437_to_unicode[byte]);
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
