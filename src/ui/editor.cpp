#include "editor.h"

#include "console.h"
#include "messages.h"
#include "screen.h"

#include <cstring>
#include <span>

namespace kestralo {

namespace {

void refuse() {
    beep(250);
}

// Printable ASCII and the letters and signs of code page 437; its control glyphs,
// DEL and the no-break space at 0xFF are not typed.
bool typeable(int key) {
    return (key >= 0x20 && key <= 0x7E) || (key >= 0x80 && key <= 0xFE);
}

// The keys that only end the editing, each with its exit code: plain keys by their
// character code, extended keys by their scan code.
struct KeyExit {
    int key;
    code exit;
};
constexpr KeyExit plain_exits[] = {
    {key::tab, code::down},
    {key::enter, code::cr},
    {key::escape, code::esc},
};
constexpr KeyExit extended_exits[] = {
    {key::shift_tab, code::up},     {key::f2, code::save},   {key::f3, code::help},
    {key::f10, code::del},          {key::up, code::up},     {key::pgup, code::pgup},
    {key::down, code::down},        {key::pgdn, code::pgdn}, {key::ctrl_end, code::c_end},
    {key::ctrl_home, code::c_home},
};

// The exit code of key `k` in `table`; stay when it is not there.
code exitFor(std::span<const KeyExit> table, int k) {
    for (const KeyExit& e : table)
        if (e.key == k) return e.exit;
    return code::stay;
}

// Which exit codes end the editing in each mode; the others are ignored.
code filterExit(code exitcode, int mode) {
    if (mode == 1) return (exitcode == code::cr || exitcode == code::esc) ? exitcode : code::stay;
    if (mode == 2 && (exitcode == code::pgup || exitcode == code::pgdn || exitcode == code::c_end ||
                      exitcode == code::c_home))
        return code::stay;
    return exitcode;
}

// Writes text from the cursor and puts the cursor back where it was.
void writeFrom(const char* text, int col, int row) {
    gotoxy(col, row);
    cputs(text);
    gotoxy(col, row);
}

// Removes the character at `pos` (on screen at `col`): the rest moves one place left
// and is rewritten, a blank covers the old last cell, and the cursor stays at `col`.
void removeAt(char* pos, char*& end, int col, int row) {
    std::memmove(pos, pos + 1, end - pos);
    --end;
    gotoxy(col, row);
    cputs(pos);
    putch(' ');
    gotoxy(col, row);
}

} // namespace

void setCurType(int mode) {
    _setcursortype(mode == 1 ? 1 : 2);
}

code getStr(char* string_start, int left_marg, int row, int field_len, int* col, int colors,
            int mode, int& t_mode) {
    char undobuffer[81];
    setCurType(t_mode);
    int string_len = static_cast<int>(std::strlen(string_start));
    char* string_end = string_start + string_len;
    if (*col < left_marg) *col = left_marg;
    if (*col > left_marg + string_len) *col = left_marg + string_len;
    char* string_pos = string_start + (*col - left_marg);
    std::strncpy(undobuffer, string_start, sizeof undobuffer - 1);
    undobuffer[sizeof undobuffer - 1] = '\0';

    if (mode == 1 && string_len > 0) {
        gotoxy(left_marg, row);
        cputs(string_start);
        string_pos = string_end;
        *col = left_marg + string_len;
    }
    gotoxy(*col, row);

    code exitcode = code::stay;
    while (exitcode == code::stay) {
        const Key k = getKey();
        int key1 = k.extended ? 0 : k.code;
        int key2 = k.extended ? k.code : 0;
        if (code exit = key1 != 0 ? exitFor(plain_exits, key1) : exitFor(extended_exits, key2);
            exit != code::stay) {
            exitcode = exit;
        } else if (key1 != 0) {
            switch (key1) {
            case key::backspace:
                if (*col > left_marg) {
                    --string_pos;
                    --*col;
                    removeAt(string_pos, string_end, *col, row);
                } else {
                    refuse();
                }
                break;
            default:
                if (typeable(key1)) {
                    int length = static_cast<int>(string_end - string_start);
                    bool on_text = string_pos < string_end;
                    if (length >= field_len - 1 && !(t_mode == 1 && on_text)) {
                        refuse();
                        break;
                    }
                    if (!on_text || t_mode == 1) {
                        *string_pos = static_cast<char>(key1);
                        putch(key1);
                        if (!on_text) ++string_end;
                    } else {
                        std::memmove(string_pos + 1, string_pos, string_end - string_pos + 1);
                        *string_pos = static_cast<char>(key1);
                        ++string_end;
                        writeFrom(string_pos, *col, row);
                        gotoxy(*col + 1, row);
                    }
                    ++string_pos;
                    ++*col;
                }
                break;
            }
        } else {
            switch (key2) {
            case key::alt_x:
                gotoxy(left_marg, row);
                cputNC(' ', colors, field_len);
                std::strcpy(undobuffer, string_start);
                string_start[0] = '\0';
                string_end = string_pos = string_start;
                *col = left_marg;
                break;
            case key::f1:
                std::strcpy(string_start, undobuffer);
                gotoxy(left_marg, row);
                cputNC(' ', colors, field_len);
                cputs(string_start);
                string_len = static_cast<int>(std::strlen(string_start));
                string_end = string_start + string_len;
                string_pos = string_start;
                *col = left_marg;
                gotoxy(*col, row);
                break;
            case key::home:
                if (string_pos != string_start) {
                    string_pos = string_start;
                    *col = left_marg;
                    gotoxy(*col, row);
                } else {
                    refuse();
                }
                break;
            case key::left:
                if (*col > left_marg) {
                    --string_pos;
                    gotoxy(--*col, row);
                } else {
                    exitcode = code::left;
                }
                break;
            case key::right:
                if (string_pos < string_end) {
                    ++string_pos;
                    gotoxy(++*col, row);
                } else {
                    exitcode = code::right;
                }
                break;
            case key::end:
                if (string_pos < string_end) {
                    *col += static_cast<int>(string_end - string_pos);
                    string_pos = string_end;
                    gotoxy(*col, row);
                } else {
                    refuse();
                }
                break;
            case key::ins:
                t_mode = -t_mode;
                setCurType(t_mode);
                break;
            case key::del:
                if (string_pos < string_end) {
                    removeAt(string_pos, string_end, *col, row);
                } else {
                    refuse();
                }
                break;
            default: break;
            }
        }
        *string_end = '\0';
        exitcode = filterExit(exitcode, mode);
    }
    _setcursortype(0);
    return exitcode;
}

} // namespace kestralo
