// The document exports: Markdown, HTML and RTF, each with letter groups and the
// levels of the index.
#include "cp437.h"
#include "indexlines.h"
#include "writers.h"

#include <cstring>

namespace kestralo {

namespace {

// A letter group's title.
std::string_view groupTitle(char group) {
    static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return group ? std::string_view(letters).substr(group - 'A', 1) : "Symbols";
}

bool startsGroup(const std::vector<IndexLine>& lines, size_t i) {
    return i == 0 || (lines[i].level == 0 && lines[i].group != lines[i - 1].group);
}

// The text of a line, then ", " and its references when it has any, each byte through
// `append`.
template <typename Append> void appendBody(std::string& out, const IndexLine& line, Append append) {
    append(out, line.text);
    if (line.references.empty()) return;
    out += ", ";
    append(out, line.references);
}

// ---- Markdown ----

void appendMarkdownText(std::string& out, std::string_view bytes) {
    for (unsigned char byte : bytes) {
        if (std::strchr("\\`*_{}[]()<>#+-.!|~&", byte) && byte != 0) out += '\\';
        appendGlyph(out, byte);
    }
}

} // namespace

bool writeMarkdown(std::string& out, const ExportInput& in) {
    const IndexLines index = indexLines(in.entries);
    const std::vector<IndexLine>& lines = index.lines;
    out += "# Index\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (startsGroup(lines, i)) {
            out += "\n## ";
            out += groupTitle(lines[i].group);
            out += "\n\n";
        }
        out.append(2 * lines[i].level, ' ');
        out += "- ";
        appendBody(out, lines[i], appendMarkdownText);
        out += '\n';
    }
    return true;
}

// ---- HTML ----

namespace {

void appendHtmlText(std::string& out, std::string_view bytes) {
    for (unsigned char byte : bytes) {
        switch (byte) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: appendGlyph(out, byte);
        }
    }
}

} // namespace

bool writeHtml(std::string& out, const ExportInput& in) {
    const IndexLines index = indexLines(in.entries);
    const std::vector<IndexLine>& lines = index.lines;
    out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Index</title>\n"
           "<style>\nul.index, ul.index ul { list-style: none; padding-left: 1.5em; }\n"
           "</style>\n</head>\n<body>\n<h1>Index</h1>\n";
    int open = -1; // the deepest list level open, -1 outside a group's list
    auto closeTo = [&](int level) {
        for (; open > level; --open) out += "</li>\n</ul>\n";
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const IndexLine& line = lines[i];
        if (startsGroup(lines, i)) {
            closeTo(-1);
            const std::string_view title = groupTitle(line.group);
            out += "<h2 id=\"";
            out += line.group ? title : "symbols";
            out += "\">";
            out += title;
            out += "</h2>\n";
        }
        if (line.level > open) {
            // A deeper level opens its list inside the item above it.
            for (; open < line.level; ++open)
                out += open < 0 ? "<ul class=\"index\">\n" : "\n<ul>\n";
        } else {
            closeTo(line.level);
            out += "</li>\n";
        }
        out += "<li>";
        appendBody(out, line, appendHtmlText);
    }
    closeTo(-1);
    out += "</body>\n</html>\n";
    return true;
}

// ---- RTF ----

namespace {

void appendRtfText(std::string& out, std::string_view bytes) {
    for (unsigned char byte : bytes) {
        const char32_t c = cp437_to_unicode[byte];
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // \uN takes a signed 16-bit number; every glyph of the code page is below
            // U+10000. The escaped '?' is the one character (\uc1) a reader without
            // Unicode shows instead; some readers take a bare '?' for a delimiter.
            int n = static_cast<int>(c);
            if (n > 32767) n -= 65536;
            out += "\\u" + std::to_string(n) + "\\'3f";
        }
    }
}

// The paragraph styles: the names word processors give the levels of an index.
constexpr const char* rtf_head = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                                 "{\\fonttbl{\\f0\\froman Times New Roman;}}\n"
                                 "{\\stylesheet{\\s0\\f0\\fs24 Normal;}\n"
                                 "{\\s1\\li200\\fi-200\\f0\\fs24\\sbasedon0 Index 1;}\n"
                                 "{\\s2\\li400\\fi-200\\f0\\fs24\\sbasedon0 Index 2;}\n"
                                 "{\\s3\\li600\\fi-200\\f0\\fs24\\sbasedon0 Index 3;}\n"
                                 "{\\s4\\sb240\\sa120\\keepn\\b\\f0\\fs24\\sbasedon0 "
                                 "Index Heading;}}\n";

constexpr const char* rtf_level_format[max_levels] = {
    "\\pard\\plain\\s1\\li200\\fi-200\\f0\\fs24 ",
    "\\pard\\plain\\s2\\li400\\fi-200\\f0\\fs24 ",
    "\\pard\\plain\\s3\\li600\\fi-200\\f0\\fs24 ",
};

} // namespace

bool writeRtf(std::string& out, const ExportInput& in) {
    const IndexLines index = indexLines(in.entries);
    const std::vector<IndexLine>& lines = index.lines;
    out += rtf_head;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (startsGroup(lines, i)) {
            out += "\\pard\\plain\\s4\\sb240\\sa120\\keepn\\b\\f0\\fs24 ";
            out += groupTitle(lines[i].group);
            out += "\\par\n";
        }
        out += rtf_level_format[lines[i].level];
        appendBody(out, lines[i], appendRtfText);
        out += "\\par\n";
    }
    out += "}\n";
    return true;
}

} // namespace kestralo
