// The field editor: one line of text in a field of the screen, edited by its keys. The
// text is held as code points; what it may hold depends on its form (UTF-8 for an entry,
// or the code page 437 bytes of the older texts).
#include "editor.h"

#include "collation.h"
#include "console.h"
#include "cp437.h"
#include "help.h"
#include "messages.h"
#include "screen.h"

#include <algorithm>
#include <string_view>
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

std::u32string codePoints(std::string_view utf8) {
    std::u32string out;
    char32_t c;
    while (const std::size_t taken = decodeUtf8(utf8, c)) {
        utf8.remove_prefix(taken);
        out += c;
    }
    return out;
}

std::string utf8Of(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) appendUtf8(out, c);
    return out;
}

// ---- What a text may hold ----

enum class TextForm { utf8, cp437 };

// The code page 437 byte of a character held as it is (not folded into another); -1 when
// the code page does not show it.
int exactCp437(char32_t c) {
    for (int byte = 1; byte < 256; ++byte)
        if (cp437_to_unicode[byte] == c) return byte;
    return -1;
}

// The characters a text of `form` holds for the typed characters `typed` (in NFC), or
// nothing when it cannot hold them. U+FFFD stands for input that was not UTF-8.
std::u32string storedForm(TextForm form, std::u32string typed) {
    for (char32_t& c : typed) {
        if (c == U'\uFFFD') return {};
        if (form == TextForm::utf8) {
            if (!isAcceptableInItem(c)) return {};
        } else {
            const int byte = unicodeToCp437(c);
            if (byte < 0) return {};
            c = cp437_to_unicode[byte];
        }
    }
    return typed;
}

