// Text from outside in UTF-8, read into the texts of an entry: escapes undone, checked for
// what an entry cannot hold, in Unicode's composed form (NFC).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

// What is wrong with a character of a text, and its column (1-based, counted in characters
// from the start of the line, a byte that is no UTF-8 counting as one).
struct TextProblem {
    enum Kind { malformed, refused, zero };
    Kind kind;
    int column;
    char32_t c; // the character, or the byte when it is malformed
};

// Reads `text`, whose first character stands in column `column`, into `out` (emptied
// first): with `escapes`, the escapes of the tab-separated form (\t \n \r \\ \xHH) give
// their bytes. Bytes that are no UTF-8 and zero bytes are left out and listed in `problems`;
// the rest is put in NFC, and with `check_characters` every character that an item cannot
// hold (isAcceptableInItem) is listed too. Returns the column just after the text.
int readText(std::string_view text, int column, bool escapes, bool check_characters,
             std::vector<TextProblem>& problems, std::string& out);

// The characters of a UTF-8 text (columns it takes).
int utf8Length(std::string_view text);

} // namespace kestralo
