#include "filters.h"

#include "store.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kestralo {

Folded fold(const char* text, size_t capacity) {
    Folded f;
    f.length = primaryWeights({text, strnlen(text, capacity)}, f.weights);
    return f;
}

bool holds(const Folded& text, const Folded& needle) {
    if (needle.length == 0) return text.length != 0;
    for (size_t at = 0; at + needle.length <= text.length; ++at)
        if (std::memcmp(text.weights + at, needle.weights, needle.length) == 0) return true;
    return false;
}

int containsText(const char* str1, const char* str2) {
    return holds(fold(str1, 36), fold(str2, 36));
}

bool pageMatches(const Entry* rec, const char* page) {
    return containsText(rec->references, page) && holdsWholeNumber(rec->references, page) == 1;
}

bool itemMatches(const Entry* rec, const char* text) {
    return containsText(rec->description, text);
}

int holdsWholeNumber(const char* host, const char* sub) {
    const std::string_view h(host), s(sub);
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
