// The ncursesw back end: the only file that includes curses. It shows the cell model
// with the code page 437 glyphs and the PC palette at the top left of the terminal,
// decodes the terminal's keys into PC key codes, rings the bell for the speaker, and
// restores the terminal on every way out.
#include "terminal.h"

#include "console.h"
#include "cp437.h"
#include "keys.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace kestralo {

namespace {

// PC colour numbers in curses order.
constexpr short pc_to_curses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Curses keys and the PC scan codes they stand for.
struct KeyMap {
    int curses_key;
    int scan;
};
constexpr KeyMap key_table[] = {
    {KEY_BTAB, key::shift_tab}, {KEY_F(1), key::f1},    {KEY_F(2), key::f2},
    {KEY_F(3), key::f3},        {KEY_F(4), key::f4},    {KEY_F(5), key::f5},
    {KEY_F(6), key::f6},        {KEY_F(7), key::f7},    {KEY_F(8), key::f8},
    {KEY_F(9), key::f9},        {KEY_F(10), key::f10},  {KEY_HOME, key::home},
    {KEY_UP, key::up},          {KEY_PPAGE, key::pgup}, {KEY_LEFT, key::left},
    {KEY_RIGHT, key::right},    {KEY_END, key::end},    {KEY_DOWN, key::down},
    {KEY_NPAGE, key::pgdn},     {KEY_IC, key::ins},     {KEY_DC, key::del},
    {KEY_A1, key::home},        {KEY_C1, key::end},     {KEY_A3, key::pgup},
    {KEY_C3, key::pgdn},
};

// Codes of our own for keys that some terminfo entries lack.
constexpr int own_ctrl_home = KEY_MAX + 1;
constexpr int own_ctrl_end = KEY_MAX + 2;
int ctrl_home_key = own_ctrl_home; // the entry's kHOM5 code where it has one
int ctrl_end_key = own_ctrl_end;

bool started = false;
bool sixteen_colours = false;
struct termios saved_termios;
bool have_saved_termios = false;
char restore_sequence[256]; // written by the signal handler, which may not call curses
size_t restore_length = 0;

void appendCapability(const char* name) {
    char* cap = tigetstr(const_cast<char*>(name));
    if (!cap || cap == reinterpret_cast<char*>(-1)) return;
    size_t n = std::strlen(cap);
    if (restore_length + n >= sizeof restore_sequence) return;
    std::memcpy(restore_sequence + restore_length, cap, n);
    restore_length += n;
}

void restoreFromSignal() {
    if (restore_length) {
        ssize_t ignored = write(STDOUT_FILENO, restore_sequence, restore_length);
        (void)ignored;
    }
    if (have_saved_termios) tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
}

extern "C" void onEndSignal(int sig) {
    restoreFromSignal();
    _exit(128 + sig);
}

extern "C" void onFatalSignal(int sig) {
    restoreFromSignal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void installSignalHandlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onEndSignal;
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(sig, &action, nullptr);
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &action, nullptr);
}

// Home and End and their Ctrl forms arrive differently from terminal to terminal.
void defineKeyFallbacks() {
    auto lookUp = [](const char* name, int& code) {
        char* seq = tigetstr(const_cast<char*>(name));
        if (seq && seq != reinterpret_cast<char*>(-1)) {
            int found = key_defined(seq);
            if (found > 0) code = found;
        }
    };
    lookUp("kHOM5", ctrl_home_key);
    lookUp("kEND5", ctrl_end_key);
    struct Fallback {
        const char* sequence;
        int code;
    };
    // screen-256color has no kHOM5/kEND5; xterm-256color expects other Home/End
    // sequences than tmux sends (ESC[1~, ESC[4~) and than application mode gives (ESC O H/F).
    const Fallback fallbacks[] = {
        {"\033[1;5H", own_ctrl_home}, {"\033[1;5F", own_ctrl_end}, {"\033[1~", KEY_HOME},
        {"\033[4~", KEY_END},         {"\033OH", KEY_HOME},        {"\033OF", KEY_END},
    };
    for (const Fallback& f : fallbacks)
        if (key_defined(f.sequence) <= 0) define_key(f.sequence, f.code);
}

void initColours() {
    if (!has_colors()) return;
    start_color();
    sixteen_colours = COLORS >= 16 && COLOR_PAIRS >= 129;
    if (sixteen_colours) {
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg)
                init_pair(static_cast<short>(bg * 16 + fg + 1),
                          static_cast<short>(pc_to_curses[fg & 7] + (fg & 8)), pc_to_curses[bg]);
    } else {
        // 64 pairs: pair 0 is fixed, so light grey on light grey falls on it.
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 8; ++fg) {
                int pair = (bg * 8 + fg + 1) % 64;
                if (pair) init_pair(static_cast<short>(pair), pc_to_curses[fg], pc_to_curses[bg]);
            }
    }
}

void cellStyle(unsigned char attr, attr_t& attrs, short& pair) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
    if (!has_colors()) {
        if (bg == 7) attrs |= A_REVERSE;
        if (fg & 8) attrs |= A_BOLD;
        pair = 0;
    } else if (sixteen_colours) {
        pair = static_cast<short>(bg * 16 + fg + 1);
    } else {
        pair = static_cast<short>((bg * 8 + (fg & 7) + 1) % 64);
        if (fg & 8) attrs |= A_BOLD;
    }
}

