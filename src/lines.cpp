#include "lines.h"

#include "store.h"

#include <array>
#include <cstring>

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

// Head, then the leader and the references ending in the line's last column.
void appendTail(char* string, const char* references) {
    if (!references[0]) return;
    int head = static_cast<int>(std::strlen(string));
    int refs = static_cast<int>(std::strlen(references));
    int leader = line_width - head - refs;
    if (leader > 0) std::strncat(string, dots.data() + (head % 2), leader);
    std::strcat(string, references);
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

} // namespace kestralo
