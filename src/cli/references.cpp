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

// The usual reference read in one pass: a page in arabic digits, or a range of two,
// written as the general reading below takes them; false for anything else.
bool readArabicPages(std::string_view text, Reference& ref) {
    const char* p = text.data();
    const char* end = p + text.size();
    auto number = [&](int& value) {
        const char* start = p;
        value = 0;
        for (; p < end && *p >= '0' && *p <= '9' && p - start < 9; ++p)
            value = value * 10 + (*p - '0');
        return p > start && (p == end || *p < '0' || *p > '9');
    };
    auto blanks = [&] {
        while (p < end && *p == ' ') ++p;
    };
    if (!number(ref.first)) return false;
    ref.last = ref.first;
    blanks();
    if (p < end) {
        if (*p++ != '-') return false;
        blanks();
        if (!number(ref.last) || p != end || ref.last < ref.first) return false;
        ref.range = true;
    }
    ref.kind = ref_kind::page;
    ref.style = page_style::arabic;
    return true;
}

Reference classify(std::string_view text) {
    Reference ref;
    ref.text = text;
    if (readArabicPages(text, ref)) return ref;
    ref = Reference{};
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

} // namespace

char* putRomanNumeral(char* at, int value, bool upper) {
    for (const RomanStep& step : roman_steps)
        for (; value >= step.value; value -= step.value)
            for (const char* c = step.numeral; *c; ++c)
                *at++ = upper ? static_cast<char>(*c - 'a' + 'A') : *c;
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
    // Read greedily; a letter that begins no numeral makes the text none.
    int value = 0;
    for (std::string_view rest = lower; !rest.empty();) {
        bool matched = false;
        for (const RomanStep& step : roman_steps) {
            if (rest.starts_with(step.numeral)) {
                value += step.value;
                rest.remove_prefix(std::char_traits<char>::length(step.numeral));
                matched = true;
                break;
            }
        }
        if (!matched) return 0;
    }
    // The usual form only: the numeral made from the value must be the text. Each letter
    // read adds at most 1000, so the numeral has room on the stack.
    char numeral[romanNumeralRoom(1000 * static_cast<int>(longest))];
    const char* end = putRomanNumeral(numeral, value, false);
    return std::string_view(numeral, static_cast<size_t>(end - numeral)) == lower ? value : 0;
}

void parseReferences(std::string_view field, std::vector<Reference>& refs) {
    refs.clear();
    const char* p = field.data();
    const char* const end = p + field.size();
    while (p < end) {
        const char* comma = p;
        while (comma < end && *comma != ',') ++comma;
        const char* first = p;
        const char* last = comma;
        while (first < last && *first == ' ') ++first;
        while (last > first && last[-1] == ' ') --last;
        if (first < last) refs.push_back(classify({first, static_cast<size_t>(last - first)}));
        p = comma + 1;
    }
}

} // namespace kestralo
