// The document exports: Markdown, HTML and RTF, each with letter groups and the
// levels of the index.
#include "cp437.h"
#include "indexlines.h"
#include "writers.h"

#include <cstring>

namespace kestralo {

namespace {

// A letter group's title.
std::string groupTitle(char group) {
    return group ? std::string(1, group) : std::string("Symbols");
}

// "text, references" of one line, in code page 437 bytes.
std::string lineBody(const IndexLine& line) {
    if (line.references.empty()) return line.text;
    return line.text + ", " + line.references;
}

bool startsGroup(const std::vector<IndexLine>& lines, size_t i) {
    return i == 0 || (lines[i].level == 0 && lines[i].group != lines[i - 1].group);
}

// ---- Markdown ----

void appendMarkdownText(std::string& out, const std::string& bytes) {
    for (char c : cp437ToUtf8(bytes)) {
        if (std::strchr("\\`*_{}[]()<>#+-.!|~&", c) && c != '\0') out += '\\';
        out += c;
    }
}

} // namespace

bool writeMarkdown(std::string& out, const ExportInput& in) {
    const std::vector<IndexLine> lines = indexLines(in.entries);
    out += "# Index\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (startsGroup(lines, i)) out += "\n## " + groupTitle(lines[i].group) + "\n\n";
        out.append(2 * lines[i].level, ' ');
        out += "- ";
        appendMarkdownText(out, lineBody(lines[i]));
        out += '\n';
    }
    return true;
}

// ---- HTML ----

namespace {

void appendHtmlText(std::string& out, const std::string& bytes) {
    for (char c : cp437ToUtf8(bytes)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
}

} // namespace

bool writeHtml(std::string& out, const ExportInput& in) {
    const std::vector<IndexLine> lines = indexLines(in.entries);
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
            const std::string title = groupTitle(line.group);
            out += "<h2 id=\"" + std::string(line.group ? title : "symbols") + "\">" + title +
                   "</h2>\n";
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
        appendHtmlText(out, lineBody(line));
    }
    closeTo(-1);
    out += "</body>\n</html>\n";
    return true;
}

// ---- RTF ----

namespace {

void appendRtfText(std::string& out, const std::string& bytes) {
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
    const std::vector<IndexLine> lines = indexLines(in.entries);
    out += rtf_head;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (startsGroup(lines, i))
            out += "\\pard\\plain\\s4\\sb240\\sa120\\keepn\\b\\f0\\fs24 " +
                   groupTitle(lines[i].group) + "\\par\n";
        out += rtf_level_format[lines[i].level];
        appendRtfText(out, lineBody(lines[i]));
        out += "\\par\n";
    }
    out += "}\n";
    return true;
}

} // namespace kestralo
