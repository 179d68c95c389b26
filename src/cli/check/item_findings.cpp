/*
 * Works out the facts on all entries in one pass, comparing each with the entry before it and with
 * a table of folded forms, and gathers the sort keys that names later looks up. The entries must
 * already stand in the entry order, or twins and headings are missed. The same order has to be in
 * force when names is called, since its key is compared with those stored here.
 */
#include "item_findings.h"

#include "collation.h"
#include "store.h"

namespace kestralo {

namespace {

// The text with the blanks at its ends dropped and each run of them made one.
std::string singleBlanks(std::string_view text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ') {
            // A blank is only remembered here and written before the next other character, so
            // leading and trailing ones vanish: "  a  b " gives "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

} // namespace

std::string foldedItem(std::string_view item) {
    const ItemOrder& order = entryOrder();
    std::string fold;
    for (const std::string_view level : splitLevels(item)) {
        const LevelText text = readLevel(level);
        fold += order.primaryKey(singleBlanks(text.sort));
        // Each level gives two fields, the second empty without a sort form, so the parts of
        // different levels cannot run together.
        fold += '\0';
        if (text.has_sort_form) fold += order.primaryKey(singleBlanks(text.shown));
        fold += '\0';
    }
    return fold;
}

bool hasBadBlanks(std::string_view item) {
    for (const std::string_view level : splitLevels(item)) {
        if (level.empty()) continue;
        if (level.front() == ' ' || level.back() == ' ' ||
            level.find("  ") != std::string_view::npos)
            return true;
    }
    return false;
}

ItemFacts::ItemFacts(std::span<const Entry* const> entries)
    : entries_(entries), facts_(entries.size()) {
    const ItemOrder& order = entryOrder();
    // Of each folded form, the first entry whose item has it.
    std::unordered_map<std::string, int> first_of_fold;
    first_of_fold.reserve(entries.size());
    named_.reserve(entries.size());
    std::string key, before_key;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& item = entries[i]->description;
        Facts& f = facts_[i];
        // The same bytes as the entry before: the same facts, a twin.
        if (i > 0 && item == entries[i - 1]->description) {
            // The near twin is copied too, and before_key stays right because equal bytes have
            // equal keys.
            f = facts_[i - 1];
            f.twin = true;
            f.heading_met = f.caret >= 0;
            continue;
        }
        const size_t caret = item.find(level_separator);
        f.caret = caret == std::string::npos ? -1 : static_cast<int>(caret);
        f.bad_blanks = hasBadBlanks(item);
        key = order.sortKey(item);
        f.twin = i > 0 && key == before_key;
        if (f.caret >= 0 && i > 0) {
            const std::string_view heading = std::string_view(item).substr(0, caret);
            const std::string_view above = entries[i - 1]->description;
            const int above_caret = facts_[i - 1].caret;
            f.heading_met =
                heading ==
                (above_caret >= 0 ? above.substr(0, static_cast<size_t>(above_caret)) : above);
        }
        named_.insert(key);
        // A heading met before already has its key in the set, put there as the item or the
        // heading of an earlier entry.
        if (f.caret >= 0 && !f.heading_met)
            named_.insert(order.sortKey(std::string_view(item).substr(0, caret)));
        if (f.twin) {
            f.near = facts_[i - 1].near;
        } else {
            // try_emplace keeps the first entry of a fold, so later variants all name that one and
            // not each other.
            const auto [known, added] =
                first_of_fold.try_emplace(foldedItem(item), static_cast<int>(i));
            const std::string_view leader = entries[known->second]->description;
            if (!added && leader != item && compareItems(leader, item) != 0) f.near = known->second;
        }
        before_key.swap(key);
    }
}

bool ItemFacts::names(std::string_view text) const {
    return named_.contains(entryOrder().sortKey(text));
}

} // namespace kestralo
