/*
 * Measures and cuts UTF-8 text by its bytes, counting each one that does not continue a character,
 * and finds levels by their carets.
 */
#include "item_text.h"

#include <algorithm>

namespace kestralo {

namespace {

bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::size_t charCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !continuationByte(c); }));
}

std::size_t bytesOfChars(std::string_view text, std::size_t chars) {
    std::size_t at = 0;
    for (; at < text.size(); ++at) {
        if (continuationByte(text[at])) continue;
        // Stopping only at the start of the next character keeps a cut from splitting one: "é1"
        // with `chars` 1 gives 2 bytes.
        if (chars == 0) return at;
        --chars;
    }
    return at;
}

std::string_view headingOf(std::string_view item) {
    return item.substr(0, item.find('^'));
}

int levelCount(std::string_view item) {
    return 1 + static_cast<int>(std::count(item.begin(), item.end(), '^'));
}

std::string cutWithMark(std::string_view text, std::size_t columns) {
    if (columns == 0) return {};
    if (charCount(text) <= columns) return std::string(text);
    // One column is kept for the mark: five characters in 3 columns become two and the mark.
    std::string out(text.substr(0, bytesOfChars(text, columns - 1)));
    out += "\u00BB";
    return out;
}

} // namespace kestralo
