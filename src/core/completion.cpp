#include "completion.h"

#include "collation.h"
#include "entry.h"
#include "item_text.h"

namespace kestralo {

namespace {

// The entries from the lower bound on that are looked at: the primary order of a level
// and the entry order may disagree a little (numbers, commas), never by far.
constexpr int entries_looked_at = 64;

// The typed item cut at its last caret: the levels before it, as one text, and how many
// they are; the level being typed.
struct TypedLevels {
    std::string_view path;
    int depth = 0;
    std::string_view level;
};

TypedLevels cutTyped(std::string_view typed) {
    const std::size_t caret = typed.rfind(level_separator);
    if (caret == std::string_view::npos) return {{}, 0, typed};
    return {typed.substr(0, caret), levelCount(typed.substr(0, caret)), typed.substr(caret + 1)};
}

// The levels of `item` before level `depth` (counted from 0), as one text, and that level
// itself; no level when the item has no more than `depth` levels.
struct EntryLevels {
    std::string_view path;
    std::string_view level;
    bool has_level = false;
};

EntryLevels cutEntry(std::string_view item, int depth) {
    std::size_t start = 0;
    for (int d = 0; d < depth; ++d) {
        const std::size_t caret = item.find(level_separator, start);
        if (caret == std::string_view::npos) return {item, {}, false};
        start = caret + 1;
    }
    const std::size_t end = item.find(level_separator, start);
    return {depth == 0 ? std::string_view{} : item.substr(0, start - 1),
            item.substr(start, end == std::string_view::npos ? end : end - start), true};
}

// The rest of `level` after the beginning whose primary key is `key`; nothing when no
// beginning has that key exactly.
std::string restAfter(const ItemOrder& order, std::string_view level, std::size_t typed_chars,
                      const std::string& key) {
    if (key.empty()) return std::string(level);
    // Most often the beginning has as many characters as were typed.
    const std::size_t same = bytesOfChars(level, typed_chars);
    if (order.primaryKey(level.substr(0, same)) == key) return std::string(level.substr(same));
    const std::size_t chars = charCount(level);
    for (std::size_t k = 1; k <= chars; ++k) {
        const std::size_t bytes = bytesOfChars(level, k);
        const std::string got = order.primaryKey(level.substr(0, bytes));
        if (got == key) return std::string(level.substr(bytes));
        if (got.size() > key.size()) break;
    }
    return {};
}

// A level as the lower bound compares it: with its hyphens as spaces word by word, without
// spaces and hyphens letter by letter, as the entry order sees them, so that the primary
// keys of the levels follow the entry order more closely.
std::string boundText(std::string_view level, SortRule rule) {
    std::string out;
    out.reserve(level.size());
    for (const char c : level) {
        if (c != ' ' && c != '-')
            out.push_back(c);
        else if (rule == SortRule::word_by_word)
            out.push_back(' ');
    }
    return out;
}

} // namespace

std::string completionOf(const EntryList& list, std::string_view typed) {
    if (typed.empty()) return {};
    const TypedLevels wanted = cutTyped(typed);
    if (wanted.depth >= max_levels) return {};
    const ItemOrder& order = entryOrder();
    const std::string key = order.primaryKey(wanted.level);
    const SortRule rule = order.settings().sort_rule;
    const std::string bound_key = order.primaryKey(boundText(wanted.level, rule));
    // Where an entry stands against the text typed: by its levels before the typed one in
    // the entry order, then by the primary key of its level at the typed one.
    const auto path_order = [&](const EntryLevels& levels) {
        return wanted.depth == 0 ? 0 : order.compare(levels.path, wanted.path);
    };
    const auto against = [&](const Entry* e) {
        const EntryLevels levels = cutEntry(e->description, wanted.depth);
        if (const int by_path = path_order(levels); by_path != 0) return by_path < 0 ? -1 : 1;
        if (!levels.has_level) return -1; // the heading files before its sub-entries
        return order.primaryKey(boundText(levels.level, rule)) < bound_key ? -1 : 0;
    };
    const Entry* from = nullptr;
    if (list.index.usable()) {
        from = list.index.at(list.index.firstNotBefore(against));
    } else {
        for (const Entry* e = list.first; e && !from; e = e->next)
            if (against(e) >= 0) from = e;
    }
    std::string_view seen_level;
    bool seen = false;
    int looked = 0;
    for (const Entry* e = from; e && looked < entries_looked_at; e = e->next, ++looked) {
        const EntryLevels levels = cutEntry(e->description, wanted.depth);
        if (path_order(levels) != 0) break;
        if (!levels.has_level || (seen && levels.level == seen_level)) continue;
        seen_level = levels.level;
        seen = true;
        if (order.primaryKey(levels.level).starts_with(key))
            return restAfter(order, levels.level, charCount(wanted.level), key);
    }
    return {};
}

} // namespace kestralo
