// The UTF-8 form of the field editor, by way of the code page 437 one.
#include "editor.h"

#include "cp437.h"
#include "item_text.h"

#include <algorithm>
#include <vector>

namespace kestralo {

EditorExit editText(std::string& text, Field field, int max_chars, int& column, EditMode mode,
                    EditorSettings& editor) {
    // For a width of 10 this gives 11 zero bytes; the loop fills at most 9, so a closing zero is
    // always left for the code page editor.
    std::vector<char> buffer(static_cast<size_t>(std::max(field.width, 1)) + 1, '\0');
    size_t at = 0;
    for (size_t pos = 0; pos < text.size() && at + 1 < static_cast<size_t>(field.width);) {
        char32_t c;
        pos += decodeUtf8(std::string_view(text).substr(pos), c);
        const int byte = unicodeToCp437(c);
        buffer[at++] = static_cast<char>(byte > 0 ? byte : '?');
    }
    (void)max_chars;
    // That editor counts the cursor in screen columns: field column 10 and place 3 give 13, and
    // the subtraction after the edit turns it back.
    int screen_column = field.column + column;
    const EditorExit exit = editText(buffer.data(), field, screen_column, mode, editor);
    column = screen_column - field.column;
    text = cp437ToUtf8(buffer.data());
    return exit;
}

} // namespace kestralo
