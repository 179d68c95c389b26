// The exports for LaTeX: the theindex environment as makeindex writes it, and the
// \indexentry lines that makeindex turns into that same environment.
#include "indexlines.h"
#include "references.h"
#include "writers.h"

#include <algorithm>
#include <array>
#include <string>

namespace kestralo {

namespace {

// LaTeX's special characters as commands. Braces and the double quote are written as
// commands too, so that a text never unbalances makeindex's braces or meets its quote;
// with `quote`, makeindex's own characters get its quote character.
std::string latexText(unsigned char byte, bool quote) {
    switch (byte) {
    case '\\': return "\\textbackslash{}";
    case '{': return "\\textbraceleft{}";
    case '}': return "\\textbraceright{}";
    case '~': return "\\textasciitilde{}";
    case '^': return "\\textasciicircum{}";
    case '"': return "\\textquotedbl{}";
    case '<': return "\\textless{}";
    case '>': return "\\textgreater{}";
    case '|': return "\\textbar{}";
    case '#': return "\\#";
    case '$': return "\\$";
    case '%': return "\\%";
    case '&': return "\\&";
    case '_': return "\\_";
    case '!':
    case '@': return quote ? std::string{'"', static_cast<char>(byte)} : std::string(1, byte);
    default: return byteText(byte);
    }
}

using LatexMap = ByteMap<32>;

const LatexMap& latexMap(bool quote = false) {
    static const auto plain =
        LatexMap::of([](unsigned char byte) { return latexText(byte, false); });
    static const auto quoted =
        LatexMap::of([](unsigned char byte) { return latexText(byte, true); });
    return quote ? quoted : plain;
}

// A page number as it is written, and the room it takes.
std::size_t pageRoom(PageStyle style, int value) {
    return style == PageStyle::arabic ? 20 : romanNumeralRoom(value);
}
char* putPage(char* at, PageStyle style, int value) {
    if (style == PageStyle::arabic) return putDecimal(at, static_cast<unsigned long>(value));
    return putRomanNumeral(at, value, style == PageStyle::roman_upper);
}

// Pages of one style that follow one another, and whether makeindex writes them as a
// range: a run of three or more pages, or one that holds a range.
struct PageRun {
    PageStyle style;
    int first, last;
    bool as_range;
};

bool startsBefore(const PageRun& a, const PageRun& b) {
    if (a.style != b.style) return a.style < b.style;
    return a.first < b.first;
}

// The references of a line as the writers take them, kept from line to line for their
// room.
struct LineReferences {
    // The page references as makeindex joins them: each style in order, repeated and
    // overlapping pages once.
    std::vector<PageRun> runs;
    std::vector<Reference> others; // the rest, in their order
    // The page the first see reference is filed under: past every page of the line, so
    // that makeindex lists it last and never joins it into a range.
    int see_page;
};

void readReferences(std::string_view field, LineReferences& line) {
    line.runs.clear();
    line.others.clear();
    int last_page = 0;
    forEachReference(field, [&](const Reference& r) {
        if (r.kind != ReferenceKind::page) {
            line.others.push_back(r);
            return;
        }
        if (r.style == PageStyle::arabic) last_page = std::max(last_page, r.last);
        // Put in order as it comes: a line has a few references, most of them in order
        // already. Runs that start alike join whatever their order.
        const PageRun run{r.style, r.first, r.last, r.range};
        std::vector<PageRun>& runs = line.runs;
        runs.push_back(run);
        size_t j = runs.size() - 1;
        for (; j > 0 && startsBefore(run, runs[j - 1]); --j) runs[j] = runs[j - 1];
        runs[j] = run;
    });
    line.see_page = last_page + 1;
    // Joined in place: a run is read before the place it is written to.
    std::vector<PageRun>& runs = line.runs;
    size_t kept = 0;
    for (size_t i = 0; i < runs.size();) {
        PageRun run = runs[i++];
        while (i < runs.size() && runs[i].style == run.style && runs[i].first <= run.last + 1) {
            run.last = std::max(run.last, runs[i].last);
            run.as_range = run.as_range || runs[i].as_range;
            ++i;
        }
        const long length = static_cast<long>(run.last) - run.first + 1;
        run.as_range = length >= 3 || (run.as_range && length > 1);
        runs[kept++] = run;
    }
    runs.resize(kept);
}

// The locators of one line as makeindex writes them, each handed to `emit` as the room
// it needs and a function that writes it at a cursor: the page runs, then the see
// references. What makeindex cannot take is kept as written, last.
template <typename Emit> void forEachLatexLocator(const LineReferences& line, Emit emit) {
    const std::vector<Reference>& refs = line.others;
    for (const PageRun& run : line.runs) {
        if (run.as_range) {
            emit(pageRoom(run.style, run.first) + 2 + pageRoom(run.style, run.last), [&](char* at) {
                at = putPage(at, run.style, run.first);
                at = put(at, "--");
                return putPage(at, run.style, run.last);
            });
        } else {
            for (int page = run.first; page <= run.last; ++page)
                emit(pageRoom(run.style, page),
                     [&](char* at) { return putPage(at, run.style, page); });
        }
    }
    int see_page = line.see_page;
    for (const Reference& r : refs) {
        if (r.kind != ReferenceKind::see && r.kind != ReferenceKind::see_also) continue;
        emit(16 + LatexMap::room(r.target.size()) + 20, [&](char* at) {
            at = put(at, r.kind == ReferenceKind::see ? "\\see{" : "\\seealso{");
            at = latexMap().put(at, r.target);
            at = put(at, "}{");
            at = putDecimal(at, static_cast<unsigned long>(see_page++));
            return put(at, '}');
        });
    }
    for (const Reference& r : refs) {
        if (r.kind != ReferenceKind::other) continue;
        emit(LatexMap::room(r.text.size()), [&](char* at) { return latexMap().put(at, r.text); });
    }
}

// LaTeX's theindex knows three levels; a fourth stands as a sub-sub-item further in.
constexpr std::string_view item_command[max_levels] = {
    "  \\item ", "    \\subitem ", "      \\subsubitem ", "        \\subsubitem "};
constexpr size_t line_max = 72;      // makeindex breaks longer lines
constexpr size_t indent_length = 16; // the two tabs of a continued line, as it counts them
constexpr std::string_view line_break = "\n\t\t";

} // namespace

bool writeLatex(ExportBytes& out, const ExportInput& in) {
    const LatexMap& map = latexMap();
    LineReferences scratch;
    char* at = out.room(out.start(), 32);
    at = put(at, "\\begin{theindex}\n");
    IndexLineWalk walk(in.entries);
    bool first = true;
    char group = 0;
    for (IndexLine line; walk.next(line);) {
        at = out.room(at, 64 + LatexMap::room(line.text.size()));
        if (!first && line.level == 0 && line.group != group) at = put(at, "\n\n  \\indexspace\n");
        first = false;
        group = line.group;
        at = put(at, '\n');
        const char* start = at;
        at = put(at, item_command[line.level]);
        at = map.put(at, line.text);
        size_t length = static_cast<size_t>(at - start);
        readReferences(line.references, scratch);
        forEachLatexLocator(scratch, [&](size_t room, auto write) {
            at = out.room(at, 2 + line_break.size() + room);
            at = put(at, ", ");
            length += 2;
            // Written first, to know its length; moved behind a line break when the line
            // would grow too long.
            char* text = at;
            at = write(text);
            const auto size = static_cast<size_t>(at - text);
            if (length + size > line_max) {
                std::memmove(text + line_break.size(), text, size);
                put(text, line_break);
                at += line_break.size();
                length = indent_length;
            }
            length += size;
        });
    }
    at = out.room(at, 32);
    at = put(at, "\n\n\\end{theindex}\n");
    out.finish(at);
    return true;
}

namespace {

// The place of a line in the list, in decimal, zero-padded to eight digits: counted up
// in place from line to line.
class PlaceDigits {
  public:
    PlaceDigits() { std::memset(digits_.data(), '0', digits_.size()); }
    std::string_view text() const { return {digits_.data() + digits_.size() - length_, length_}; }
    void next() {
        for (size_t i = digits_.size(); i-- > digits_.size() - length_;) {
            if (digits_[i] != '9') {
                ++digits_[i];
                return;
            }
            digits_[i] = '0';
        }
        digits_[digits_.size() - ++length_] = '1';
    }

