/*
 * Tests and rewrites the text of an item whose levels are parted by level_separator, keeping no
 * state between calls. Only cleanItem treats blanks specially; the other functions take them as
 * part of a level.
 */
#include "item_shape.h"

#include "collation.h"

namespace kestralo {

std::string cleanItem(std::string_view item) {
    std::string out;
    out.reserve(item.size());
    bool blank_pending = false; // a blank seen since the last character kept
    for (const char c : item) {
        if (c == ' ') {
            blank_pending = true;
            continue;
        }
        // A blank goes in only between two characters of one level.
        if (blank_pending && !out.empty() && out.back() != level_separator && c != level_separator)
            out.push_back(' ');
        blank_pending = false;
        out.push_back(c);
    }
    // A blank still pending here stood at the end of the item, so it is dropped by never being
    // written.
    return out;
}

bool hasEmptyLevel(std::string_view item) {
    // An empty item gives false. A level of blanks alone counts as filled: "a^ ^b" passes until
    // cleanItem has made it "a^^b".
    return item.starts_with(level_separator) || item.ends_with(level_separator) ||
           item.find("^^") != std::string_view::npos;
}

std::string carriedPath(std::string_view item) {
    const std::size_t last = item.rfind(level_separator);
    std::string path(last == std::string_view::npos ? item : item.substr(0, last));
    path.push_back(level_separator);
    return path;
}

std::optional<std::string> flippedLevels(std::string_view item) {
    const std::size_t first = item.find(level_separator);
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = item.find(level_separator, first + 1);
    const std::string_view heading = item.substr(0, first);
    const std::string_view sub = item.substr(
        first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    std::string out(sub);
    out.push_back(level_separator);
    out += heading;
    // The rest brings its own caret: in "a^b^c" `second` is 3, so "^c" goes behind "b^a".
    if (second != std::string_view::npos) out += item.substr(second);
    return out;
}

} // namespace kestralo
