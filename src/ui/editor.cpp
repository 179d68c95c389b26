#include "editor.h"

#include "console.h"
#include "cp437.h"
#include "messages.h"
#include "screen.h"

#include <cstring>
#include <utility>

namespace kestralo {

namespace {

void refuse() {
    beep(250);
}

// The control characters that the editor ignores, Backspace aside.
bool isIgnoredControl(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

// A combining diacritical mark, which a paste of decomposed text sends after its letter.
bool isCombiningMark(char32_t c) {
    return c >= 0x300 && c <= 0x36F;
}

// ---- The exit keys ----

// The keys that only end the editing, each with its exit code.
struct KeyExit {
    Key key;
    EditorExit exit;
};
constexpr KeyExit exit_keys[] = {
    {key::tab, EditorExit::down},
    {key::enter, EditorExit::cr},
    {key::escape, EditorExit::esc},
    {extendedKey(key::shift_tab), EditorExit::up},
    {extendedKey(key::f2), EditorExit::save},
    {extendedKey(key::f3), EditorExit::help},
    {extendedKey(key::f10), EditorExit::del},
    {extendedKey(key::up), EditorExit::up},
    {extendedKey(key::pgup), EditorExit::pgup},
    {extendedKey(key::down), EditorExit::down},
    {extendedKey(key::pgdn), EditorExit::pgdn},
    {extendedKey(key::ctrl_end), EditorExit::c_end},
    {extendedKey(key::ctrl_home), EditorExit::c_home},
};

// The exit code of key `k`; stay when it is not an exit key.
EditorExit exitFor(Key k) {
    for (const KeyExit& e : exit_keys)
        if (e.key == k) return e.exit;
    return EditorExit::stay;
}

// Which exit codes end the editing in each mode; the others are ignored.
EditorExit filterExit(EditorExit exitcode, EditMode mode) {
    if (mode == EditMode::requester)
        return (exitcode == EditorExit::cr || exitcode == EditorExit::esc) ? exitcode
                                                                           : EditorExit::stay;
    if (mode == EditMode::no_paging &&
        (exitcode == EditorExit::pgup || exitcode == EditorExit::pgdn ||
         exitcode == EditorExit::c_end || exitcode == EditorExit::c_home))
        return EditorExit::stay;
    return exitcode;
}

// ---- One editing of a field ----

// The text with its end and the cursor's place in it, and the cursor's screen column,
// which moves with the place; `undo` holds the text for F1.
struct FieldEdit {
    Field field;
    EditorSettings& editor;
    int& column;
    char* text;
    char* end = nullptr;
    char* cursor = nullptr;
    char undo[81] = {};
    bool just_typed = false; // the key being handled put the character before the cursor
};

// The cursor shape of the insert mode, the cursor column kept on the text and the text
// kept for undo; a requester shows the text with the cursor after it.
void startEditing(FieldEdit& e, EditMode mode) {
    setCursorType(e.editor.insert_mode);
    const int length = static_cast<int>(std::strlen(e.text));
    e.end = e.text + length;
    if (e.column < e.field.column) e.column = e.field.column;
    if (e.column > e.field.column + length) e.column = e.field.column + length;
    e.cursor = e.text + (e.column - e.field.column);
    std::strncpy(e.undo, e.text, sizeof e.undo - 1);
    e.undo[sizeof e.undo - 1] = '\0';

    if (mode == EditMode::requester && length > 0) {
        gotoxy(e.field.column, e.field.row);
        cputs(e.text);
        e.cursor = e.end;
        e.column = e.field.column + length;
    }
    gotoxy(e.column, e.field.row);
}

// ---- Typing ----

// Writes text from the cursor and puts the cursor back where it was.
void writeFrom(const char* text, int col, int row) {
    gotoxy(col, row);
    cputs(text);
    gotoxy(col, row);
}

// A character at the cursor, put in before the one there or over it; refused when the
// field is full and there is nothing to overwrite.
void typeCharacter(FieldEdit& e, int c) {
    const int length = static_cast<int>(e.end - e.text);
    const bool on_text = e.cursor < e.end;
    const bool overwrite = e.editor.insert_mode == InsertMode::overwrite;
    if (length >= e.field.width - 1 && !(overwrite && on_text)) {
        refuse();
        return;
    }
    if (!on_text || overwrite) {
        *e.cursor = static_cast<char>(c);
        putch(c);
        if (!on_text) ++e.end;
    } else {
        std::memmove(e.cursor + 1, e.cursor, e.end - e.cursor + 1);
        *e.cursor = static_cast<char>(c);
        ++e.end;
        writeFrom(e.cursor, e.column, e.field.row);
        gotoxy(e.column + 1, e.field.row);
    }
    ++e.cursor;
    ++e.column;
    e.just_typed = true;
}

// A combining mark straight after the character it belongs to (`after_typed`: the key
// before typed the character before the cursor) makes one letter with it, where code page
// 437 holds that letter; otherwise it is refused.
void combineWithTyped(FieldEdit& e, char32_t mark, bool after_typed) {
    const char32_t composed =
        after_typed
            ? composeWithMark(cp437_to_unicode[static_cast<unsigned char>(e.cursor[-1])], mark)
            : 0;
    const int byte = composed ? unicodeToCp437(composed) : -1;
    if (byte < 0) {
        refuse();
        return;
    }
    e.cursor[-1] = static_cast<char>(byte);
    gotoxy(e.column - 1, e.field.row);
    putch(byte);
}

void switchInsertMode(FieldEdit& e) {
    InsertMode& mode = e.editor.insert_mode;
    mode = mode == InsertMode::insert ? InsertMode::overwrite : InsertMode::insert;
    setCursorType(mode);
}

// ---- Moving ----

void toStart(FieldEdit& e) {
    if (e.cursor == e.text) {
        refuse();
        return;
    }
    e.cursor = e.text;
    e.column = e.field.column;
    gotoxy(e.column, e.field.row);
}

void toEnd(FieldEdit& e) {
    if (e.cursor >= e.end) {
        refuse();
        return;
    }
    e.column += static_cast<int>(e.end - e.cursor);
    e.cursor = e.end;
    gotoxy(e.column, e.field.row);
}

// Left at the first column leaves the field, and so does Right past the text.
EditorExit stepLeft(FieldEdit& e) {
    if (e.column <= e.field.column) return EditorExit::left;
    --e.cursor;
    gotoxy(--e.column, e.field.row);
    return EditorExit::stay;
}

EditorExit stepRight(FieldEdit& e) {
    if (e.cursor >= e.end) return EditorExit::right;
    ++e.cursor;
    gotoxy(++e.column, e.field.row);
    return EditorExit::stay;
}

// ---- Deleting ----

// Removes the character at the cursor: the rest moves one place left and is rewritten,
// a blank covers the old last cell, and the cursor stays.
void removeAtCursor(FieldEdit& e) {
    std::memmove(e.cursor, e.cursor + 1, e.end - e.cursor);
    --e.end;
    gotoxy(e.column, e.field.row);
    cputs(e.cursor);
    putch(' ');
    gotoxy(e.column, e.field.row);
}

void backspace(FieldEdit& e) {
    if (e.column <= e.field.column) {
        refuse();
        return;
    }
    --e.cursor;
    --e.column;
    removeAtCursor(e);
}

void deleteAtCursor(FieldEdit& e) {
    if (e.cursor >= e.end) {
        refuse();
        return;
    }
    removeAtCursor(e);
}

// Alt+X: the field blanked, its text kept for undo.
void clearField(FieldEdit& e) {
    gotoxy(e.field.column, e.field.row);
    cputRepeated(' ', e.field.attribute, e.field.width);
    std::strcpy(e.undo, e.text);
    e.text[0] = '\0';
    e.end = e.cursor = e.text;
    e.column = e.field.column;
}

// F1: the text kept for undo shown again, the cursor at its start.
void undoEdits(FieldEdit& e) {
    std::strcpy(e.text, e.undo);
    gotoxy(e.field.column, e.field.row);
    cputRepeated(' ', e.field.attribute, e.field.width);
    cputs(e.text);
    e.end = e.text + std::strlen(e.text);
    e.cursor = e.text;
    e.column = e.field.column;
    gotoxy(e.column, e.field.row);
}

// ---- The keys that edit ----

// Backspace, or a character typed, held as its code page 437 byte (dashes, curly quotes
// and the no-break space as their plain forms); a character that the code page lacks is
// refused and the other control characters are ignored.
void characterKey(FieldEdit& e, char32_t c, bool after_typed) {
    if (c == key::backspace) {
        backspace(e);
    } else if (isCombiningMark(c)) {
        combineWithTyped(e, c, after_typed);
    } else if (!isIgnoredControl(c)) {
        const int byte = unicodeToCp437(c);
        if (byte < 0)
            refuse();
        else
            typeCharacter(e, byte);
    }
}

// The extended keys that edit and move; left and right may leave the field, and the
// keys the editor has no use for are ignored.
EditorExit commandKey(FieldEdit& e, int scan) {
    switch (scan) {
    case key::alt_x: clearField(e); break;
    case key::f1: undoEdits(e); break;
    case key::home: toStart(e); break;
    case key::left: return stepLeft(e);
    case key::right: return stepRight(e);
    case key::end: toEnd(e); break;
    case key::ins: switchInsertMode(e); break;
    case key::del: deleteAtCursor(e); break;
    default: break;
    }
    return EditorExit::stay;
}

} // namespace

void setCursorType(InsertMode mode) {
    setCursorShape(mode == InsertMode::overwrite ? 1 : 2);
}

EditorExit editText(char* text, Field field, int& column, EditMode mode, EditorSettings& editor) {
    FieldEdit e{field, editor, column, text};
    startEditing(e, mode);
    EditorExit exitcode = EditorExit::stay;
    while (exitcode == EditorExit::stay) {
        const Key k = getKey();
        const bool after_typed = std::exchange(e.just_typed, false);
        exitcode = exitFor(k);
        if (exitcode == EditorExit::stay) {
            if (k.extended) {
                exitcode = commandKey(e, static_cast<int>(k.code));
            } else {
                characterKey(e, k.code, after_typed);
            }
        }
        *e.end = '\0';
        exitcode = filterExit(exitcode, mode);
    }
    setCursorShape(0);
    return exitcode;
}

} // namespace kestralo