  private:
    std::array<char, 20> digits_;
    size_t length_ = 8;
};

// The sort key of a line: its letter group, then its place in the list, so that
// makeindex keeps the list's order and its letter groups.
char* putSortKey(char* at, char group, std::string_view place) {
    at = put(at, group ? static_cast<char>(group - 'A' + 'a') : '.');
    at = put(at, place);
    return put(at, '@');
}

// The keys of the levels down to the current line, each the one above it, '!' and its
// own: one run of bytes, the key of a level ending where the level below starts. A level
// with a sort form is keyed by it; one without, by its place in the list.
class MakeindexKeys {
  public:
    // The key of a line at `level`, after the line above it gave the key of level - 1.
    std::string_view set(int level, char group, std::string_view place, const IndexLine& line) {
        // A level's own part: '!', the sort key and its texts, each byte at its longest.
        const size_t room = 1 + 1 + 20 + 1 + LatexMap::room(line.sort.size() + line.text.size());
        const size_t start = level ? ends_[level - 1] : 0;
        bytes_.resize(start + room);
        char* const begin = bytes_.data();
        char* at = begin + start;
        if (level) at = put(at, '!');
        if (line.sort.empty()) {
            at = putSortKey(at, group, place);
        } else {
            at = map_.put(at, line.sort);
            at = put(at, '@');
        }
        at = map_.put(at, line.text);
        ends_[level] = static_cast<size_t>(at - begin);
        return {begin, ends_[level]};
    }