// The one character that NFC makes of `base` and `mark`; 0 when they stay apart or the
// text cannot hold what they make.
char32_t joined(TextForm form, char32_t base, char32_t mark) {
    const std::u32string together = codePoints(normalizeNfc(utf8Of(std::u32string{base, mark})));
    if (together.size() != 1) return 0;
    const std::u32string stored = storedForm(form, together);
    return stored == together ? together[0] : 0;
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
    {key::ctrl_z, EditorExit::undo},
    {key::ctrl_y, EditorExit::redo},
    {extendedKey(key::shift_tab), EditorExit::up},
    {extendedKey(key::f2), EditorExit::save},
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

// Which exit codes end the editing in each mode, for key `k`; the others are ignored.
EditorExit filterExit(EditorExit exitcode, EditMode mode, Key k) {
    // Over a list the arrows step through it; Tab and Shift+Tab do not.
    if (mode == EditMode::name_list && (k == extendedKey(key::up) || k == extendedKey(key::down)))
        return exitcode;
    if (mode == EditMode::requester || mode == EditMode::name_list)
        return (exitcode == EditorExit::cr || exitcode == EditorExit::esc) ? exitcode
                                                                           : EditorExit::stay;
    if (mode == EditMode::no_paging &&
        (exitcode == EditorExit::pgup || exitcode == EditorExit::pgdn ||
         exitcode == EditorExit::c_end || exitcode == EditorExit::c_home))
        return EditorExit::stay;
    return exitcode;
}

// ---- One editing of a field ----

// The text and the cursor's place in it, in characters; `first` is the first character
// the field shows, and `undo` holds the text for F1.
struct FieldEdit {
    Field field;
    int max_chars;
    TextForm form;
    EditorSettings& editor;
    std::u32string text;
    int cursor = 0;
    int first = 0;
    std::u32string undo;
    bool just_typed = false; // the key being handled put the character before the cursor
    bool leaving = false;    // the field is left: no proposal shows any more
    const FieldAids* aids = nullptr;
    // The proposal for the text `proposed_for`, worked out again when the text changes.
    std::u32string proposal;
    std::u32string proposed_for;

    FieldEdit(Field f, int most, TextForm held_as, EditorSettings& settings, std::u32string start)
        : field(f), max_chars(most), form(held_as), editor(settings), text(std::move(start)) {}

    int length() const { return static_cast<int>(text.size()); }
};

// Whether the field shows the marks of text hidden to the left and to the right, with the
// view starting at character `first`.
bool hiddenLeft(int first) {
    return first > 0;
}
bool hiddenRight(const FieldEdit& e, int first) {
    return e.length() > first + e.field.width;
}

// Moves the view as little as it takes to show the cursor off the marks' cells, and
// leaves no blank cells past the cursor's place after the text while text is hidden left.
void scrollToCursor(FieldEdit& e) {
    const int width = e.field.width;
    if (e.length() < width || width < 3) {
        e.first = 0;
        return;
    }
    e.first = std::clamp(e.first, 0, e.length() + 1 - width);
    if (e.cursor < e.first + (hiddenLeft(e.first) ? 1 : 0)) e.first = std::max(0, e.cursor - 1);
    const int last_cell = e.first + width - 1 - (hiddenRight(e, e.first) ? 1 : 0);
    if (e.cursor > last_cell) {
        // The cursor goes to the last cell when no text is hidden beyond it, else to the one
        // before the right mark.
        e.first = e.cursor - (width - 1);
        if (hiddenRight(e, e.first)) ++e.first;
    }
}

// ---- The proposal ----

// What the form proposes after the text while the cursor is at its end; empty otherwise.
const std::u32string& currentProposal(FieldEdit& e) {
    static const std::u32string none;
    if (!e.aids || !e.aids->proposal || e.leaving || e.text.empty() || e.cursor != e.length())
        return none;
    if (e.proposed_for != e.text) {
        e.proposal = codePoints(e.aids->proposal(utf8Of(e.text)));
        e.proposed_for = e.text;
    }
    return e.proposal;
}

// The proposal's colour: dark grey on the field's background.
int proposalAttribute(const Field& field) {
    return (field.attribute & 0xF0) | 0x08;
}

// Draws the field's cells from the view, the proposal dim in the cells after the cursor,
// and puts the cursor in its cell.
void showField(FieldEdit& e) {
    scrollToCursor(e);
    const int width = e.field.width;
    const std::u32string& proposal = currentProposal(e);
    const int attribute = screenModel().attr;
    gotoxy(e.field.column, e.field.row);
    // The cells go out in runs of one attribute.
    std::string run;
    int run_attribute = e.field.attribute;
    const auto put = [&](char32_t c, int cell_attribute) {
        if (cell_attribute != run_attribute) {
            textattr(run_attribute);
            putText(run);
            run.clear();
            run_attribute = cell_attribute;
        }
        appendUtf8(run, c);
    };
    for (int cell = 0; cell < width; ++cell) {
        const int at = e.first + cell;
        const int past_text = at - e.length();
        if (cell == 0 && hiddenLeft(e.first))
            put(U'«', e.field.attribute);
        else if (cell == width - 1 && hiddenRight(e, e.first))
            put(U'»', e.field.attribute);
        else if (past_text < 0)
            put(e.text[at], e.field.attribute);
        else if (past_text < static_cast<int>(proposal.size()))
            put(proposal[past_text], proposalAttribute(e.field));
        else
            put(U' ', e.field.attribute);
    }
    textattr(run_attribute);
    putText(run);
    textattr(attribute);
    gotoxy(e.field.column + e.cursor - e.first, e.field.row);
}

// The cursor shape of the insert mode, the cursor kept on the text and the text kept for
// undo; a requester puts the cursor after the text.
void startEditing(FieldEdit& e, int column, EditMode mode) {
    setCursorType(e.editor.insert_mode);
    e.cursor = std::clamp(column, 0, e.length());
    if (mode == EditMode::requester || mode == EditMode::name_list) e.cursor = e.length();
    e.undo = e.text;
    showField(e);
}

// ---- Typing ----

// Characters at the cursor, put in before the one there or over it; refused when the text
// cannot take them and there is nothing to overwrite.
void typeCharacters(FieldEdit& e, std::u32string_view typed) {
    const bool overwrite = e.editor.insert_mode == InsertMode::overwrite;
    const int count = static_cast<int>(typed.size());
    const int growth = overwrite ? std::max(0, e.cursor + count - e.length()) : count;
    if (growth > 0 && e.length() + growth > e.max_chars) {
        refuse();
        return;
    }
    if (overwrite)
        e.text.replace(e.cursor, std::min(count, e.length() - e.cursor), typed);
    else
        e.text.insert(e.cursor, typed);
    e.cursor += count;
    e.just_typed = true;
}

// A character typed: one that NFC joins with the letter typed just before it (a combining
// mark) makes one character with it, which a further mark may join too; the others go in
// as the text can hold them.
void typeCharacter(FieldEdit& e, char32_t c, bool after_typed) {
    if (after_typed) {
        if (const char32_t letter = joined(e.form, e.text[e.cursor - 1], c)) {
            e.text[e.cursor - 1] = letter;
            e.just_typed = true;
            return;
        }
    }
    const std::u32string stored = storedForm(e.form, codePoints(normalizeNfc(utf8Of({&c, 1}))));
    if (stored.empty())
        refuse();
    else
        typeCharacters(e, stored);
}

void switchInsertMode(FieldEdit& e) {
    InsertMode& mode = e.editor.insert_mode;
    mode = mode == InsertMode::insert ? InsertMode::overwrite : InsertMode::insert;
    setCursorType(mode);
}

// ---- Moving ----

void toStart(FieldEdit& e) {
    if (e.cursor == 0)
        refuse();
    else
        e.cursor = 0;
}

// End at the end of the text takes the proposal, when there is one and it fits.
void toEnd(FieldEdit& e) {
    if (e.cursor < e.length()) {
        e.cursor = e.length();
        return;
    }
    const std::u32string proposal = currentProposal(e);
    if (proposal.empty() || e.length() + static_cast<int>(proposal.size()) > e.max_chars) {
        refuse();
        return;
    }
    e.text += proposal;
    e.cursor = e.length();
}

// A key of the form's that puts a new text in the field; false when the form has none.
bool textKey(FieldEdit& e, int scan) {
    if (!e.aids) return false;
    for (const FieldAids::TextKey& text_key : e.aids->text_keys) {
        if (text_key.scan != scan) continue;
        const std::optional<std::string> now = text_key.apply(utf8Of(e.text));
        std::u32string characters = now ? codePoints(normalizeNfc(*now)) : std::u32string{};
        if (!now || static_cast<int>(characters.size()) > e.max_chars) {
            refuse();
        } else {
            e.text = std::move(characters);
            e.cursor = e.length();
        }
        return true;
    }
    return false;
}

// Left at the first column leaves the field, and so does Right past the text.
EditorExit stepLeft(FieldEdit& e) {
    if (e.cursor == 0) return EditorExit::left;
    --e.cursor;
    return EditorExit::stay;
}

EditorExit stepRight(FieldEdit& e) {
    if (e.cursor >= e.length()) return EditorExit::right;
    ++e.cursor;
    return EditorExit::stay;
}

// ---- Deleting ----

void backspace(FieldEdit& e) {
    if (e.cursor == 0) {
        refuse();
        return;
    }
    e.text.erase(--e.cursor, 1);
}

void deleteAtCursor(FieldEdit& e) {
    if (e.cursor >= e.length())
        refuse();
    else
        e.text.erase(e.cursor, 1);
}

// Alt+X: the field blanked, its text kept for undo.
void clearField(FieldEdit& e) {
    e.undo = std::exchange(e.text, {});
    e.cursor = e.first = 0;
}

// F1: the text kept for undo shown again, the cursor at its start.
void undoEdits(FieldEdit& e) {
    e.text = e.undo;
    e.cursor = e.first = 0;
}

// ---- The keys that edit ----

// Backspace, or a character typed; the other control characters are ignored.
void characterKey(FieldEdit& e, char32_t c, bool after_typed) {
    if (c == key::backspace)
        backspace(e);
    else if (!isIgnoredControl(c))
        typeCharacter(e, c, after_typed);
}

// The extended keys that edit and move; left and right may leave the field, and the
// keys the editor has no use for are ignored.
EditorExit commandKey(FieldEdit& e, int scan) {
    if (textKey(e, scan)) return EditorExit::stay;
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

// Edits the text held in `e` from the cursor at character `column` until an exit key that
// `mode` takes; `column` follows the cursor.
EditorExit runEditing(FieldEdit& e, int& column, EditMode mode) {
    startEditing(e, column, mode);
    EditorExit exitcode = EditorExit::stay;
    while (exitcode == EditorExit::stay) {
        const Key k = getKeyWithHelp();
        const bool after_typed = std::exchange(e.just_typed, false);
        exitcode = exitFor(k);
        if (exitcode == EditorExit::stay) {
            if (k.extended)
                exitcode = commandKey(e, static_cast<int>(k.code));
            else
                characterKey(e, k.code, after_typed);
        }
        exitcode = filterExit(exitcode, mode, k);
        e.leaving = exitcode != EditorExit::stay;
        showField(e);
    }
    column = e.cursor;
    setCursorShape(0);
    return exitcode;
}

} // namespace

void setCursorType(InsertMode mode) {
    setCursorShape(mode == InsertMode::overwrite ? 1 : 2);
}

EditorExit editText(std::string& text, Field field, int max_chars, int& column, EditMode mode,
                    EditorSettings& editor) {
    return editText(text, field, max_chars, column, mode, editor, FieldAids{});
}

EditorExit editText(std::string& text, Field field, int max_chars, int& column, EditMode mode,
                    EditorSettings& editor, const FieldAids& aids) {
    FieldEdit e(field, max_chars, TextForm::utf8, editor, codePoints(normalizeNfc(text)));
    e.aids = &aids;
    const EditorExit exitcode = runEditing(e, column, mode);
    text = normalizeNfc(utf8Of(e.text));
    return exitcode;
}

EditorExit editText(char* text, Field field, int& column, EditMode mode, EditorSettings& editor) {
    std::u32string characters;
    for (const char* p = text; *p; ++p)
        characters += cp437_to_unicode[static_cast<unsigned char>(*p)];
    FieldEdit e(field, field.width - 1, TextForm::cp437, editor, std::move(characters));
    int place = column - field.column;
    const EditorExit exitcode = runEditing(e, place, mode);
    column = field.column + place;
    char* out = text;
    for (char32_t c : e.text) *out++ = static_cast<char>(exactCp437(c));
    *out = '\0';
    return exitcode;
}

} // namespace kestralo
