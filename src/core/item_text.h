// Counting and cutting the UTF-8 texts of an entry by characters, and its levels.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestralo {

// The characters (code points) of a UTF-8 text; every character an entry may hold takes
// one column on the screen.
std::size_t charCount(std::string_view text);
// The bytes of the first `chars` characters of `text` (all of it when it has fewer).
std::size_t bytesOfChars(std::string_view text, std::size_t chars);
// The item's heading: its text up to the first caret.
std::string_view headingOf(std::string_view item);
// The levels of an item: one more than its carets.
int levelCount(std::string_view item);
// The first `columns` characters of `text`, the last of them "»" when the text is longer.
std::string cutWithMark(std::string_view text, std::size_t columns);

} // namespace kestralo
