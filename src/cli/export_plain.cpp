// The plain exports: the formatted lines, the lossless tab-separated form and CSV.
#include "cp437.h"
#include "indexlines.h"
#include "lines.h"
#include "writers.h"

#include <cstring>

namespace kestralo {

bool writeText(std::string& out, const ExportInput& in) {
    for (const IndexLine& line : indexLines(in.entries)) {
        std::string head(5 * line.level, ' ');
        head += line.text;
        out += cp437ToUtf8(formattedLine(head, line.references));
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
void appendCsvField(std::string& out, const std::string& bytes) {
    std::string text = cp437ToUtf8(bytes);
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

bool writeCsv(std::string& out, const ExportInput& in) {
    out += "heading,subheading,subsubheading,references\r\n";
    for (const IndexLine& line : indexLines(in.entries)) {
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
