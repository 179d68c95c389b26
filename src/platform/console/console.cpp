// The console model and the conio-style operations on it. Nothing here scrolls:
// output that runs off the last column continues on the next row and stops at
// the bottom right cell.
#include "console.h"

#include "cp437.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace kestralo {

namespace {

// The back end while none is installed: it shows nothing, never has a key waiting and
// makes no sound. Nothing may wait for a key from it: a read ends the program.
struct IdleBackend : Backend {
    void present(const ScreenModel&) override {}
    Key readKey() override {
        std::fputs("kestralo: a key was read with no console back end installed\n", stderr);
        std::abort();
    }
    bool keyWaiting() override { return false; }
    void playTone(int, int) override {}
    void wait(int) override {}
};

IdleBackend idle_backend;
ScreenModel model;
Backend* backend = &idle_backend;
int sounding_hz = 0;
std::chrono::steady_clock::time_point last_poll_present;
HangUpAction hang_up_action = nullptr;

int clampCol(int col) {
    return col < 1 ? 1 : (col > screen_cols ? screen_cols : col);
}
int clampRow(int row) {
    return row < 1 ? 1 : (row > screen_rows ? screen_rows : row);
}

void present() {
    backend->present(model);
}

// A key read or looked for at a hang-up is the last thing the program does.
void endAtHangUp() {
    const int signal = backend->hangUpSignal();
    if (!signal) return;
    if (hang_up_action) hang_up_action(signal);
    std::_Exit(128 + signal);
}

} // namespace

void setBackend(Backend* b) {
    backend = b ? b : &idle_backend;
}

const ScreenModel& screenModel() {
    return model;
}

void restoreScreenModel(const ScreenModel& saved) {
    model = saved;
}

void resetConsole() {
    model = ScreenModel{};
    sounding_hz = 0;
}

void presentNow() {
    present();
}

void gotoxy(int col, int row) {
    model.curx = clampCol(col);
    model.cury = clampRow(row);
}

void textattr(int attr) {
    model.attr = attr & 0xFF;
}

namespace {

// The character of a code page 437 byte.
char32_t fromCp437(int byte) {
    return cp437_to_unicode[static_cast<unsigned char>(byte)];
}

// C0 and C1 controls and DEL would reach the terminal as control codes.
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// One character at the cursor, which moves on as cputs moves it.
void putCharacter(char32_t c) {
    Cell& cell = model.cells[model.cury - 1][model.curx - 1];
    cell.ch = c;
    cell.attr = static_cast<unsigned char>(model.attr);
    if (model.curx < screen_cols) {
        ++model.curx;
    } else if (model.cury < screen_rows) {
        model.curx = 1;
        ++model.cury;
    }
}

} // namespace

void putch(int ch) {
    putCharacter(fromCp437(ch));
}

void cputs(const char* text) {
    for (const char* p = text; *p; ++p) putch(*p);
}

void putText(std::string_view utf8) {
    char32_t c;
    while (const std::size_t taken = decodeUtf8(utf8, c)) {
        utf8.remove_prefix(taken);
        putCharacter(isControl(c) ? U'\uFFFD' : c);
    }
}

int cprintf(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    cputs(buffer);
    return n;
}

void clreol() {
    for (int col = model.curx; col <= screen_cols; ++col) {
        model.cells[model.cury - 1][col - 1] = Cell{U' ', static_cast<unsigned char>(model.attr)};
    }
}

void clrscr() {
    for (auto& row : model.cells)
        for (auto& cell : row) cell = Cell{U' ', static_cast<unsigned char>(model.attr)};
    model.curx = 1;
    model.cury = 1;
}

int wherex() {
    return model.curx;
}
int wherey() {
    return model.cury;
}

void setCursorShape(int shape) {
    model.cursor_shape = (shape >= 0 && shape <= 2) ? shape : 2;
}

void videoWriteRun(unsigned char ch, int attr, int count) {
    const Cell cell{fromCp437(ch), static_cast<unsigned char>(attr)};
    int col = model.curx, row = model.cury;
    for (int i = 0; i < count; ++i) {
        model.cells[row - 1][col - 1] = cell;
        if (++col > screen_cols) {
            col = 1;
            if (++row > screen_rows) break;
        }
    }
}

void videoBlankRect(int col0, int row0, int col1, int row1, int attr) {
    for (int row = row0; row <= row1; ++row) {
        if (row < 0 || row >= screen_rows) continue;
        for (int col = col0; col <= col1; ++col) {
            if (col < 0 || col >= screen_cols) continue;
            model.cells[row][col] = Cell{U' ', static_cast<unsigned char>(attr)};
        }
    }
}

void setHangUpAction(HangUpAction action) {
    hang_up_action = action;
}

Key getKey() {
    present();
    const Key k = backend->readKey();
    endAtHangUp();
    return k;
}

bool keyWaiting() {
    // Polled once per printed entry: show progress now and then, not at every poll.
    auto now = std::chrono::steady_clock::now();
    if (now - last_poll_present > std::chrono::milliseconds(50)) {
        last_poll_present = now;
        present();
    }
    const bool waiting = backend->keyWaiting();
    endAtHangUp();
    return waiting;
}

void sound(int hz) {
    sounding_hz = hz;
}

void delay(int ms) {
    present();
    if (sounding_hz > 0)
        backend->playTone(sounding_hz, ms);
    else
        backend->wait(ms);
}

void nosound() {
    sounding_hz = 0;
}

} // namespace kestralo
