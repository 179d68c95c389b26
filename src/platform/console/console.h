// The 80x25 text console: a model of cells, cursor, attribute and cursor shape that
// the program draws into, shown by the installed back end whenever it waits.
#pragma once

#include "backend.h"

#include <string_view>

namespace kestralo {

inline constexpr int screen_cols = 80;
inline constexpr int screen_rows = 25;

// One character cell: the Unicode character it shows (one column wide) and its attribute.
struct Cell {
    char32_t ch = U' ';
    unsigned char attr = 0x07;
};

struct ScreenModel {
    Cell cells[screen_rows][screen_cols];
    int curx = 1; // 1-based column
    int cury = 1; // 1-based row
    int attr = 0x07;
    int cursor_shape = 2; // 0 hidden, 1 block, 2 underline
};

// The back end that shows the model and reads keys; the caller keeps it alive. Null
// installs the idle one, which shows nothing and has no keys.
void setBackend(Backend* backend);
const ScreenModel& screenModel();
// Puts back a model read before: every cell, the cursor, the attribute and the cursor shape.
void restoreScreenModel(const ScreenModel& saved);
void resetConsole();
// Shows the model at once: the model reaches the terminal by itself only when a key is
// read, so a message that announces long work calls this before the work starts.
void presentNow();

// Text output at the cursor, in the current attribute. cputs, cprintf and putch take the
// program's own text, code page 437 bytes, and show the characters those bytes stand for;
// putText takes UTF-8, one cell a character.
void gotoxy(int col, int row);
void textattr(int attr);
void cputs(const char* text);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void putch(int ch);
// A byte that is not UTF-8, and a control character, shows as U+FFFD.
void putText(std::string_view utf8);
void clreol();
void clrscr();
int wherex();
int wherey();
void setCursorShape(int shape);

// Video services: a run of one character (a code page 437 byte) with an attribute from
// the cursor, the cursor not moving; and blanking a rectangle given 0-based, inclusive.
void videoWriteRun(unsigned char ch, int attr, int count);
void videoBlankRect(int col0, int row0, int col1, int row1, int attr);

// Keyboard: the next key, whole, shown the model first; and whether one is waiting.
// Either ends the program when the back end hangs up (see Backend::hangUpSignal).
Key getKey();
bool keyWaiting();

// What ends the program at a hang-up, given the signal: it keeps the program's unsaved
// work, gives the terminal back and ends the process. Without one, or when it returns,
// the process ends at once with status 128 + signal.
using HangUpAction = void (*)(int signal);
void setHangUpAction(HangUpAction action);

// Speaker.
void sound(int hz);
void delay(int ms);
void nosound();

} // namespace kestralo
