#include "lines.h"

#include "store.h"

#include <array>
#include <cstring>
#include <string_view>

namespace kestralo {

namespace {

// A blank at every even index, a full stop at every odd one, so that the dots of
// every line stand in the same columns.
constexpr auto dots = [] {
    std::array<char, 72> table{};
    for (int i = 0; i < 71; ++i) table[i] = (i % 2) ? '.' : ' ';
    return table;
}();

constexpr char ditto[] = "   ''               ";
constexpr char indent[] = "     ";

} // namespace

std::string_view leaderDots(size_t head, size_t references) {
    if (head + references >= line_width) return {};
    return std::string_view(dots.data() + (head % 2), line_width - head - references);
}

namespace {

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
        std::strcpy(string, ditto);
    } else if (caret) {
        std::strcpy(string, indent);
        std::strcat(string, caret + 1);
    } else {
        std::strcpy(string, rec->description);
    }
    appendTail(string, rec->references);
}

} // namespace kestralo
