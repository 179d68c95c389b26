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

// The dots between a head and references of these lengths, so that the references end
// in the line's last column; none when the two fill the line.
std::string_view leader(size_t head, size_t refs) {
    if (head + refs >= line_width) return {};
    return std::string_view(dots.data() + (head % 2), line_width - head - refs);
}

// Head, then the leader and the references ending in the line's last column.
void appendTail(char* string, const char* references) {
    if (!references[0]) return;
    size_t head = std::strlen(string);
    std::string_view dotted = leader(head, std::strlen(references));
    std::memcpy(string + head, dotted.data(), dotted.size());
    std::strcpy(string + head + dotted.size(), references);
}

} // namespace

void makeLine(const index_item* rec, char* string) {
    std::strcpy(string, rec->description);
    appendTail(string, rec->references);
}

void makePLine(const index_item* rec, char* string) {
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

std::string formattedLine(std::string_view head, std::string_view references) {
    std::string line(head);
    if (references.empty()) return line;
    line += leader(head.size(), references.size());
    line += references;
    return line;
}

} // namespace kestralo
