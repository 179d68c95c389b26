// The single-line field editor through which every text is typed.
#pragma once

#include "keys.h"

#include <string>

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
    help = 12,
    del = 13,
};
inline constexpr int code_count = 14;

// A field on the screen: its first column and its row, its width in cells (the text
// takes one cell less at most), and the attribute its blanks are drawn in.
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
    no_paging,  // every exit key but PgUp, PgDn, Ctrl+Home and Ctrl+End
    every_exit, // every exit key
};

// Edits `text` in `field` with the cursor at screen column `column`, which follows the
// cursor, until an exit key that `mode` takes; returns its exit code.
EditorExit editText(char* text, Field field, int& column, EditMode mode, EditorSettings& editor);
// Edits the UTF-8 text `text` of at most `max_chars` characters in `field`, with the
// cursor at character `column` of the text, which follows the cursor, until an exit key
// that `mode` takes; returns its exit code.
EditorExit editText(std::string& text, Field field, int max_chars, int& column, EditMode mode,
                    EditorSettings& editor);
// The cursor of the insert mode: underline to insert, block to overwrite.
void setCursorType(InsertMode mode);

} // namespace kestralo
