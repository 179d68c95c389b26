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
    if (heading.empty()) return 0;
    const unsigned char weight = orderKey(static_cast<unsigned char>(heading[0]));
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (orderKey(static_cast<unsigned char>(letter)) == weight) return letter;
    return 0;
}

namespace {

// Two parts of items (each shorter than an item) in the entry order.
bool samePart(std::string_view a, std::string_view b) {
    char x[sizeof(index_item::description)] = {}, y[sizeof(index_item::description)] = {};
    std::memcpy(x, a.data(), std::min(a.size(), sizeof x - 1));
    std::memcpy(y, b.data(), std::min(b.size(), sizeof y - 1));
    return compareItems(x, y) == 0;
}

} // namespace

IndexLines indexLines(std::span<const index_item* const> entries) {
    IndexLines result;
    std::vector<IndexLine>& lines = result.lines;
    lines.reserve(entries.size());
    ItemLevels open; // the parts of the line above, to tell which headings a sub-entry lacks
    char group = 0;
    const index_item* previous = nullptr;
    for (const index_item* rec : entries) {
        if (previous && compareItems(previous->description, rec->description) == 0) {
            if (!rec->references[0]) continue;
            IndexLine& line = lines.back();
            if (line.references.empty()) {
                line.references = rec->references;
                continue;
            }
            std::string& joined = result.joined.emplace_back(line.references);
            joined += ", ";
            joined += rec->references;
            line.references = joined;
            continue;
        }
        previous = rec;
        const ItemLevels parts = itemLevels(rec->description);
        // How many of the leading parts the lines above already show.
        int shown = 0;
        while (shown < parts.count - 1 && shown < open.count &&
               samePart(open.part[shown], parts.part[shown]))
            ++shown;
        if (shown == 0) {
            // A new heading: its letter group, or the one before it for a heading that
            // starts with no letter and follows the letters.
            const char letter = letterGroup(parts.part[0]);
            if (letter || lines.empty() || group == 0) group = letter;
        }
        for (int level = shown; level < parts.count; ++level) {
            IndexLine& line = lines.emplace_back();
            line.level = level;
            line.text = parts.part[level];
            line.made = level < parts.count - 1;
            line.group = group;
            line.path = parts.part;
            if (!line.made) line.references = rec->references;
        }
        open = parts;
    }
    return result;
}

} // namespace kestralo
