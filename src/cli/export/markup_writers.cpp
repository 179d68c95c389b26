// The document exports: Markdown, HTML and RTF, each with letter groups and the
// levels of the index.
#include "cp437.h"
#include "reference_lines.h"
#include "writers.h"

#include <cstring>
#include <string>

namespace kestralo {

namespace {

// A letter group's title.
std::string_view groupTitle(char group) {
    // Static, because the returned view points into it. `group` must be 0 or a capital from A to
    // Z: 'C' gives offset 2 and the title "C", while 0 gives "Symbols".
    static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return group ? std::string_view(letters).substr(group - 'A', 1) : "Symbols";
}

// The lines of the layout with the letter group each starts, if it starts one.
class GroupedLines {
  public:
    GroupedLines(const ExportInput& in, const ReferenceFormat& format, TextEscape escape)
        : walk_(in, format, escape) {}
    // Fetches the next line and settles whether it opens a group; startsGroup() then answers for
    // this line until the following call.
    bool next(LayoutLine& line) {
        if (!walk_.next(line)) return false;
        // The first line needs its own flag: group_ starts at 0, the value of the symbols group,
        // so an index beginning there would show no change and get no heading. After that only a
        // line of level 0 can open a group.
        starts_group_ = first_ || (line.level == 0 && line.group != group_);
        first_ = false;
        group_ = line.group;
        return true;
    }
    bool startsGroup() const { return starts_group_; }

