#include "filters.h"

#include "page_references.h"
#include "store.h"

#include <string_view>

namespace kestralo {

bool containsText(std::string_view text, std::string_view needle) {
    if (needle.empty()) return !text.empty();
    return entryOrder().containsAtPrimary(text, needle);
}

bool pageMatches(const Entry* rec, std::string_view page) {
    // A page number also takes the entries whose references cover it, ranges and roman
    // numerals included; the text is looked for as a whole number among the references.
    const PageArgument wanted = parsePageArgument(page);
    if (wanted.error == PageArgumentError::none &&
        coversPage(readPagesText(rec->references), wanted.page))
        return true;
    return containsText(rec->references, page) && holdsWholeNumber(rec->references, page) == 1;
}

bool itemMatches(const Entry* rec, std::string_view text) {
    return containsText(rec->description, text);
}

int holdsWholeNumber(std::string_view h, std::string_view s) {
    if (h.size() == s.size()) return 1;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t ptr = h.find(s); ptr != std::string_view::npos; ptr = h.find(s, ptr + 1)) {
        const bool before = ptr > 0 && digit(h[ptr - 1]);
        const size_t end = ptr + s.size();
        const bool after = end < h.size() && digit(h[end]);
        if (!before && !after) return 1;
    }
    return 0;
}

} // namespace kestralo
