// The exports for LaTeX: the theindex environment as makeindex writes it, and the
// \indexentry lines that makeindex turns into that same environment.
#include "cp437.h"
#include "indexlines.h"
#include "references.h"
#include "writers.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace kestralo {

namespace {

// LaTeX's special characters as commands. Braces and the double quote are written as
// commands too, so that a text never unbalances makeindex's braces or meets its quote;
// with `quote`, makeindex's own characters get its quote character.
void appendLatexText(std::string& out, std::string_view bytes, bool quote = false) {
    for (unsigned char byte : bytes) {
        switch (byte) {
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
        case '!':
        case '@':
            if (quote) out += '"';
            out += static_cast<char>(byte);
            break;
        default: appendGlyph(out, byte);
        }
    }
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

// Pages of one style that follow one another, and whether makeindex writes them as a
// range: a run of three or more pages, or one that holds a range.
struct PageRun {
    page_style style;
    int first, last;
    bool as_range;
};

// The page references of a line as makeindex joins them: each style in order, repeated
// and overlapping pages once.
std::vector<PageRun> pageRuns(const std::vector<Reference>& refs) {
    std::vector<PageRun> spans;
    for (const Reference& r : refs)
        if (r.kind == ref_kind::page) spans.push_back({r.style, r.first, r.last, r.range});
    std::sort(spans.begin(), spans.end(), [](const PageRun& a, const PageRun& b) {
        if (a.style != b.style) return a.style < b.style;
        return a.first < b.first;
    });
    std::vector<PageRun> runs;
    for (size_t i = 0; i < spans.size();) {
        PageRun run = spans[i++];
        while (i < spans.size() && spans[i].style == run.style && spans[i].first <= run.last + 1) {
            run.last = std::max(run.last, spans[i].last);
            run.as_range = run.as_range || spans[i].as_range;
            ++i;
        }
        const long length = static_cast<long>(run.last) - run.first + 1;
        run.as_range = length >= 3 || (run.as_range && length > 1);
        runs.push_back(run);
    }
    return runs;
}

// The locators of one line as makeindex writes them, each handed to `emit`: the page
// runs, then the see references. What makeindex cannot take is kept as written, last.
template <typename Emit>
void forEachLatexLocator(const std::vector<Reference>& refs, std::string& locator, Emit emit) {
    for (const PageRun& run : pageRuns(refs)) {
        if (run.as_range) {
            locator = pageText(run.style, run.first) + "--" + pageText(run.style, run.last);
            emit(locator);
        } else {
            for (int page = run.first; page <= run.last; ++page) {
                locator = pageText(run.style, page);
                emit(locator);
            }
        }
    }
    int see_page = seePageBase(refs);
    for (const Reference& r : refs) {
        if (r.kind != ref_kind::see && r.kind != ref_kind::see_also) continue;
        locator = r.kind == ref_kind::see ? "\\see{" : "\\seealso{";
        appendLatexText(locator, r.target);
        locator += "}{" + std::to_string(see_page++) + "}";
        emit(locator);
    }
    for (const Reference& r : refs) {
        if (r.kind != ref_kind::other) continue;
        locator.clear();
        appendLatexText(locator, r.text);
        emit(locator);
    }
}

constexpr const char* item_command[max_levels] = {"  \\item ", "    \\subitem ",
                                                  "      \\subsubitem "};
constexpr size_t line_max = 72;      // makeindex breaks longer lines
constexpr size_t indent_length = 16; // the two tabs of a continued line, as it counts them

} // namespace

bool writeLatex(std::string& out, const ExportInput& in) {
    const IndexLines index = indexLines(in.entries);
    const std::vector<IndexLine>& lines = index.lines;
    std::vector<Reference> refs;
    std::string locator;
    out += "\\begin{theindex}\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        const IndexLine& line = lines[i];
        if (i > 0 && line.level == 0 && line.group != lines[i - 1].group)
            out += "\n\n  \\indexspace\n";
        out += '\n';
        const size_t start = out.size();
        out += item_command[line.level];
        appendLatexText(out, line.text);
        size_t length = out.size() - start;
        parseReferences(line.references, refs);
        forEachLatexLocator(refs, locator, [&](const std::string& text) {
            out += ", ";
            length += 2;
            if (length + text.size() > line_max) {
                out += "\n\t\t";
                length = indent_length;
            }
            out += text;
            length += text.size();
        });
    }
    out += "\n\n\\end{theindex}\n";
    return true;
}

namespace {

// The sort key of a line: its letter group, then its place in the list, so that
// makeindex keeps the list's order and its letter groups.
void appendSortKey(std::string& out, char group, size_t place) {
    // Written by hand: a formatted print per line costs more than the rest of the line.
    char digits[24];
    char* start = std::end(digits);
    do {
        *--start = static_cast<char>('0' + place % 10);
        place /= 10;
    } while (place);
    out += group ? static_cast<char>(group - 'A' + 'a') : '.';
    const auto width = static_cast<size_t>(std::end(digits) - start);
    if (width < 8) out.append(8 - width, '0');
    out.append(start, std::end(digits));
    out += '@';
}

std::string itemText(const IndexLine& line) {
    std::string item;
    for (int level = 0; level <= line.level; ++level) {
        if (level) item += '^';
        item += line.path[level];
    }
    return cp437ToUtf8(item);
}

} // namespace

bool writeMakeindex(std::string& out, const ExportInput& in) {
    const IndexLines index = indexLines(in.entries);
    const std::vector<IndexLine>& lines = index.lines;
    bool whole = true;
    std::string keys[max_levels]; // the key of each level down to the current line
    std::string key;
    std::vector<Reference> refs;
    for (size_t i = 0; i < lines.size(); ++i) {
        const IndexLine& line = lines[i];
        std::string& own = keys[line.level];
        own.clear();
        if (line.level) {
            own = keys[line.level - 1];
            own += '!';
        }
        appendSortKey(own, line.group, i);
        appendLatexText(own, line.text, true);
        if (line.made) continue;
        auto entry = [&](std::string_view encap, std::string_view page) {
            out += "\\indexentry{";
            out += own;
            out += encap;
            out += "}{";
            out += page;
            out += "}\n";
        };
        parseReferences(line.references, refs);
        int see_page = seePageBase(refs);
        // The pages joined first, so that makeindex meets no overlapping ranges.
        for (const PageRun& run : pageRuns(refs)) {
            if (run.as_range) {
                entry("|(", pageText(run.style, run.first));
                entry("|)", pageText(run.style, run.last));
            } else {
                for (int page = run.first; page <= run.last; ++page)
                    entry("", pageText(run.style, page));
            }
        }
        for (const Reference& r : refs) {
            switch (r.kind) {
            case ref_kind::page: break;
            case ref_kind::see:
            case ref_kind::see_also:
                key = r.kind == ref_kind::see ? "|see{" : "|seealso{";
                appendLatexText(key, r.target, true);
                key += '}';
                entry(key, std::to_string(see_page++));
                break;
            case ref_kind::other:
                std::fprintf(in.err,
                             "%s: \"%s\": reference \"%s\" left out: makeindex takes page "
                             "numbers, roman numerals, ranges and see references\n",
                             in.name, itemText(line).c_str(), cp437ToUtf8(r.text).c_str());
                whole = false;
                break;
            }
        }
    }
    return whole;
}

} // namespace kestralo
