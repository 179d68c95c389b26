#include "lines.h"

#include "collation.h"
#include "cp437.h"
#include "store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace kestralo {

namespace {

constexpr char indent[] = "     ";

// Head, then the leader and the references ending in the line's last column.
void appendTail(char* string, const char* references) {
    if (!references[0]) return;
    size_t head = std::strlen(string);
    std::string_view dotted = leaderDots(head, std::strlen(references));
    std::memcpy(string + head, dotted.data(), dotted.size());
    std::strcpy(string + head + dotted.size(), references);
}

} // namespace

bool subEntryHeading(const Entry* rec, char* heading) {
    const char* caret = std::strchr(rec->description, '^');
    if (!caret || caret == rec->description) return false;
    const size_t length = static_cast<size_t>(caret - rec->description);
    std::memcpy(heading, rec->description, length);
    heading[length] = '\0';
    return true;
}

bool orphanHeading(const Entry* rec, char* heading) {
    if (!subEntryHeading(rec, heading)) return false;
    if (!rec->prior) return true;
    // The prior entry's item up to its caret, if it has one, beside the heading, each in a
    // field of its own, zeros behind it.
    char before[sizeof rec->description] = {};
    const char* prior = rec->prior->description;
    std::memcpy(before, prior, std::strcspn(prior, "^"));
    char own[sizeof rec->description] = {};
    std::memcpy(own, heading, std::strlen(heading));
    return compareItems(before, own) != 0;
}

void makeRawLine(const Entry* rec, char* string) {
    std::strcpy(string, rec->description);
    appendTail(string, rec->references);
}

void makeFormattedLine(const Entry* rec, char* string) {
    const char* caret = std::strchr(rec->description, '^');
    if (rec->prior && compareItems(rec->prior->description, rec->description) == 0) {
        std::memcpy(string, ditto_marks.data(), ditto_marks.size());
        string[ditto_marks.size()] = '\0';
    } else if (caret) {
        std::strcpy(string, indent);
        std::strcat(string, caret + 1);
    } else {
        std::strcpy(string, rec->description);
    }
    appendTail(string, rec->references);
}

ListingEntry listingEntry(const Entry* rec) {
    ListingEntry entry;
    for (std::string_view level : splitLevels(rec->description))
        entry.levels.push_back(cp437ToUtf8(level));
    entry.pages = cp437ToUtf8(rec->references);
    if (!rec->prior) return entry;
    entry.repeats_item = compareItems(rec->prior->description, rec->description) == 0;
    // Each level of both items in a field of its own, zeros behind it, as compareItems reads
    // them; the letters compare as their code page 437 bytes.
    const std::vector<std::string_view> own = splitLevels(rec->description);
    const std::vector<std::string_view> prior = splitLevels(rec->prior->description);
    const auto field = [](std::string_view text) {
        std::array<char, sizeof(Entry::description)> bytes{};
        std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size() - 1));
        return bytes;
    };
    entry.standing = standingLevels(prior, own, [&](std::string_view a, std::string_view b) {
        return compareItems(field(a), field(b)) == 0;
    });
    return entry;
}

} // namespace kestralo
