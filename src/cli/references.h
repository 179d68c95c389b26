// The references of an entry read one by one: page numbers, roman numerals, ranges of
// them, and see / see also references.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

enum class ref_kind {
    page,     // a page number, or a range of page numbers
    see,      // "see X"
    see_also, // "see also X"
    other,    // anything else
};

// How a page is numbered; page numbers of one style sort together, in this order.
enum class page_style { roman_lower = 0, roman_upper = 1, arabic = 2 };

struct Reference {
    ref_kind kind = ref_kind::other;
    std::string_view text; // the reference as written, blanks around it removed
    page_style style = page_style::arabic;
    int first = 0;           // the page, or the first page of a range
    int last = 0;            // the same page, or the last page of a range
    bool range = false;      // written as two pages joined by '-'
    std::string_view target; // what a see or see also reference names
};

// The references of a references field, split at its commas, into `refs` (emptied
// first); empty parts are left out. The texts are views of `field`.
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
