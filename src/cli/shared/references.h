// The references of an entry read one by one: page numbers, roman numerals, ranges of
// them, and see / see also references.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

enum class ReferenceKind {
    page,     // a page number, or a range of page numbers
    see,      // "see X"
    see_also, // "see also X"
    other,    // anything else
};

// How a page is numbered; page numbers of one style sort together, in this order.
enum class PageStyle { roman_lower = 0, roman_upper = 1, arabic = 2 };

struct Reference {
    ReferenceKind kind = ReferenceKind::other;
    std::string_view text; // the reference as written, blanks around it removed
    PageStyle style = PageStyle::arabic;
    int first = 0;           // the page, or the first page of a range
    int last = 0;            // the same page, or the last page of a range
    bool range = false;      // written as two pages joined by '-'
    std::string_view target; // what a see or see also reference names
};

// A reference read from its text, blanks around it removed.
Reference classifyReference(std::string_view text);

// The references of a references field, split at its commas, each handed to `take` in
// order; empty parts are left out. The texts are views of `field`.
template <typename Take> void forEachReference(std::string_view field, Take take) {
    const char* p = field.data();
    const char* const end = p + field.size();
    auto blanks = [&] {
        while (p < end && *p == ' ') ++p;
    };
    auto digit = [&] { return p < end && *p >= '0' && *p <= '9'; };
    // Up to nine digits, and no digit after them.
    auto number = [&](int& value) {
        const char* start = p;
        for (value = 0; digit() && p - start < 9; ++p) value = value * 10 + (*p - '0');
        return p > start && !digit();
    };
    auto part_ends = [&] { return p == end || *p == ','; };
    while (p < end) {
        blanks();
        const char* first = p;
        // The usual reference, a page or a range of pages in arabic digits, is read as the
        // bytes pass; anything else is read whole by classifyReference.
        Reference ref;
        if (number(ref.first)) {
            const char* last = p;
            ref.last = ref.first;
            blanks();
            if (part_ends()) {
                ref.kind = ReferenceKind::page;
            } else if (*p == '-') {
                ++p;
                blanks();
                if (number(ref.last) && ref.last >= ref.first) {
                    last = p;
                    blanks();
                    if (part_ends()) {
                        ref.kind = ReferenceKind::page;
                        ref.range = true;
                    }
                }
            }
            if (ref.kind == ReferenceKind::page) {
                ref.text = {first, static_cast<std::size_t>(last - first)};
                take(ref);
                if (p < end) ++p;
                continue;
            }
        }
        p = first;
        while (p < end && *p != ',') ++p;
        const char* last = p;
        while (last > first && last[-1] == ' ') --last;
        if (first < last) take(classifyReference({first, static_cast<std::size_t>(last - first)}));
        if (p < end) ++p;
    }
}

// The references of a field as forEachReference gives them, into `refs` (emptied first).
void parseReferences(std::string_view field, std::vector<Reference>& refs);

// The steps of a roman numeral in its usual form, largest first, in lower case.
struct RomanStep {
    const char* numeral;
    int value;
};
inline constexpr RomanStep roman_steps[] = {
    {"m", 1000}, {"cm", 900}, {"d", 500}, {"cd", 400}, {"c", 100}, {"xc", 90}, {"l", 50},
    {"xl", 40},  {"x", 10},   {"ix", 9},  {"v", 5},    {"iv", 4},  {"i", 1},
};

// The roman numeral of a value in its usual form, in lower case or in capitals; written
// at `at`, it takes at most romanNumeralRoom(value) bytes.
std::string romanNumeral(int value, bool upper);
char* putRomanNumeral(char* at, int value, bool upper);
constexpr size_t romanNumeralRoom(int value) {
    // An m for each thousand; below a thousand "dccclxxxviii" is the longest.
    return value > 0 ? static_cast<size_t>(value) / 1000 + 12 : 0;
}
// The value of a roman numeral in its usual form ("iv", "XII"), or 0; `upper` tells its case.
int romanValue(std::string_view text, bool& upper);

} // namespace kestralo
