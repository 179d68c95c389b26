// makeindex input: \indexentry{key}{page} lines. A key has levels split at '!', each
// with an optional sort text before '@', and an optional '|' with the page's encap;
// '"' quotes the character after it.
#include "bytewords.h"
#include "collation.h"
#include "item_text.h"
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
            } else if (c == '@' && !sorted) {
                parts.sort[parts.levels] = key.substr(shown_start, i - shown_start);
                shown_start = i + 1;
                sorted = true;
                quoted = false;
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

} // namespace

void readMakeindex(std::string_view bytes, const ImportSource& source) {
    constexpr std::string_view command = "\\indexentry";
    // The entry that a `|(` opened, by item, until its `|)`, and its references as they
    // were read (the entry holds them only as far as they fit).
    struct OpenRange {
        size_t place;
        std::string references;
    };
    std::unordered_map<std::string, OpenRange> open_ranges;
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
        if (parts.levels > static_cast<size_t>(max_levels)) {
            source.error(number, 0, "too many levels: %zu, at most %d", parts.levels, max_levels);
            continue;
        }

        std::string_view encap = parts.encap;
        const int page_column = static_cast<int>(page.data() - line.data()) + first_column;
        source.text(page, number, page_column, false, references_limit, "references", references);
        std::string_view target;
        if (encap.starts_with("see{") || encap.starts_with("seealso{")) {
            const bool also = encap.starts_with(see_also_encap);
            encap.remove_prefix((also ? see_also_encap : see_encap).size());
            if (!bracedArgument(encap, target) || !encap.empty()) {
                source.error(number, 0, "a see reference without its closing brace");
                continue;
            }
            const std::string_view words = also ? see_also_words : see_words;
            source.text(plainText(target, unquoted, plain), number, page_column, false,
                        references_limit - words.size(), "see target", references);
            references.insert(0, words);
        } else if (encap == "(") {
            const size_t place = source.result.entries.size();
            source.add(item, references, number);
            if (source.result.entries.size() > place) {
                auto opened = open_ranges.find(item);
                if (opened == open_ranges.end())
                    open_ranges.emplace(item, OpenRange{place, references});
                else
                    opened->second = {place, references};
            }
            continue;
        } else if (encap == ")") {
            auto opened = open_ranges.find(item);
            if (opened != open_ranges.end() &&
                opened->second.place < source.result.entries.size()) {
                std::string& refs = opened->second.references;
                if (refs != references) {
                    if (charCount(refs) + range_dash.size() + charCount(references) >
                        references_limit)
                        source.error(number, page_column,
                                     "the range is too long for the references");
                    refs += range_dash;
                    refs += references;
                    if (Entry* rec = source.result.entries[opened->second.place])
                        rec->references = refs;
                }
                open_ranges.erase(opened);
                continue;
            }
        }
        source.add(item, references, number);
    }
}

} // namespace kestralo
