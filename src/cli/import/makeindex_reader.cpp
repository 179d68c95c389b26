// makeindex input: \indexentry{key}{page} lines. A key has levels split at '!', each
// with an optional sort text before '@', and an optional '|' with the page's encap;
// '"' quotes the character after it.
#include "bytewords.h"
#include "collation.h"
#include "item_text.h"
#include "page_references.h"
#include "readers.h"
#include "utf8text.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace kestralo {

namespace {

// The LaTeX commands a text may hold for characters of its own (as the latex export
// writes them), turned back into the characters.
constexpr struct {
    std::string_view command;
    char c;
} latex_characters[] = {
    {"\\textbackslash{}", '\\'},
    {"\\textbraceleft{}", '{'},
    {"\\textbraceright{}", '}'},
    {"\\textasciitilde{}", '~'},
    {"\\textasciicircum{}", '^'},
    {"\\textquotedbl{}", '"'},
    {"\\textless{}", '<'},
    {"\\textgreater{}", '>'},
    {"\\textbar{}", '|'},
    {"\\#", '#'},
    {"\\$", '$'},
    {"\\%", '%'},
    {"\\&", '&'},
    {"\\_", '_'},
    {"\\{", '{'},
    {"\\}", '}'},
};

// Appends `text` to `out` with the commands turned into their characters.
void appendFromLatex(std::string_view text, std::string& out) {
    while (!text.empty()) {
        const size_t backslash = std::min(text.find('\\'), text.size());
        out.append(text.substr(0, backslash));
        text.remove_prefix(backslash);
        if (text.empty()) break;
        bool replaced = false;
        for (const auto& lc : latex_characters) {
            if (text.starts_with(lc.command)) {
                out += lc.c;
                text.remove_prefix(lc.command.size());
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += text[0];
            text.remove_prefix(1);
        }
    }
}

// The levels a key has at most: one more is read, to be refused as too many, and the last
// takes any further '!'.
constexpr size_t key_levels = max_levels + 1;

// A key split up: the sort text (before its '@', empty when there is none) and the shown
// text of each level, and what follows the first '|'. Only separators outside quotes and braces
// count. Every split starts where the one before it left off with no quote or brace open, so one
// pass over the key finds them all.
struct KeyParts {
    std::array<std::string_view, key_levels> sort;
    std::array<std::string_view, key_levels> shown;
    size_t levels = 0;
    std::string_view encap;
    bool quoted = false; // a shown text holds a quote or a backslash: plainText changes it
    // Where in the key a second '@' of one level stands, and where a fifth level starts,
    // both refused as makeindex refuses them; npos when there is none.
    size_t second_at = std::string_view::npos;
    size_t fifth_level = std::string_view::npos;
};

KeyParts splitKey(std::string_view key) {
    KeyParts parts;
    size_t shown_start = 0, end = key.size();
    bool sorted = false; // the level has had its '@'
    bool quoted = false; // the level's shown text so far holds a quote or a backslash
    int depth = 0;
    for (size_t i = 0; (i = findAny<'"', '\\', '{', '}', '|', '!', '@'>(key, i)) < key.size();
         ++i) {
        const char c = key[i];
        if (c == '"' || c == '\\') quoted = true;
        if (c == '"' && i + 1 < key.size()) {
            ++i;
            continue;
        }
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (depth == 0) {
            if (c == '|') {
                end = i;
                parts.encap = key.substr(i + 1);
                break;
            }
            if (c == '!' && parts.levels + 1 < key_levels) {
                parts.shown[parts.levels++] = key.substr(shown_start, i - shown_start);
                parts.quoted |= quoted;
                shown_start = i + 1;
                sorted = quoted = false;
                if (parts.levels == static_cast<size_t>(max_levels)) parts.fifth_level = i + 1;
            } else if (c == '@' && !sorted) {
                parts.sort[parts.levels] = key.substr(shown_start, i - shown_start);
                shown_start = i + 1;
                sorted = true;
                quoted = false;
            } else if (c == '@' && parts.second_at == std::string_view::npos) {
                parts.second_at = i;
            }
        }
    }
    parts.shown[parts.levels++] = key.substr(shown_start, end - shown_start);
    parts.quoted |= quoted;
    return parts;
}

// The shown text of a level: quotes taken off, then the commands turned into their
// characters; `text` itself when it holds neither. `unquoted` and `plain` keep the room.
std::string_view plainText(std::string_view text, std::string& unquoted, std::string& plain) {
    if (std::none_of(text.begin(), text.end(), [](char c) { return c == '"' || c == '\\'; }))
        return text;
    unquoted.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"' && i + 1 < text.size()) ++i;
        unquoted += text[i];
    }
    plain.clear();
    appendFromLatex(unquoted, plain);
    return plain;
}

// Whether a sort text is the place in the list that the makeindex export keys a level by
// when it has no sort form: a letter group ('.' or a small letter), then eight digits or
// more. Such a key gives no sort form.
bool isPlaceKey(std::string_view sort) {
    if (sort.size() < 9 || !(sort[0] == '.' || (sort[0] >= 'a' && sort[0] <= 'z'))) return false;
    return std::all_of(sort.begin() + 1, sort.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The braced argument at the front of `s` (which starts with '{'), its braces off;
// false when it is not closed. Quoted braces do not count.
bool bracedArgument(std::string_view& s, std::string_view& argument) {
    int depth = 0;
    for (size_t i = 0; (i = findAny<'"', '{', '}'>(s, i)) < s.size(); ++i) {
        if (s[i] == '"' && i + 1 < s.size()) {
            ++i;
            continue;
        }
        if (s[i] == '{') ++depth;
        if (s[i] == '}' && --depth == 0) {
            argument = s.substr(1, i - 1);
            s.remove_prefix(i + 1);
            return true;
        }
    }
    return false;
}

std::string_view skipBlanks(std::string_view s) {
    while (!s.empty() && (s[0] == ' ' || s[0] == '\t')) s.remove_prefix(1);
    return s;
}

// The encaps of the two cross references, and the words that come before the target in
// the references.
constexpr std::string_view see_encap = "see", see_also_encap = "seealso";
constexpr std::string_view see_words = "see ", see_also_words = "see also ";
// What joins the first and the last page of a range.
constexpr std::string_view range_dash = "-";
// Columns count from one.
constexpr int first_column = 1;

// What the encap of an \indexentry makes of its page.
enum class EncapKind : unsigned char { page, see, see_also, range_open, range_close };

struct Encap {
    EncapKind kind = EncapKind::page;
    Emphasis emphasis = Emphasis::plain;
    std::string_view target;  // of a see or see also
    std::string_view unknown; // a style this program has none of, kept as a plain page
    bool closed = true;       // the target's closing brace is there
};

// The style an encap names: bold for \textbf, italic for \textit and \emph.
Emphasis styleOf(std::string_view name, std::string_view& unknown) {
    if (name.empty()) return Emphasis::plain;
    if (name == "textbf") return Emphasis::bold;
    if (name == "textit" || name == "emph") return Emphasis::italic;
    unknown = name;
    return Emphasis::plain;
}

Encap readEncap(std::string_view encap) {
    Encap e;
    if (encap.starts_with("see{") || encap.starts_with("seealso{")) {
        const bool also = encap.starts_with(see_also_encap);
        e.kind = also ? EncapKind::see_also : EncapKind::see;
        encap.remove_prefix((also ? see_also_encap : see_encap).size());
        e.closed = bracedArgument(encap, e.target) && encap.empty();
    } else if (encap.starts_with('(')) {
        e.kind = EncapKind::range_open;
        e.emphasis = styleOf(encap.substr(1), e.unknown);
    } else if (encap.starts_with(')')) {
        e.kind = EncapKind::range_close;
    } else {
        e.emphasis = styleOf(encap, e.unknown);
    }
    return e;
}

// A reference in the markup of pages texts: "**45**" bold, "*45*" italic.
std::string styled(std::string_view reference, Emphasis emphasis) {
    const std::string_view marks = emphasis == Emphasis::bold     ? "**"
                                   : emphasis == Emphasis::italic ? "*"
                                                                  : "";
    std::string out;
    out.reserve(reference.size() + 2 * marks.size());
    out.append(marks).append(reference).append(marks);
    return out;
}

} // namespace

void readMakeindex(std::string_view bytes, const ImportSource& source) {
    constexpr std::string_view command = "\\indexentry";
    // The references of each item, gathered over the file and joined as one pages text
    // (cross-references after the pages), so that an item's "see" and its pages do not
    // run into each other as texts joined with commas would. An item whose references do
    // not fit one pages text takes several.
    struct Gathered {
        std::string item;
        std::string references;
        int line = 0;       // where the item first stands
        bool cross = false; // the references hold a cross-reference
    };
    std::vector<Gathered> gathered;
    std::unordered_map<std::string, size_t> gathered_of; // its last pages text, by item
    // The range that a `|(` opened, by item, until its `|)`.
    struct OpenRange {
        std::string first;
        Emphasis emphasis;
        int line;
    };
    std::unordered_map<std::string, OpenRange> open_ranges;
    size_t last_item = 0; // the pages text that the last line went into

    auto take = [&](const std::string& item, std::string reference, int line, bool cross) {
        auto [known, added] = gathered_of.try_emplace(item, gathered.size());
        if (!added) {
            Gathered& g = gathered[known->second];
            std::string joined = cross || g.cross ? joinPagesTexts(g.references, reference)
                                                  : g.references + ", " + reference;
            if (charCount(joined) <= references_limit) {
                g.references = std::move(joined);
                g.cross = g.cross || cross;
                last_item = known->second;
                return;
            }
            known->second = gathered.size();
        }
        gathered.push_back({item, std::move(reference), line, cross});
        last_item = gathered.size() - 1;
    };

    std::string item, text, sort, references, unquoted, plain; // kept from line to line
    int number = 0;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view rest = skipBlanks(line);
        if (rest.empty()) continue;
        std::string_view key, page;
        if (!rest.starts_with(command)) {
            source.error(number, 0, "expected \\indexentry{KEY}{PAGE}");
            continue;
        }
        rest = skipBlanks(rest.substr(command.size()));
        if (rest.empty() || rest[0] != '{' || !bracedArgument(rest, key) ||
            (rest = skipBlanks(rest)).empty() || rest[0] != '{' || !bracedArgument(rest, page) ||
            !skipBlanks(rest).empty()) {
            source.error(number, 0, "expected \\indexentry{KEY}{PAGE}");
            continue;
        }

        const int key_column = static_cast<int>(key.data() - line.data()) + first_column;
        const KeyParts parts = splitKey(key);
        if (parts.second_at != std::string_view::npos) {
            source.error(number, key_column + static_cast<int>(parts.second_at),
                         "a second '@' in one level: a level has one sort text");
            continue;
        }
        if (parts.fifth_level != std::string_view::npos) {
            source.error(number, key_column + static_cast<int>(parts.fifth_level),
                         "too many levels: %zu, at most %d", parts.levels, max_levels);
            continue;
        }
        item.clear();
        for (size_t l = 0; l < parts.levels; ++l) {
            const std::string_view shown = parts.shown[l];
            const int column = key_column + static_cast<int>(shown.data() - key.data());
            source.text(plainText(shown, unquoted, plain), number, column, false, unlimited, "item",
                        text);
            sort.clear();
            if (!parts.sort[l].empty() && !isPlaceKey(parts.sort[l])) {
                const std::string_view sort_text = parts.sort[l];
                const int sort_column =
                    key_column + static_cast<int>(sort_text.data() - key.data());
                source.text(plainText(sort_text, unquoted, plain), number, sort_column, false,
                            unlimited, "sort form", sort);
            }
            if (l) item += '^';
            item += writeLevel(sort, text);
        }

        const Encap encap = readEncap(parts.encap);
        const int page_column = static_cast<int>(page.data() - line.data()) + first_column;
        source.text(page, number, page_column, false, references_limit, "references", references);
        if (!encap.unknown.empty())
            source.warning(number, "the style \"%.*s\" is not kept: page \"%s\" stays a plain page",
                           static_cast<int>(encap.unknown.size()), encap.unknown.data(),
                           references.c_str());
        switch (encap.kind) {
        case EncapKind::page: take(item, styled(references, encap.emphasis), number, false); break;
        case EncapKind::see:
        case EncapKind::see_also: {
            if (!encap.closed) {
                source.error(number, 0, "a see reference without its closing brace");
                continue;
            }
            const std::string_view words =
                encap.kind == EncapKind::see_also ? see_also_words : see_words;
            source.text(plainText(encap.target, unquoted, plain), number, page_column, false,
                        references_limit - words.size(), "see target", references);
            references.insert(0, words);
            take(item, references, number, true);
            break;
        }
        case EncapKind::range_open: {
            // A range opened again before it closed: the first opening stays a page.
            if (const auto open = open_ranges.find(item); open != open_ranges.end())
                take(item, styled(open->second.first, open->second.emphasis), open->second.line,
                     false);
            open_ranges.insert_or_assign(item, OpenRange{references, encap.emphasis, number});
            break;
        }
        case EncapKind::range_close: {
            const auto open = open_ranges.find(item);
            if (open == open_ranges.end()) {
                take(item, references, number, false);
                break;
            }
            std::string range = open->second.first;
            if (range != references) {
                range += range_dash;
                range += references;
                if (charCount(range) > references_limit)
                    source.error(number, page_column, "the range is too long for the references");
            }
            take(item, styled(range, open->second.emphasis), number, false);
            open_ranges.erase(open);
            break;
        }
        }
    }
    // A range never closed is a page of its own.
    for (const auto& [open_item, open] : open_ranges) {
        source.warning(open.line, "the range opened here is not closed: page \"%s\" stays a page",
                       open.first.c_str());
        take(open_item, styled(open.first, open.emphasis), open.line, false);
    }
    // The entries in the order their items first stand, the one the last line went into
    // last, as it is the most recent.
    for (size_t g = 0; g < gathered.size(); ++g)
        if (g != last_item) source.add(gathered[g].item, gathered[g].references, gathered[g].line);
    if (!gathered.empty())
        source.add(gathered[last_item].item, gathered[last_item].references,
                   gathered[last_item].line);
}

} // namespace kestralo
