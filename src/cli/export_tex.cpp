// The exports for LaTeX: the theindex environment as makeindex writes it, and the
// \indexentry lines that makeindex turns into that same environment.
#include "cp437.h"
#include "indexlines.h"
#include "references.h"
#include "writers.h"

#include <algorithm>
#include <cstring>

namespace kestralo {

namespace {

// LaTeX's special characters as commands. Braces and the double quote are written as
// commands too, so that a text never unbalances makeindex's braces or meets its quote.
void appendLatexText(std::string& out, const std::string& bytes) {
    for (char c : cp437ToUtf8(bytes)) {
        switch (c) {
        case '\\': out += "\\textbackslash{}"; break;
        case '{': out += "\\textbraceleft{}"; break;
        case '}': out += "\\textbraceright{}"; break;
        case '~': out += "\\textasciitilde{}"; break;
        case '^': out += "\\textasciicircum{}"; break;
        case '"': out += "\\textquotedbl{}"; break;
        case '<': out += "\\textless{}"; break;
        case '>': out += "\\textgreater{}"; break;
        case '|': out += "\\textbar{}"; break;
        case '#': out += "\\#"; break;
        case '$': out += "\\$"; break;
        case '%': out += "\\%"; break;
        case '&': out += "\\&"; break;
        case '_': out += "\\_"; break;
        default: out += c;
        }
    }
}

std::string latexText(const std::string& bytes) {
    std::string out;
    appendLatexText(out, bytes);
    return out;
}

std::string romanNumeral(int value, bool upper) {
    static constexpr struct {
        const char* numeral;
        int value;
    } steps[] = {{"m", 1000}, {"cm", 900}, {"d", 500}, {"cd", 400}, {"c", 100},
                 {"xc", 90},  {"l", 50},   {"xl", 40}, {"x", 10},   {"ix", 9},
                 {"v", 5},    {"iv", 4},   {"i", 1}};
    std::string out;
    for (const auto& step : steps)
        for (; value >= step.value; value -= step.value) out += step.numeral;
    if (upper)
        for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string pageText(page_style style, int value) {
    if (style == page_style::arabic) return std::to_string(value);
    return romanNumeral(value, style == page_style::roman_upper);
}

// The page a see reference is filed under: past every page of its line, so that
// makeindex lists it last and never joins it into a range.
int seePageBase(const std::vector<Reference>& refs) {
    int last = 0;
    for (const Reference& r : refs)
        if (r.kind == ref_kind::page && r.style == page_style::arabic)
            last = std::max(last, r.last);
    return last + 1;
}

// The locators of one line as makeindex writes them: pages of each style in order, a
// run of three or more pages (or one holding a range) as "first--last", repeated pages
// once, then the see references.
std::vector<std::string> latexLocators(const std::string& references) {
    const std::vector<Reference> refs = parseReferences(references);
    std::vector<std::string> out;
    struct Span {
        page_style style;
        int first, last;
        bool range;
    };
    std::vector<Span> spans;
    for (const Reference& r : refs)
        if (r.kind == ref_kind::page)
            spans.push_back({r.style, r.first, r.last, r.range && r.last > r.first});
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        if (a.style != b.style) return a.style < b.style;
        return a.first < b.first;
    });
    for (size_t i = 0; i < spans.size();) {
        Span run = spans[i++];
        while (i < spans.size() && spans[i].style == run.style && spans[i].first <= run.last + 1) {
            run.last = std::max(run.last, spans[i].last);
            run.range = run.range || spans[i].range;
            ++i;
        }
        const long length = static_cast<long>(run.last) - run.first + 1;
        if (length >= 3 || (run.range && length > 1)) {
            out.push_back(pageText(run.style, run.first) + "--" + pageText(run.style, run.last));
        } else {
            for (int page = run.first; page <= run.last; ++page)
                out.push_back(pageText(run.style, page));
        }
    }
    int see_page = seePageBase(refs);
    for (const Reference& r : refs) {
        if (r.kind != ref_kind::see && r.kind != ref_kind::see_also) continue;
        out.push_back((r.kind == ref_kind::see ? "\\see{" : "\\seealso{") + latexText(r.target) +
                      "}{" + std::to_string(see_page++) + "}");
    }
    // What makeindex cannot take is kept as written, after the rest.
    for (const Reference& r : refs)
        if (r.kind == ref_kind::other) out.push_back(latexText(r.text));
    return out;
}

constexpr const char* item_command[max_levels] = {"  \\item ", "    \\subitem ",
                                                  "      \\subsubitem "};
constexpr size_t line_max = 72;      // makeindex breaks longer lines
constexpr size_t indent_length = 16; // the two tabs of a continued line, as it counts them

} // namespace

