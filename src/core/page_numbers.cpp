#include "page_numbers.h"

#include <algorithm>
#include <charconv>

namespace kestralo {

namespace {

constexpr std::size_t most_digits = 9;
// Longer numerals than this are no page of any book (64 letters reach past 60000).
constexpr std::size_t most_roman_letters = 64;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// The forms of the hundreds, tens and ones of a roman numeral, in lower case.
constexpr std::string_view roman_places[3][10] = {
    {"", "c", "cc", "ccc", "cd", "d", "dc", "dcc", "dccc", "cm"},
    {"", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"},
    {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"},
};

void appendRoman(std::string& out, int value, bool upper) {
    const std::size_t start = out.size();
    out.append(static_cast<std::size_t>(value / 1000), 'm');
    out += roman_places[0][value / 100 % 10];
    out += roman_places[1][value / 10 % 10];
    out += roman_places[2][value % 10];
    if (upper)
        for (std::size_t i = start; i < out.size(); ++i) out[i] = static_cast<char>(out[i] - 0x20);
}

int romanLetterValue(char lower) {
    switch (lower) {
    case 'i': return 1;
    case 'v': return 5;
    case 'x': return 10;
    case 'l': return 50;
    case 'c': return 100;
    case 'd': return 500;
    case 'm': return 1000;
    default: return 0;
    }
}

// The value of a roman numeral in its usual form, or nothing. The letters are summed with
// the subtractive rule, and the text is the numeral only when the usual form of that sum
// is the text itself: that turns away "iiii", "ic", "vx" and the like in one test.
std::optional<Page> readRoman(std::string_view text) {
    if (text.empty() || text.size() > most_roman_letters) return std::nullopt;
    const bool upper = text[0] >= 'A' && text[0] <= 'Z';
    std::string lower(text);
    for (char& c : lower) {
        const bool capital = c >= 'A' && c <= 'Z';
        if (capital != upper) return std::nullopt;
        if (capital) c = static_cast<char>(c + 0x20);
        if (romanLetterValue(c) == 0) return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        const int here = romanLetterValue(lower[i]);
        const int next = i + 1 < lower.size() ? romanLetterValue(lower[i + 1]) : 0;
        value += here < next ? -here : here;
    }
    if (value <= 0) return std::nullopt;
    std::string usual;
    appendRoman(usual, value, false);
    if (usual != lower) return std::nullopt;
    return Page{upper ? Numbering::roman_upper : Numbering::roman_lower, value};
}

} // namespace

std::optional<Page> readPage(std::string_view text) {
    if (allDigits(text)) {
        if (text.size() > most_digits) return std::nullopt;
        int value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return Page{Numbering::arabic, value};
    }
    return readRoman(text);
}

void appendPage(std::string& out, Page page) {
    if (page.numbering == Numbering::arabic) {
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof digits, page.value);
        out.append(digits, written.ptr);
        return;
    }
    appendRoman(out, page.value, page.numbering == Numbering::roman_upper);
}

std::string pageText(Page page) {
    std::string out;
    appendPage(out, page);
    return out;
}

PageArgument parsePageArgument(std::string_view text) {
    if (text.empty()) return {{}, PageArgumentError::empty};
    if (text[0] == '-' && allDigits(text.substr(1))) return {{}, PageArgumentError::negative};
    if (allDigits(text)) {
        // Leading zeros may make a long text of a small number; the digits after them tell
        // whether it is too large, whatever their count.
        text.remove_prefix(std::min(text.find_first_not_of('0'), text.size() - 1));
        if (text.size() > most_digits) return {{}, PageArgumentError::too_large};
    }
    const std::optional<Page> page = readPage(text);
    if (!page) return {{}, PageArgumentError::not_a_page};
    if (page->value > largest_page_argument) return {{}, PageArgumentError::too_large};
    return {*page, PageArgumentError::none};
}

} // namespace kestralo
