#include "indexlines.h"

#include "store.h"

#include <cstring>

namespace kestralo {

ItemLevels itemLevels(std::string_view item) {
    ItemLevels levels;
    while (levels.count < max_levels - 1) {
        const size_t caret = item.find('^');
        if (caret == std::string_view::npos) break;
        levels.part[levels.count++] = item.substr(0, caret);
        item.remove_prefix(caret + 1);
    }
    levels.part[levels.count++] = item;
    return levels;
}

char letterGroup(std::string_view heading) {
    // The letter of each leading weight, worked out once: every heading asks.
    static const auto letters = [] {
        std::array<char, 256> table{};
        for (char letter = 'Z'; letter >= 'A'; --letter)
            table[orderKey(static_cast<unsigned char>(letter))] = letter;
        return table;
    }();
    if (heading.empty()) return 0;
    return letters[orderKey(static_cast<unsigned char>(heading[0]))];
}

namespace {

// Two parts of items (each shorter than an item) in the entry order. Equal bytes are
// equal in that order too; only parts that differ are copied out to be compared.
bool samePart(std::string_view a, std::string_view b) {
    if (a == b) return true;
    char x[sizeof(index_item::description)] = {}, y[sizeof(index_item::description)] = {};
    std::memcpy(x, a.data(), std::min(a.size(), sizeof x - 1));
    std::memcpy(y, b.data(), std::min(b.size(), sizeof y - 1));
    return compareItems(x, y) == 0;
}

} // namespace

bool IndexLineWalk::next(IndexLine& line) {
    if (level_ == parts_.count && !nextEntry()) return false;
    line.level = level_;
    line.text = parts_.part[level_];
    line.made = level_ < parts_.count - 1;
    line.group = group_;
    line.path = parts_.part;
    line.references = line.made ? std::string_view() : references_;
    ++level_;
    return true;
}

bool IndexLineWalk::nextEntry() {
    if (taken_ == entries_.size()) return false;
    const index_item* rec = entries_[taken_++];
    // Its twins follow it: their references join its own, and they give no lines.
    references_ = rec->references;
    bool joined = false;
    for (; taken_ < entries_.size(); ++taken_) {
        const index_item* twin = entries_[taken_];
        if (compareItems(rec->description, twin->description) != 0) break;
        if (!twin->references[0]) continue;
        if (references_.empty()) {
            references_ = twin->references;
            continue;
        }
        if (!joined) joined_.assign(references_);
        joined = true;
        joined_ += ", ";
        joined_ += twin->references;
        references_ = joined_;
    }
    const bool first = parts_.count == 0;
    const ItemLevels parts = itemLevels(rec->description);
    // How many of the leading parts the lines above already show.
    int shown = 0;
    while (shown < parts.count - 1 && shown < parts_.count &&
           samePart(parts_.part[shown], parts.part[shown]))
        ++shown;
    if (shown == 0) {
        // A new heading: its letter group, or the one before it for a heading that
        // starts with no letter and follows the letters.
        const char letter = letterGroup(parts.part[0]);
        if (letter || first || group_ == 0) group_ = letter;
    }
    parts_ = parts;
    level_ = shown;
    return true;
}

} // namespace kestralo