  private:
    LayoutWalk walk_;
    bool first_ = true, starts_group_ = false;
    char group_ = 0;
};

// Grows `out` to the worst case, writes through a raw pointer and cuts it back to the real length.
// The slack is needed even for short results, as the map copies a fixed size per byte: "a*b" in
// Markdown gets 12 bytes of room and ends as the 4 bytes "a\*b".
template <std::size_t width>
void appendMapped(std::string& out, std::string_view text, const ByteMap<width>& map) {
    const std::size_t size = out.size();
    out.resize(size + ByteMap<width>::room(text.size()));
    // Taken only after the resize, which may move the string's bytes.
    char* const start = out.data();
    out.resize(static_cast<std::size_t>(map.put(start + size, text) - start));
}

// ---- Markdown ----

// Markdown's marks inside a line: emphasis, code, links and raw HTML, entities, strike-through.
const ByteMap<4>& markdownMap() {
    static const auto map = ByteMap<4>::of([](unsigned char byte) {
        // Byte 0 is ruled out first because strchr also finds the terminating null of its string
        // and would count it as special.
        const bool special = byte != 0 && std::strchr("\\`*_[]<&~", byte);
        return special ? '\\' + byteText(byte) : byteText(byte);
    });
    return map;
}

void appendMarkdown(std::string& out, std::string_view text) {
    appendMapped(out, text, markdownMap());
}

// What would start a block at the start of a list item's text (a heading, a list, a quote,
// a numbered list) gets a backslash there.
void escapeMarkdownStart(std::string& body) {
    // Without this return, body[0] would be the null terminator, which strchr finds, and an empty
    // item would gain a backslash.
    if (body.empty()) return;
    if (std::strchr("#+->", body[0])) {
        body.insert(0, 1, '\\');
        return;
    }
    // The backslash goes before the mark and not before the number, since Markdown escapes
    // punctuation only: "1984. A novel" becomes "1984\. A novel". Digits without a dot or
    // parenthesis right behind them stay as they are.
    std::size_t digits = 0;
    while (digits < body.size() && body[digits] >= '0' && body[digits] <= '9') ++digits;
    if (digits > 0 && digits < body.size() && (body[digits] == '.' || body[digits] == ')'))
        body.insert(digits, 1, '\\');
}

constexpr ReferenceFormat markdown_format{.bold_open = "**",
                                          .bold_close = "**",
                                          .italic_open = "*",
                                          .italic_close = "*",
                                          .see_open = "*",
                                          .see_close = "*",
                                          .escape = appendMarkdown};

} // namespace

bool writeMarkdown(ExportBytes& out, const ExportInput& in) {
    char* at = out.room(out.start(), 16);
    at = put(at, "# Index\n");
    GroupedLines lines(in, markdown_format, appendMarkdown);
    for (LayoutLine line; lines.next(line);) {
        // Has to precede the request for room, as it can lengthen the body by a byte. The 256
        // spare bytes there cover the group heading, the indent and the list mark.
        escapeMarkdownStart(line.body);
        at = out.room(at, line.body.size() + 256);
        if (lines.startsGroup()) {
            at = put(at, "\n## ");
            at = put(at, groupTitle(line.group));
            at = put(at, "\n\n");
        }
        // Two blanks per level match the width of "- ", which is what makes Markdown nest an item
        // under the one above.
        const auto indent = 2 * static_cast<std::size_t>(line.level);
        std::memset(at, ' ', indent);
        at = put(at + indent, "- ");
        at = put(at, line.body);
        at = put(at, '\n');
    }
    // Records the length; until then bytes() gives an empty view.
    out.finish(at);
    return true;
}

// ---- HTML ----

namespace {

// Eight bytes wide because the longest replacement, "&quot;", takes six, and the width must be a
// power of two, being the alignment of a piece as well.
const ByteMap<8>& htmlMap() {
    static const auto map = ByteMap<8>::of([](unsigned char byte) {
        switch (byte) {
        case '&': return std::string("&amp;");
        case '<': return std::string("&lt;");
        case '>': return std::string("&gt;");
        case '"': return std::string("&quot;");
        case '\'': return std::string("&#39;");
        default: return byteText(byte);
        }
    });
    return map;
}

void appendHtml(std::string& out, std::string_view text) {
    appendMapped(out, text, htmlMap());
}

constexpr ReferenceFormat html_format{.bold_open = "<strong>",
                                      .bold_close = "</strong>",
                                      .italic_open = "<em>",
                                      .italic_close = "</em>",
                                      .see_open = "<em>",
                                      .see_close = "</em>",
                                      .escape = appendHtml};

} // namespace

// An item's <li> is left open when it is written, since a deeper line may have to nest its list
// inside it. It is closed when a line of the same or a higher level follows, when a new group
// starts, or at the end.
bool writeHtml(ExportBytes& out, const ExportInput& in) {
    constexpr std::string_view head =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Index</title>\n"
        "<style>\nul.index, ul.index ul { list-style: none; padding-left: 1.5em; }\n"
        "</style>\n</head>\n<body>\n<h1>Index</h1>\n";
    constexpr std::string_view close = "</li>\n</ul>\n";
    char* at = out.room(out.start(), head.size());
    at = put(at, head);
    int open = -1; // the deepest list level open, -1 outside a group's list
    // Ends the last item of each list deeper than `level` along with the list, 12 bytes a level.
    // It asks for no room itself, so the 256 bytes requested before each use must cover it.
    auto close_to = [&](int level) {
        for (; open > level; --open) at = put(at, close);
    };
    GroupedLines lines(in, html_format, appendHtml);
    for (LayoutLine line; lines.next(line);) {
        at = out.room(at, line.body.size() + 256);
        if (lines.startsGroup()) {
            // Brings `open` back to -1, so the code below starts a fresh outer list under the new
            // heading.
            close_to(-1);
            const std::string_view title = groupTitle(line.group);
            at = put(at, "<h2 id=\"");
            at = put(at, line.group ? title : "symbols");
            at = put(at, "\">");
            at = put(at, title);
            at = put(at, "</h2>\n");
        }
        // Levels 0, 1, 0 run like this: the first opens the outer list, the second opens a list
        // inside the unclosed item, and the third closes that inner list with its item, then the
        // first item, before its own <li>.
        if (line.level > open) {
            // A deeper level opens its list inside the item above it.
            for (; open < line.level; ++open)
                at = put(at, open < 0 ? "<ul class=\"index\">\n" : "\n<ul>\n");
        } else {
            close_to(line.level);
            at = put(at, "</li>\n");
        }
        at = put(at, "<li>");
        at = put(at, line.body);
    }
    at = out.room(at, 256);
    close_to(-1);
    at = put(at, "</body>\n</html>\n");
    out.finish(at);
    return true;
}

// ---- RTF ----

namespace {

// A UTF-16 unit as RTF writes it: \uN takes a signed 16-bit number. The escaped '?' is
// the one character (\uc1) a reader without Unicode shows instead; some readers take a
// bare '?' for a delimiter.
char* putRtfUnit(char* at, unsigned unit) {
    // The unit 0xD83D is 55357, above the signed range, and is written as -10179. The sign is put
    // separately because putDecimal takes unsigned values.
    int n = static_cast<int>(unit);
    if (n > 32767) n -= 65536;
    at = put(at, "\\u");
    if (n < 0) {
        at = put(at, '-');
        n = -n;
    }
    at = putDecimal(at, static_cast<unsigned long>(n));
    return put(at, "\\'3f");
}

// The most one byte of UTF-8 text takes in RTF: a character of four bytes is two units of
// at most 13 bytes each.
constexpr std::size_t rtf_byte_room = 8;

// Needs rtf_byte_room bytes behind `at` for each byte of `text`, since nothing is checked while
// writing. The output is pure ASCII whatever the text holds.
char* putRtfText(char* at, std::string_view text) {
    for (size_t k = 0; k < text.size();) {
        const auto byte = static_cast<unsigned char>(text[k]);
        if (byte < 0x80) {
            if (byte == '\\' || byte == '{' || byte == '}') at = put(at, '\\');
            at = put(at, static_cast<char>(byte));
            ++k;
            continue;
        }
        char32_t c;
        // The returned length moves `k` on, so the loop ends only if it is at least 1.
        k += decodeUtf8(text.substr(k), c);
        if (c < 0x10000) {
            at = putRtfUnit(at, c);
        } else {
            // Beyond 16 bits a character becomes a surrogate pair: U+1F600 leaves 0xF600, whose
            // upper part 0x3D gives 0xD83D and whose lower ten bits 0x200 give 0xDE00.
            const char32_t v = c - 0x10000;
            at = putRtfUnit(at, 0xD800 + (v >> 10));
            at = putRtfUnit(at, 0xDC00 + (v & 0x3FF));
        }
    }
    return at;
}

// The paragraph styles: the names word processors give the levels of an index.
constexpr std::string_view rtf_head = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                                      "{\\fonttbl{\\f0\\froman Times New Roman;}}\n"
                                      "{\\stylesheet{\\s0\\f0\\fs24 Normal;}\n"
                                      "{\\s1\\li200\\fi-200\\f0\\fs24\\sbasedon0 Index 1;}\n"
                                      "{\\s2\\li400\\fi-200\\f0\\fs24\\sbasedon0 Index 2;}\n"
                                      "{\\s3\\li600\\fi-200\\f0\\fs24\\sbasedon0 Index 3;}\n"
                                      "{\\s5\\li800\\fi-200\\f0\\fs24\\sbasedon0 Index 4;}\n"
                                      "{\\s4\\sb240\\sa120\\keepn\\b\\f0\\fs24\\sbasedon0 "
                                      "Index Heading;}}\n";

// Indexed by the line's level. The indents repeat those of the stylesheet in rtf_head and must be
// changed together with them. The fourth level uses \s5 because \s4 is the heading style.
constexpr std::string_view rtf_level_format[max_levels] = {
    "\\pard\\plain\\s1\\li200\\fi-200\\f0\\fs24 ",
    "\\pard\\plain\\s2\\li400\\fi-200\\f0\\fs24 ",
    "\\pard\\plain\\s3\\li600\\fi-200\\f0\\fs24 ",
    "\\pard\\plain\\s5\\li800\\fi-200\\f0\\fs24 ",
};

void appendRtf(std::string& out, std::string_view text) {
    const std::size_t size = out.size();
    out.resize(size + rtf_byte_room * text.size());
    char* const start = out.data();
    out.resize(static_cast<std::size_t>(putRtfText(start + size, text) - start));
}

// The dash is spelled out as character 8211, the en dash, in the form putRtfUnit produces.
constexpr ReferenceFormat rtf_format{.dash = "\\u8211\\'3f",
                                     .bold_open = "{\\b ",
                                     .bold_close = "}",
                                     .italic_open = "{\\i ",
                                     .italic_close = "}",
                                     .see_open = "{\\i ",
                                     .see_close = "}",
                                     .escape = appendRtf};

} // namespace

bool writeRtf(ExportBytes& out, const ExportInput& in) {
    char* at = out.room(out.start(), rtf_head.size());
    at = put(at, rtf_head);
    GroupedLines lines(in, rtf_format, appendRtf);
    for (LayoutLine line; lines.next(line);) {
        at = out.room(at, line.body.size() + 256);
        if (lines.startsGroup()) {
            at = put(at, "\\pard\\plain\\s4\\sb240\\sa120\\keepn\\b\\f0\\fs24 ");
            at = put(at, groupTitle(line.group));
            at = put(at, "\\par\n");
        }
        at = put(at, rtf_level_format[line.level]);
        at = put(at, line.body);
        at = put(at, "\\par\n");
    }
    // Asked for separately, as an index without lines never reaches the request in the loop. The
    // brace closes the group that rtf_head opens.
    at = out.room(at, 2);
    at = put(at, "}\n");
    out.finish(at);
    return true;
}

} // namespace kestralo
