#include "indexlines.h"

#include "store.h"

#include <cstring>

namespace kestralo {

std::vector<std::string> itemLevels(const char* item) {
    std::vector<std::string> parts;
    const char* p = item;
    while (static_cast<int>(parts.size()) < max_levels - 1) {
        const char* caret = std::strchr(p, '^');
        if (!caret) break;
        parts.emplace_back(p, caret);
        p = caret + 1;
    }
    parts.emplace_back(p);
    return parts;
}

char letterGroup(const std::string& heading) {
    if (heading.empty()) return 0;
    const unsigned char weight = orderKey(static_cast<unsigned char>(heading[0]));
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (orderKey(static_cast<unsigned char>(letter)) == weight) return letter;
    return 0;
}

namespace {

bool samePart(const std::string& a, const std::string& b) {
    return compareItems(a.c_str(), b.c_str()) == 0;
}

void joinReferences(std::string& into, const char* more) {
    if (!more[0]) return;
    if (!into.empty()) into += ", ";
    into += more;
}

} // namespace

std::vector<IndexLine> indexLines(std::span<const index_item* const> entries) {
    std::vector<IndexLine> lines;
    // The parts of the line above, to tell which headings a sub-entry lacks.
    std::vector<std::string> open;
    char group = 0;
    const index_item* previous = nullptr;
    for (const index_item* rec : entries) {
        if (previous && compareItems(previous->description, rec->description) == 0) {
            joinReferences(lines.back().references, rec->references);
            continue;
        }
        previous = rec;
        std::vector<std::string> parts = itemLevels(rec->description);
        const int depth = static_cast<int>(parts.size());
        // How many of the leading parts the lines above already show.
        int shown = 0;
        while (shown < depth - 1 && shown < static_cast<int>(open.size()) &&
               samePart(open[shown], parts[shown]))
            ++shown;
        if (shown == 0) {
            // A new heading: its letter group, or the one before it for a heading
            // that starts with no letter and follows the letters.
            char letter = letterGroup(parts[0]);
            if (letter || lines.empty() || group == 0) group = letter;
        }
        for (int level = shown; level < depth; ++level) {
            IndexLine line;
            line.level = level;
            line.text = parts[level];
            line.made = level < depth - 1;
            line.group = group;
            for (int i = 0; i <= level; ++i) line.path[i] = parts[i];
            if (!line.made) joinReferences(line.references, rec->references);
            lines.push_back(std::move(line));
        }
        open = std::move(parts);
    }
    return lines;
}

} // namespace kestralo
