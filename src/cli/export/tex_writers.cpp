// The exports for LaTeX: the theindex environment as makeindex writes it, and the
// \indexentry lines that makeindex turns into that same environment.
#include "indexlines.h"
#include "reference_lines.h"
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

// How makeindex takes a reference: a page (a range as the pages that open and close it),
// its style as the command that wraps it, a see reference filed on a page of its own.
struct Locator {
    enum Kind : unsigned char { page, range, see, see_also } kind = page;
    std::string_view encap;  // "textbf", "textit" or none
    std::string first, last; // the pages; for a see, the page it is filed on
    std::string target;      // of a see, its targets joined with "; ", LaTeX's own text
};

// The references of a line as makeindex gets them, kept from line to line for their room:
// in the order the writing gives them, ranges whole; what makeindex cannot take (notes,
// "f." and "ff.", what is no reference) in `left_out` as typed.
struct LineReferences {
    std::vector<Locator> locators;
    std::vector<std::string> left_out;
};

std::string pageText(Numbering numbering, int value) {
    std::string text;
    appendPage(text, {numbering, value});
    return text;
}

std::string_view encapOf(Emphasis emphasis) {
    switch (emphasis) {
    case Emphasis::bold: return "textbf";
    case Emphasis::italic: return "textit";
    default: return {};
    }
}

void readReferences(std::string_view field, const WritingSettings& settings, bool quote,
                    LineReferences& line) {
    line.locators.clear();
    line.left_out.clear();
    if (field.empty()) return;
    const ReferenceList list =
        orderReferences(readPagesText(field), settings.join_runs, targetBefore);
    int last_page = 0;
    for (const PageReference& ref : list.pages) {
        const bool page = ref.form == ReferenceForm::page;
        if (!page && ref.form != ReferenceForm::range) {
            std::string text;
            appendPageReference(text, ref, RangeStyle::whole, pages_text_format);
            line.left_out.push_back(std::move(text));
            continue;
        }
        if (ref.numbering == Numbering::arabic) last_page = std::max(last_page, ref.last);
        line.locators.push_back({page ? Locator::page : Locator::range,
                                 encapOf(ref.emphasis),
                                 pageText(ref.numbering, ref.first),
                                 pageText(ref.numbering, ref.last),
                                 {}});
    }
    for (const Refusal& refusal : list.refusals)
        if (!refusal.text.empty()) line.left_out.push_back(refusal.text);
    // Filed past every page of the line, so that makeindex lists it last and never joins it
    // into a range.
    int see_page = last_page + 1;
    for (const CrossReference& cross : list.cross_references) {
        Locator see{cross.kind == CrossKind::see ? Locator::see : Locator::see_also,
                    {},
                    std::to_string(see_page),
                    {},
                    {}};
        ++see_page;
        for (std::size_t i = 0; i < cross.targets.size(); ++i) {
            if (i) see.target += "; ";
            std::string target;
            appendTarget(target, cross.targets[i].text, plain_format);
            for (unsigned char byte : target) see.target += latexText(byte, quote);
        }
        line.locators.push_back(std::move(see));
    }
}

// The locators of one line as makeindex writes them, each handed to `emit` as its text.
template <typename Emit> void forEachLatexLocator(const LineReferences& line, Emit emit) {
    std::string text;
    for (const Locator& locator : line.locators) {
        text.clear();
        if (!locator.encap.empty()) {
            text += '\\';
            text += locator.encap;
            text += '{';
        }
        switch (locator.kind) {
        case Locator::page: text += locator.first; break;
        case Locator::range:
            text += locator.first;
            text += "--";
            text += locator.last;
            break;
        case Locator::see:
        case Locator::see_also:
            text += locator.kind == Locator::see ? "\\see{" : "\\seealso{";
            text += locator.target;
            text += "}{";
            text += locator.first;
            text += '}';
            break;
        }
        if (!locator.encap.empty()) text += '}';
        emit(text);
    }
}

// LaTeX's theindex knows three levels; a fourth stands as a sub-sub-item further in.
constexpr std::string_view item_command[max_levels] = {
    "  \\item ", "    \\subitem ", "      \\subsubitem ", "        \\subsubitem "};
constexpr size_t line_max = 72;      // makeindex breaks a line before it reaches this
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
        readReferences(line.references, in.references.writing, false, scratch);
        forEachLatexLocator(scratch, [&](std::string_view text) {
            at = out.room(at, 2 + line_break.size() + text.size());
            at = put(at, ", ");
            length += 2;
            // A locator that would make the line too long goes behind a line break.
            if (length + text.size() >= line_max) {
                at = put(at, line_break);
                length = indent_length;
            }
            at = put(at, text);
            length += text.size();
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
    bool whole = true;
    MakeindexKeys keys;
    LineReferences scratch;
    char* at = out.start();
    std::string encap;
    // One \indexentry line: the key, the encapsulator behind `bar` ("|", "|(" or "|)"),
    // and the page.
    auto entry = [&](std::string_view key, std::string_view bar, std::string_view command,
                     std::string_view page) {
        at = out.room(at, 16 + key.size() + bar.size() + command.size() + page.size());
        at = put(at, "\\indexentry{");
        at = put(at, key);
        if (bar != "|" || !command.empty()) at = put(at, bar);
        at = put(at, command);
        at = put(at, "}{");
        at = put(at, page);
        at = put(at, "}\n");
    };
    IndexLineWalk walk(in.entries);
    PlaceDigits place;
    for (IndexLine line; walk.next(line); place.next()) {
        const std::string_view key = keys.set(line.level, line.group, place.text(), line);
        if (line.made) continue;
        readReferences(line.references, in.references.writing, true, scratch);
        for (const Locator& locator : scratch.locators) {
            switch (locator.kind) {
            case Locator::page: entry(key, "|", locator.encap, locator.first); break;
            case Locator::range:
                entry(key, "|(", locator.encap, locator.first);
                entry(key, "|)", locator.encap, locator.last);
                break;
            case Locator::see:
            case Locator::see_also:
                encap.assign(locator.kind == Locator::see ? "see{" : "seealso{");
                encap += locator.target;
                encap += '}';
                entry(key, "|", encap, locator.first);
                break;
            }
        }
        for (const std::string& text : scratch.left_out) {
            std::fprintf(in.err,
                         "%s: \"%s\": reference \"%s\" left out: makeindex takes page "
                         "numbers, roman numerals, ranges and see references\n",
                         in.name, itemText(line).c_str(), text.c_str());
            whole = false;
        }
    }
    out.finish(at);
    return whole;
}

} // namespace kestralo
