#include "references.h"

#include <cctype>
#include <cstring>

namespace kestralo {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Whether `s` starts with `word` (lower-case letters) in any case, then a blank.
bool startsWithWord(std::string_view s, std::string_view word) {
    if (s.size() <= word.size() || s[word.size()] != ' ') return false;
    // A letter and its capital differ in the bit 0x20 alone.
    for (size_t i = 0; i < word.size(); ++i)
        if ((s[i] | 0x20) != word[i]) return false;
    return true;
}

// The place of the first `c` in `s`, or npos; the texts are a few bytes long, shorter
// than the call of a library search costs.
size_t findByte(std::string_view s, char c) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == c) return i;
    return std::string_view::npos;
}

// A page number: arabic digits (at most 9 of them) or a roman numeral.
bool parsePage(std::string_view s, PageStyle& style, int& value) {
    if (s.empty()) return false;
    if (std::isdigit(static_cast<unsigned char>(s[0]))) {
        if (s.size() > 9) return false;
        value = 0;
        for (char c : s) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            value = value * 10 + (c - '0');
        }
        style = PageStyle::arabic;
        return true;
    }
    bool upper = false;
    value = romanValue(s, upper);
    style = upper ? PageStyle::roman_upper : PageStyle::roman_lower;
    return value > 0;
}

} // namespace

Reference classifyReference(std::string_view text) {
    Reference ref;
    ref.text = text;
    if (startsWithWord(text, "see")) {
        std::string_view rest = trim(text.substr(4));
        if (startsWithWord(rest, "also")) {
            ref.kind = ReferenceKind::see_also;
            ref.target = trim(rest.substr(5));
        } else {
            ref.kind = ReferenceKind::see;
            ref.target = rest;
        }
        if (ref.target.empty()) ref.kind = ReferenceKind::other;
        return ref;
    }
    const size_t dash = findByte(text, '-');
    std::string_view start = trim(text.substr(0, dash));
    if (!parsePage(start, ref.style, ref.first)) return ref;
    ref.last = ref.first;
    if (dash != std::string_view::npos) {
        std::string_view end = trim(text.substr(dash + 1));
        PageStyle end_style;
        if (!parsePage(end, end_style, ref.last) || end_style != ref.style || ref.last < ref.first)
            return ref;
        ref.range = true;
    }
    ref.kind = ReferenceKind::page;
    return ref;
}

namespace {

// The forms of the hundreds, tens and ones of a roman numeral: ten each, of at most four
// letters, in lower case and in capitals.
struct RomanForms {
    char letters[2][3][10][4];
    unsigned char lengths[10];
};
constexpr RomanForms roman_forms = [] {
    constexpr const char* lower[3][10] = {
        {"", "c", "cc", "ccc", "cd", "d", "dc", "dcc", "dccc", "cm"},
        {"", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"},
        {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"},
    };
    RomanForms forms{};
    for (int place = 0; place < 3; ++place)
        for (int digit = 0; digit < 10; ++digit) {
            size_t length = 0;
            for (; lower[place][digit][length]; ++length) {
                const char c = lower[place][digit][length];
                forms.letters[0][place][digit][length] = c;
                forms.letters[1][place][digit][length] = static_cast<char>(c - 'a' + 'A');
            }
            forms.lengths[digit] = static_cast<unsigned char>(length);
        }
    return forms;
}();

} // namespace

char* putRomanNumeral(char* at, int value, bool upper) {
    if (value <= 0) return at;
    // An m for each thousand, then the hundreds, tens and ones, each form written as four
    // bytes at once.
    const int thousands = value / 1000;
    std::memset(at, upper ? 'M' : 'm', static_cast<size_t>(thousands));
    at += thousands;
    const int digits[3] = {value / 100 % 10, value / 10 % 10, value % 10};
    for (int place = 0; place < 3; ++place) {
        std::memcpy(at, roman_forms.letters[upper][place][digits[place]], 4);
        at += roman_forms.lengths[digits[place]];
    }
    return at;
}

std::string romanNumeral(int value, bool upper) {
    std::string out(romanNumeralRoom(value), '\0');
    out.resize(static_cast<size_t>(putRomanNumeral(out.data(), value, upper) - out.data()));
    return out;
}

int romanValue(std::string_view text, bool& upper) {
    constexpr size_t longest = 15;
    if (text.empty() || text.size() > longest) return 0;
    auto is_capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    upper = is_capital(text[0]);
    char lower_bytes[longest];
    for (size_t i = 0; i < text.size(); ++i) {
        if (is_capital(text[i]) != upper) return 0;
        lower_bytes[i] = static_cast<char>(text[i] | (upper ? 0x20 : 0));
    }
    const char* p = lower_bytes;
    const char* const end = p + text.size();
    // The usual form read part by part: the thousands as m's, then each of the hundreds,
    // tens and ones in the longest of its forms that the text goes on with. A longer form
    // of a place goes on with letters that no form of the places after it starts with, so
    // the longest is the only fit.
    auto at = [&](size_t i, char letter) {
        return static_cast<size_t>(end - p) > i && p[i] == letter;
    };
    auto place = [&](char one, char five, char ten) {
        int digit = 0;
        if (at(0, one) && (at(1, five) || at(1, ten))) {
            digit = at(1, five) ? 4 : 9;
            p += 2;
            return digit;
        }
        if (at(0, five)) {
            digit = 5;
            ++p;
        }
        for (int ones = 0; ones < 3 && at(0, one); ++ones, ++p) ++digit;
        return digit;
    };
    int value = 0;
    for (; p < end && *p == 'm'; ++p) value += 1000;
    value += 100 * place('c', 'd', 'm');
    value += 10 * place('x', 'l', 'c');
    value += place('i', 'v', 'x');
    return p == end ? value : 0;
}

void parseReferences(std::string_view field, std::vector<Reference>& refs) {
    refs.clear();
    forEachReference(field, [&](const Reference& ref) { refs.push_back(ref); });
}

} // namespace kestralo
