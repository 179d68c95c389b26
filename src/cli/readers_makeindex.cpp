// makeindex input: \indexentry{key}{page} lines. A key has levels split at '!', each
// with an optional sort text before '@', and an optional '|' with the page's encap;
// '"' quotes the character after it.
#include "readers.h"

#include <map>

namespace kestralo {

namespace {

// The LaTeX commands a text may hold for characters of its own (as the latex export
// writes them), turned back into the characters.
constexpr struct {
    // Matched whole, its {} included, so `\textbar x` stays as written. None of the commands
    // begins another, so their order does not matter.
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

// Output is not read again: `\textbackslash{}#` becomes `\#` and stays so. A backslash that starts
// no listed command is kept.
std::string fromLatex(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        bool replaced = false;
        if (text[0] == '\\') {
            for (const auto& lc : latex_characters) {
                if (text.starts_with(lc.command)) {
                    out += lc.c;
                    text.remove_prefix(lc.command.size());
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            out += text[0];
            text.remove_prefix(1);
        }
    }
    return out;
}

// A part of a key split at the unquoted `separator`s; quotes are kept for the next split.
std::vector<std::string_view> splitKey(std::string_view key, char separator, size_t most) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '"' && i + 1 < key.size()) {
            ++i;
            continue;
        }
        if (key[i] == '{') ++depth;
        if (key[i] == '}') --depth;
        // Separators in braces do not split, and after `most` - 1 cuts the rest stays whole:
        // `a!b!c!d` with 3 gives `a`, `b` and `c!d`. Even an empty key gives one part.
        if (key[i] == separator && depth == 0 && parts.size() + 1 < most) {
            parts.push_back(key.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(key.substr(start));
    return parts;
}

std::string unquote(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // `a"!b` gives `a!b` and `""` gives one quote; a quote with nothing after it is text.
        if (text[i] == '"' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// The braced argument at the front of `s` (which starts with '{'), its braces off;
// false when it is not closed. Quoted braces do not count.
bool bracedArgument(std::string_view& s, std::string_view& argument) {
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"' && i + 1 < s.size()) {
            ++i;
            continue;
        }
        if (s[i] == '{') ++depth;
        // Depth is back at 0 at the brace that matches the first: `{a{b}c}{5}` gives `a{b}c` and
        // leaves `{5}` in `s`. On failure `s` and `argument` stay unchanged.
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

} // namespace

void readMakeindex(std::string_view bytes, const ImportSource& source) {
    constexpr std::string_view command = "\\indexentry";
    // The entry that a `|(` opened, by item, until its `|)`.
    std::map<std::string, size_t> open_ranges;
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
        // The brace's offset, plus one to count from 1 and one to pass the brace: in
        // `\indexentry{cat}{5}` it is 11 + 2 = 13.
        const int key_column = static_cast<int>(line.size() - rest.size()) + 2;
        // The order matters: reading the key moves `rest` on to the page. Blanks may follow either
        // argument, but nothing else.
        if (rest.empty() || rest[0] != '{' || !bracedArgument(rest, key) ||
            (rest = skipBlanks(rest)).empty() || rest[0] != '{' || !bracedArgument(rest, page) ||
            !skipBlanks(rest).empty()) {
            source.error(number, 0, "expected \\indexentry{KEY}{PAGE}");
            continue;
        }

        // The encap comes off first, so that a '!' or '@' in it cannot split the item.
        std::vector<std::string_view> encap_split = splitKey(key, '|', 2);
        std::string item;
        for (std::string_view level : splitKey(encap_split[0], '!', 3)) {
            std::vector<std::string_view> sort_actual = splitKey(level, '@', 2);
            // The text after '@', or the whole level without one; the sort text is dropped. It is
            // still a view into `key`, which the column below depends on.
            std::string_view shown = sort_actual.back();
            const int column = key_column + static_cast<int>(shown.data() - key.data());
            // Unquoting goes first: the other way round, the '"' made from `\textquotedbl{}` would
            // be taken for a quoting one and lost.
            std::string text =
                source.text(fromLatex(unquote(shown)), number, column, false, item_limit, "item");
            if (!item.empty()) item += '^';
            item += text;
        }
        if (item.size() > item_limit) {
            source.error(number, 0, "item too long: %zu characters, at most %zu fit", item.size(),
                         item_limit);
            continue;
        }

        std::string_view encap = encap_split.size() > 1 ? encap_split[1] : std::string_view();
        const int page_column = static_cast<int>(page.data() - line.data()) + 1;
        std::string references =
            source.text(page, number, page_column, false, references_limit, "references");
        std::string_view target;
        if (encap.starts_with("see{") || encap.starts_with("seealso{")) {
            const bool also = encap.starts_with("seealso");
            // Only the word goes, since bracedArgument needs the '{' in front.
            encap.remove_prefix(also ? 7 : 3);
            if (!bracedArgument(encap, target) || !encap.empty()) {
                source.error(number, 0, "a see reference without its closing brace");
                continue;
            }
            // The target replaces the page. Its limit leaves room for the words put before it: 29
            // - 4 = 25 bytes after "see ", 29 - 9 = 20 after "see also ".
            references = source.text(fromLatex(unquote(target)), number, page_column, false,
                                     references_limit - (also ? 9 : 4), "see target");
            references.insert(0, also ? "see also " : "see ");
        } else if (encap == "(") {
            // The range is remembered by index, which stays right when the growing vector moves
            // its entries. An item that add refuses opens no range.
            const size_t place = source.result.entries.size();
            source.add(item, std::move(references), number);
            if (source.result.entries.size() > place) open_ranges[item] = place;
            continue;
        } else if (encap == ")") {
            auto opened = open_ranges.find(item);
            if (opened != open_ranges.end() && opened->second < source.result.entries.size()) {
                std::string& refs = source.result.entries[opened->second].references;
                // Closed once only, so a second `|)` does not extend it again. `refs` belongs to
                // the entry, not to the map, and outlives this.
                open_ranges.erase(opened);
                // Pages 5 and 9 become "5-9" in the entry that opened the range; a range within
                // one page stays "5".
                if (refs != references) {
                    if (refs.size() + 1 + references.size() > references_limit)
                        source.error(number, page_column,
                                     "the range is too long for the references");
                    refs += "-" + references;
                }
                continue;
            }
        }
        // Also reached by a `|)` that closes nothing and by other encaps, such as `textbf`: the
        // page is kept, the encap dropped.
        source.add(std::move(item), std::move(references), number);
    }
}

} // namespace kestralo
