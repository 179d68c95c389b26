// The single-line field editor through which every text is typed.
#pragma once

#include "keys.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

// Exit codes of editText; the values are fixed.
enum class EditorExit : int {
    stay = 0,
    save = 1,
    esc = 2,
    up = 3,
    down = 4,
    right = 5,
    left = 6,
    cr = 7,
    pgup = 8,
    pgdn = 9,
    c_end = 10,
    c_home = 11,
    del = 12,
    undo = 13, // Ctrl+Z: the last change to the index taken back
    redo = 14, // Ctrl+Y: made again
};
inline constexpr int code_count = 15;

// A field on the screen: its first column and its row, its width in cells, and the
// attribute it is drawn in.
struct Field {
    int column;
    int row;
    int width;
    int attribute;
};

// Whether a typed character goes in before the one at the cursor or over it.
enum class InsertMode { insert, overwrite };

// The editor's settings that last for the run.
struct EditorSettings {
    InsertMode insert_mode = InsertMode::insert; // Ins switches it
};

// Which exit keys end the editing; the others are ignored.
enum class EditMode {
    requester,  // only Enter and Esc; the text is shown and the cursor put after it
    name_list,  // a requester over a list: Enter, Esc, and the Up and Down arrows
    no_paging,  // every exit key but PgUp, PgDn, Ctrl+Home and Ctrl+End
    every_exit, // every exit key
};

// What a form adds to the keys of one field, without the editor knowing where it comes from.
struct FieldAids {
    // The text proposed to follow `typed`, the whole text with the cursor at its end: shown
    // dim after the cursor, within the field, and taken by End; empty for none.
    std::function<std::string(std::string_view typed)> proposal;
    // An extended key (by scan code) that puts a new text in the field, the cursor at its
    // end: `apply` gives it from the text there, or nothing to refuse the key with a beep.
    struct TextKey {
        int scan;
        std::function<std::optional<std::string>(std::string_view text)> apply;
    };
    std::vector<TextKey> text_keys;
};

// Edits `text`, UTF-8 in NFC, in `field` until an exit key that `mode` takes; returns its
// exit code. The text holds `max_chars` characters at most and scrolls sideways when it is
// longer than the field, with "«" in the first cell while text is hidden to the left and
// "»" in the last while text is hidden to the right. `column` is the cursor's place in
// characters from the start of the text, and follows the cursor. A character typed or
// pasted goes in when an item may hold it (isAcceptableInItem, after NFC); a combining mark
// straight after the letter it joins becomes one character with it. F3 shows the current
// help (help.h) and the editing goes on.
EditorExit editText(std::string& text, Field field, int max_chars, int& column, EditMode mode,
                    EditorSettings& editor);
// The same with the form's `aids` for this field.
EditorExit editText(std::string& text, Field field, int max_chars, int& column, EditMode mode,
                    EditorSettings& editor, const FieldAids& aids);
// The same for a text of code page 437 bytes that takes up to field.width - 1 of them, with
// the cursor at screen column `column`: a character goes in when the code page has it
// (dashes, curly quotes and the no-break space as their plain forms).
EditorExit editText(char* text, Field field, int& column, EditMode mode, EditorSettings& editor);
// The cursor of the insert mode: underline to insert, block to overwrite.
void setCursorType(InsertMode mode);

} // namespace kestralo