bool bigEnough() {
    return LINES >= screen_rows && COLS >= screen_cols;
}

void showSizeNotice() {
    erase();
    attrset(A_NORMAL);
    mvaddstr(0, 0, "KESTRALO needs a terminal of 80 columns and 25 rows.");
    mvprintw(1, 0, "This one has %d columns and %d rows: please make it larger.", COLS, LINES);
    curs_set(0);
    refresh();
}

struct TerminalBackend : Backend {
    std::deque<int> waiting; // keys decoded by keyWaiting, not yet handed over
    const ScreenModel* last_model = nullptr;

    void present(const ScreenModel& model) override {
        last_model = &model;
        if (!bigEnough()) {
            showSizeNotice();
            return;
        }
        for (int row = 0; row < screen_rows; ++row) {
            for (int col = 0; col < screen_cols; ++col) {
                const Cell& cell = model.cells[row][col];
                wchar_t glyph[2] = {static_cast<wchar_t>(cp437_to_unicode[cell.ch]), 0};
                attr_t attrs;
                short pair;
                cellStyle(cell.attr, attrs, pair);
                cchar_t cc;
                setcchar(&cc, glyph, attrs, pair, nullptr);
                // The bottom right cell reports an error with scrolling off, but shows.
                mvadd_wch(row, col, &cc);
            }
        }
        static const int shapes[3] = {0, 2, 1};
        curs_set(shapes[model.cursor_shape]);
        move(model.cury - 1, model.curx - 1);
        refresh();
    }

    // One key in PC codes, or -1 when none came (non-blocking reads only).
    int decode(bool block) {
        for (;;) {
            timeout(block ? -1 : 0);
            wint_t ch;
            int kind = wget_wch(stdscr, &ch);
            if (kind == ERR) return -1;
            if (kind == KEY_CODE_YES) {
                int k = static_cast<int>(ch);
                if (k == KEY_RESIZE) {
                    clear();
                    if (last_model) present(*last_model);
                    continue;
                }
                if (k == ctrl_home_key) return extendedKey(key::ctrl_home);
                if (k == ctrl_end_key) return extendedKey(key::ctrl_end);
                if (k == KEY_BACKSPACE) return key::backspace;
                if (k == KEY_ENTER) return key::enter;
                for (const KeyMap& m : key_table)
                    if (m.curses_key == k) return extendedKey(m.scan);
                continue; // a key the PC keyboard does not have
            }
            if (ch == key::escape) {
                // Alt+X comes as Esc with the x already waiting.
                timeout(0);
                wint_t next;
                int more = wget_wch(stdscr, &next);
                if (more == OK && (next == 'x' || next == 'X')) return extendedKey(key::alt_x);
                if (more == OK) unget_wch(static_cast<wchar_t>(next));
                if (more == KEY_CODE_YES) ungetch(static_cast<int>(next));
                return key::escape;
            }
            if (ch == 127) return key::backspace; // the DEL byte many terminals send for Backspace
            if (ch == 0) continue;
            if (ch < 128) return static_cast<int>(ch);
            // Characters outside ASCII have no key of their own here.
        }
    }

    int readKey() override {
        if (!waiting.empty()) {
            int k = waiting.front();
            waiting.pop_front();
            return k;
        }
        return decode(true);
    }

    bool keyWaiting() override {
        if (!waiting.empty()) return true;
        int k = decode(false);
        if (k < 0) return false;
        waiting.push_back(k);
        return true;
    }

    void playTone(int, int ms) override {
        ::beep();
        napms(ms);
    }

    void wait(int ms) override { napms(ms); }
};

TerminalBackend* the_backend = nullptr;

bool useUtf8Locale() {
    if (std::setlocale(LC_ALL, "")) {
        const char* codeset = nl_langinfo(CODESET);
        if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0))
            return true;
    }
    return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
}

} // namespace

Backend* startTerminal(std::string& error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal";
        return nullptr;
    }
    if (!useUtf8Locale()) {
        error = "no UTF-8 locale is available for the screen's glyphs";
        return nullptr;
    }
    have_saved_termios = tcgetattr(STDIN_FILENO, &saved_termios) == 0;
    if (!newterm(nullptr, stdout, stdin)) {
        error = "cannot use the terminal type in TERM";
        return nullptr;
    }
    started = true;
    restore_length = 0;
    appendCapability("sgr0");
    appendCapability("cnorm");
    appendCapability("rmkx");
    appendCapability("rmcup");
    installSignalHandlers();
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    use_extended_names(TRUE);
    if (!std::getenv("ESCDELAY")) set_escdelay(25);
    initColours();
    defineKeyFallbacks();
    the_backend = new TerminalBackend;
    return the_backend;
}

void stopTerminal() {
    if (!started) return;
    started = false;
    curs_set(1);
    endwin();
    delete the_backend;
    the_backend = nullptr;
}

} // namespace kestralo