  private:
    std::string bytes_;
    std::array<size_t, max_levels> ends_{};
    const LatexMap& map_ = latexMap(true);
};

std::string itemText(const IndexLine& line) {
    std::string item;
    for (int level = 0; level <= line.level; ++level) {
        if (level) item += '^';
        item += line.path[level];
    }
    return item;
}

} // namespace

bool writeMakeindex(ExportBytes& out, const ExportInput& in) {
    const LatexMap& map = latexMap(true);
    bool whole = true;
    MakeindexKeys keys;
    LineReferences scratch;
    char* at = out.start();
    // One \indexentry line: the key, `encap_room` bytes that `encap` writes, and a page.
    auto entry = [&](std::string_view key, size_t encap_room, auto encap, size_t page_room,
                     auto page) {
        at = out.room(at, 16 + key.size() + encap_room + page_room);
        at = put(at, "\\indexentry{");
        at = put(at, key);
        at = encap(at);
        at = put(at, "}{");
        at = page(at);
        at = put(at, "}\n");
    };
    auto encap_text = [](std::string_view text) {
        return [text](char* to) { return put(to, text); };
    };
    IndexLineWalk walk(in.entries);
    PlaceDigits place;
    for (IndexLine line; walk.next(line); place.next()) {
        const std::string_view key = keys.set(line.level, line.group, place.text(), line);
        if (line.made) continue;
        readReferences(line.references, scratch);
        auto page_text = [](PageStyle style, int value) {
            return [style, value](char* to) { return putPage(to, style, value); };
        };
        // The pages joined first, so that makeindex meets no overlapping ranges.
        for (const PageRun& run : scratch.runs) {
            if (run.as_range) {
                entry(key, 2, encap_text("|("), pageRoom(run.style, run.first),
                      page_text(run.style, run.first));
                entry(key, 2, encap_text("|)"), pageRoom(run.style, run.last),
                      page_text(run.style, run.last));
            } else {
                for (int page = run.first; page <= run.last; ++page)
                    entry(key, 0, encap_text(""), pageRoom(run.style, page),
                          page_text(run.style, page));
            }
        }
        int see_page = scratch.see_page;
        for (const Reference& r : scratch.others) {
            switch (r.kind) {
            case ReferenceKind::page: break;
            case ReferenceKind::see:
            case ReferenceKind::see_also:
                entry(
                    key, 16 + LatexMap::room(r.target.size()),
                    [&](char* to) {
                        to = put(to, r.kind == ReferenceKind::see ? "|see{" : "|seealso{");
                        to = map.put(to, r.target);
                        return put(to, '}');
                    },
                    20, page_text(PageStyle::arabic, see_page++));
                break;
            case ReferenceKind::other:
                std::fprintf(in.err,
                             "%s: \"%s\": reference \"%s\" left out: makeindex takes page "
                             "numbers, roman numerals, ranges and see references\n",
                             in.name, itemText(line).c_str(), std::string(r.text).c_str());
                whole = false;
                break;
            }
        }
    }
    out.finish(at);
    return whole;
}

} // namespace kestralo
