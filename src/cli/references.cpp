#include "references.h"

#include <cctype>
#include <strings.h>

namespace kestralo {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool startsWithWord(std::string_view s, std::string_view word) {
    return s.size() > word.size() && s[word.size()] == ' ' &&
           strncasecmp(s.data(), word.data(), word.size()) == 0;
}

// The place of the first `c` in `s`, or npos; the texts are a few bytes long, shorter
// than the call of a library search costs.
size_t findByte(std::string_view s, char c) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == c) return i;
    return std::string_view::npos;
}

// A page number: arabic digits (at most 9 of them) or a roman numeral.
bool parsePage(std::string_view s, page_style& style, int& value) {
    if (s.empty()) return false;
    if (std::isdigit(static_cast<unsigned char>(s[0]))) {
        if (s.size() > 9) return false;
        value = 0;
        for (char c : s) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            value = value * 10 + (c - '0');
        }
        style = page_style::arabic;
        return true;
    }
    bool upper = false;
    value = romanValue(s, upper);
    style = upper ? page_style::roman_upper : page_style::roman_lower;
    return value > 0;
}

} // namespace

Reference classifyReference(std::string_view text) {
    Reference ref;
    ref.text = text;
    if (startsWithWord(text, "see")) {
        std::string_view rest = trim(text.substr(4));
        if (startsWithWord(rest, "also")) {
            ref.kind = ref_kind::see_also;
            ref.target = trim(rest.substr(5));
        } else {
            ref.kind = ref_kind::see;
            ref.target = rest;
        }
        if (ref.target.empty()) ref.kind = ref_kind::other;
        return ref;
    }
    const size_t dash = findByte(text, '-');
    std::string_view start = trim(text.substr(0, dash));
    if (!parsePage(start, ref.style, ref.first)) return ref;
    ref.last = ref.first;
    if (dash != std::string_view::npos) {
        std::string_view end = trim(text.substr(dash + 1));
        page_style end_style;
        if (!parsePage(end, end_style, ref.last) || end_style != ref.style || ref.last < ref.first)
            return ref;
        ref.range = true;
    }
    ref.kind = ref_kind::page;
    return ref;
}

char* putRomanNumeral(char* at, int value, bool upper) {
    if (value <= 0) return at;
    // An m for each thousand, then the hundreds, tens and ones, each one of ten forms of
    // at most four letters, written four at a time.
    static constexpr char forms[3][10][5] = {
        {"", "c", "cc", "ccc", "cd", "d", "dc", "dcc", "dccc", "cm"},
        {"", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"},
        {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"},
    };
    static constexpr unsigned char lengths[10] = {0, 1, 2, 3, 2, 1, 2, 3, 4, 2};
    const char m = upper ? 'M' : 'm';
    for (int thousands = value / 1000; thousands > 0; --thousands) *at++ = m;
    const int digits[3] = {value / 100 % 10, value / 10 % 10, value % 10};
    for (int place = 0; place < 3; ++place) {
        const char* form = forms[place][digits[place]];
        for (int i = 0; i < 4; ++i)
            at[i] = upper && form[i] ? static_cast<char>(form[i] - 'a' + 'A') : form[i];
        at += lengths[digits[place]];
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
    upper = std::isupper(static_cast<unsigned char>(text[0])) != 0;
    char lower_bytes[longest];
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((std::isupper(c) != 0) != upper) return 0;
        lower_bytes[i] = static_cast<char>(std::tolower(c));
    }
    const std::string_view lower(lower_bytes, text.size());
    // Read as numerals in their usual form are read: a letter before a greater one takes
    // away. A text in any other form is no numeral, which the test below finds.
    auto letterValue = [](char c) {
        switch (c) {
        case 'i': return 1;
        case 'v': return 5;
        case 'x': return 10;
        case 'l': return 50;
        case 'c': return 100;
        case 'd': return 500;
        case 'm': return 1000;
        default: return 0;
        }
    };
    int value = 0;
    for (size_t i = 0; i < lower.size(); ++i) {
        const int letter = letterValue(lower[i]);
        if (!letter) return 0;
        const int next = i + 1 < lower.size() ? letterValue(lower[i + 1]) : 0;
        value += letter < next ? -letter : letter;
    }
    // The usual form only: the numeral made from the value must be the text. Each letter
    // read adds at most 1000, so the numeral has room on the stack.
    char numeral[romanNumeralRoom(1000 * static_cast<int>(longest))];
    const char* end = putRomanNumeral(numeral, value, false);
    return std::string_view(numeral, static_cast<size_t>(end - numeral)) == lower ? value : 0;
}

void parseReferences(std::string_view field, std::vector<Reference>& refs) {
    refs.clear();
    forEachReference(field, [&](const Reference& ref) { refs.push_back(ref); });
}

} // namespace kestralo