bool writeLatex(std::string& out, const ExportInput& in) {
    const std::vector<IndexLine> lines = indexLines(in.entries);
    out += "\\begin{theindex}\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        const IndexLine& line = lines[i];
        if (i > 0 && line.level == 0 && line.group != lines[i - 1].group)
            out += "\n\n  \\indexspace\n";
        std::string text = item_command[line.level] + latexText(line.text);
        size_t length = text.size();
        out += '\n';
        out += text;
        const char* delimiter = ", ";
        for (const std::string& locator : latexLocators(line.references)) {
            out += delimiter;
            length += 2;
            if (length + locator.size() > line_max) {
                out += "\n\t\t";
                length = indent_length;
            }
            out += locator;
            length += locator.size();
        }
    }
    out += "\n\n\\end{theindex}\n";
    return true;
}

namespace {

// makeindex's own characters in a text are quoted with its quote character.
std::string makeindexText(const std::string& bytes) {
    std::string out;
    for (char c : latexText(bytes)) {
        if (c == '!' || c == '@' || c == '|' || c == '"') out += '"';
        out += c;
    }
    return out;
}

// The sort key of a line: its letter group, then its place in the list, so that
// makeindex keeps the list's order and its letter groups.
std::string sortKey(char group, size_t place) {
    char key[24];
    std::snprintf(key, sizeof key, "%c%08zu", group ? group - 'A' + 'a' : '.', place);
    return key;
}

} // namespace

bool writeMakeindex(std::string& out, const ExportInput& in) {
    const std::vector<IndexLine> lines = indexLines(in.entries);
    bool whole = true;
    std::string keys[max_levels];
    for (size_t i = 0; i < lines.size(); ++i) {
        const IndexLine& line = lines[i];
        keys[line.level] = sortKey(line.group, i) + "@" + makeindexText(line.text);
        if (line.made) continue;
        std::string key;
        for (int level = 0; level <= line.level; ++level) {
            if (level) key += '!';
            key += keys[level];
        }
        auto entry = [&](const std::string& encap, const std::string& page) {
            out += "\\indexentry{" + key + encap + "}{" + page + "}\n";
        };
        const std::vector<Reference> refs = parseReferences(line.references);
        int see_page = seePageBase(refs);
        for (const Reference& r : refs) {
            switch (r.kind) {
            case ref_kind::page:
                if (r.range) {
                    entry("|(", pageText(r.style, r.first));
                    entry("|)", pageText(r.style, r.last));
                } else {
                    entry("", pageText(r.style, r.first));
                }
                break;
            case ref_kind::see:
            case ref_kind::see_also:
                entry(std::string(r.kind == ref_kind::see ? "|see{" : "|seealso{") +
                          makeindexText(r.target) + "}",
                      std::to_string(see_page++));
                break;
            case ref_kind::other:
                std::fprintf(in.err,
                             "%s: \"%s\": reference \"%s\" left out: makeindex takes "
                             "page numbers, roman numerals, ranges and see references\n",
                             in.name, cp437ToUtf8(line.path[0]).c_str(),
                             cp437ToUtf8(r.text).c_str());
                whole = false;
                break;
            }
        }
    }
    return whole;
}

} // namespace kestralo
