// The ncursesw back end: the only file that includes curses. It shows the cell model's
// characters in the PC palette at the top left of the terminal, decodes the terminal's
// keys into PC key codes and typed UTF-8 into code points, rings the bell for the
// speaker, and restores the terminal on every way out. An ending signal, or input that
// ends or fails (the terminal has gone), is a hang-up that the key wait hands to the
// program, which keeps its work and ends.
#include "terminal.h"

#include "console.h"
#include "cp437.h"
#include "keys.h"

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <fcntl.h>
#include <langinfo.h>
#include <optional>
#include <poll.h>
#include <string>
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

// The curses codes of Ctrl+Home and Ctrl+End, which curses has no names for.
int ctrl_home_key = -1;
int ctrl_end_key = -1;

// The PC scan code of a curses key, or 0 for a key the PC keyboard does not have.
int pcScan(int curses_key) {
    if (curses_key == ctrl_home_key) return key::ctrl_home;
    if (curses_key == ctrl_end_key) return key::ctrl_end;
    for (const KeyMap& m : key_table)
        if (m.curses_key == curses_key) return m.scan;
    return 0;
}

constexpr int refusal_tone_ms = 250; // the length of the refusal beep

bool started = false;
bool sixteen_colours = false;
struct termios saved_termios;
bool have_saved_termios = false;
// The terminal's reset sequences, gathered at start-up while curses may be called: the
// signal handlers only write them out, since a handler may not call curses.
char restore_sequence[256];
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

// SIGTERM, SIGHUP and SIGINT are only recorded here: the key wait hands them to the
// program as a hang-up, and the program keeps its unsaved work before it ends. A byte on
// the wake pipe ends a wait for input, also one that began just after the signal came.
volatile std::sig_atomic_t ending_signal = 0;
int wake_pipe[2] = {-1, -1};

extern "C" void onEndingSignal(int sig) {
    if (!ending_signal) ending_signal = sig;
    const int saved_errno = errno;
    const char byte = 1;
    ssize_t ignored = write(wake_pipe[1], &byte, 1);
    (void)ignored;
    errno = saved_errno;
}

// SIGQUIT ends the program at once, the way out that waits for nothing.
extern "C" void onQuitSignal(int sig) {
    restoreFromSignal();
    _exit(128 + sig);
}

extern "C" void onFatalSignal(int sig) {
    restoreFromSignal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT};

void installSignalHandlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    // The calls a recorded signal interrupts go on; the wait for input is a poll, which
    // the signal ends whatever the flag says.
    action.sa_handler = onEndingSignal;
    action.sa_flags = SA_RESTART;
    for (int sig : ending_signals) sigaction(sig, &action, nullptr);
    action.sa_handler = onQuitSignal;
    action.sa_flags = 0;
    sigaction(SIGQUIT, &action, nullptr);
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &action, nullptr);
}

// The sequences that xterm, VT220-style terminals and the Linux console send for the
// keys the program reads, recognised whatever TERM says (terminals and multiplexers
// send these whether or not the terminfo entry lists them).
struct Fallback {
    const char* sequence;
    int code;
};
constexpr Fallback fallbacks[] = {
    {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},   {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)},  {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)},
    {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)},  {"\033[18~", KEY_F(7)}, {"\033[19~", KEY_F(8)},
    {"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)}, {"\033[[A", KEY_F(1)},  {"\033[[B", KEY_F(2)},
    {"\033[[C", KEY_F(3)},  {"\033[[D", KEY_F(4)},   {"\033[[E", KEY_F(5)},  {"\033[A", KEY_UP},
    {"\033[B", KEY_DOWN},   {"\033[C", KEY_RIGHT},   {"\033[D", KEY_LEFT},   {"\033OA", KEY_UP},
    {"\033OB", KEY_DOWN},   {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},   {"\033[H", KEY_HOME},
    {"\033OH", KEY_HOME},   {"\033[1~", KEY_HOME},   {"\033[F", KEY_END},    {"\033OF", KEY_END},
    {"\033[4~", KEY_END},   {"\033[2~", KEY_IC},     {"\033[3~", KEY_DC},    {"\033[5~", KEY_PPAGE},
    {"\033[6~", KEY_NPAGE}, {"\033[Z", KEY_BTAB},
};

// A key code that nothing is bound to, for a key curses has no code of its own for.
int freeKeyCode() {
    for (int code = KEY_MAX + 1;; ++code) {
        char* bound = keybound(code, 0);
        if (!bound) return code;
        std::free(bound);
    }
}

// The code of a Ctrl key: the one the entry binds to its capability `cap` where it
// has it, else the one xterm's sequence is bound to, else a free code; xterm's
// sequence is bound to it when nothing else claims that sequence.
int ctrlKeyCode(const char* cap, const char* xterm_sequence) {
    int code = 0;
    char* seq = tigetstr(const_cast<char*>(cap));
    if (seq && seq != reinterpret_cast<char*>(-1)) code = key_defined(seq);
    int xterm = key_defined(xterm_sequence);
    if (code <= 0) code = xterm > 0 ? xterm : freeKeyCode();
    if (xterm == 0) define_key(xterm_sequence, code);
    return code;
}

void defineKeyFallbacks() {
    ctrl_home_key = ctrlKeyCode("kHOM5", "\033[1;5H");
    ctrl_end_key = ctrlKeyCode("kEND5", "\033[1;5F");
    // A sequence that begins a longer binding, or that the entry binds to a key the
    // program reads, stays as it is; one bound to a key the program has no use for
    // (linux names ESC [ Z "kcbt2") is taken over.
    for (const Fallback& f : fallbacks) {
        int bound = key_defined(f.sequence);
        if (bound == 0 || (bound > 0 && !pcScan(bound))) define_key(f.sequence, f.code);
    }
}

// Whether TERM names a terminal we can draw on: one that terminfo knows and that can
// put the cursor anywhere.
bool usableTerminal(std::string& error) {
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        error = "cannot use the terminal type in TERM";
        return false;
    }
    char* cup = tigetstr(const_cast<char*>("cup"));
    bool addressable = cup && cup != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (!addressable) error = "the terminal type in TERM cannot move the cursor";
    return addressable;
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

// The character drawn for a cell: one that does not take exactly one column on the
// terminal (a wide, a combining or a control character) would move the rest of the row.
wchar_t shownCharacter(char32_t c) {
    const auto wide = static_cast<wchar_t>(c);
    return wcwidth(wide) == 1 ? wide : L'\uFFFD';
}

// The bytes of one UTF-8 character that begins with `lead`.
int sequenceLength(int lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

bool isContinuation(int byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

struct TerminalBackend : Backend {
    std::deque<Key> waiting; // keys decoded by keyWaiting, not yet handed over
    std::deque<int> pushed;  // input read ahead and given back: bytes or curses key codes
    const ScreenModel* last_model = nullptr;
    ScreenModel shown; // what the terminal shows, when shown_valid
    bool shown_valid = false;
    std::chrono::steady_clock::time_point last_bell{};
    bool input_gone = false; // the terminal's input ended or failed: it has gone

    int hangUpSignal() override {
        if (ending_signal) return ending_signal;
        return input_gone ? SIGHUP : 0;
    }

    void present(const ScreenModel& model) override {
        last_model = &model;
        if (!bigEnough()) {
            showSizeNotice();
            shown_valid = false;
            return;
        }
        // Only the cells that changed are handed to curses, so that a burst of keys
        // (a paste) costs little per key.
        for (int row = 0; row < screen_rows; ++row) {
            for (int col = 0; col < screen_cols; ++col) {
                const Cell& cell = model.cells[row][col];
                Cell& old = shown.cells[row][col];
                if (shown_valid && old.ch == cell.ch && old.attr == cell.attr) continue;
                old = cell;
                wchar_t glyph[2] = {shownCharacter(cell.ch), 0};
                attr_t attrs;
                short pair;
                cellStyle(cell.attr, attrs, pair);
                cchar_t cc;
                setcchar(&cc, glyph, attrs, pair, nullptr);
                // The bottom right cell reports an error with scrolling off, but shows.
                mvadd_wch(row, col, &cc);
            }
        }
        shown_valid = true;
        static const int shapes[3] = {0, 2, 1};
        curs_set(shapes[model.cursor_shape]);
        move(model.cury - 1, model.curx - 1);
        refresh();
    }

    // The terminal's bell. Bells asked for within one tone's length of the last one
    // are one sound: a burst of refusals (a long paste into a full field) beeps once,
    // and no bell ever waits.
    void ringBell(int ms) {
        auto now = std::chrono::steady_clock::now();
        if (now - last_bell >= std::chrono::milliseconds(ms)) ::beep();
        last_bell = now;
    }

    // Waits until the terminal has input or an ending signal comes; true when the
    // terminal said it has input. A terminal that has hung up is gone.
    bool waitForInput() {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        if (poll(fds, wake_pipe[0] >= 0 ? 2 : 1, -1) <= 0) return false; // a signal
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) input_gone = true;
        return (fds[0].revents & POLLIN) != 0;
    }

    // The next byte or curses key code with no time limit; ERR at a hang-up. Curses is
    // only asked for what is there already, so that the wait itself can see a signal.
    int nextInput() {
        constexpr int empty_reads_at_end = 3;
        bool input_said = false;
        for (int empty_reads = 0;;) {
            if (hangUpSignal()) return ERR;
            timeout(0);
            const int c = wgetch(stdscr);
            if (c != ERR) return c;
            // Input that the terminal offers but that reads as nothing is its end (a
            // read giving 0) or an error (EIO once the terminal has gone).
            if (input_said && ++empty_reads >= empty_reads_at_end) input_gone = true;
            input_said = !input_gone && waitForInput();
        }
    }

    // The next byte or curses key code; ERR when none came within wait_ms (-1: no limit,
    // ERR only at a hang-up).
    int readInput(int wait_ms) {
        if (!pushed.empty()) {
            int c = pushed.front();
            pushed.pop_front();
            return c;
        }
        if (wait_ms < 0) return nextInput();
        timeout(wait_ms);
        return wgetch(stdscr);
    }
    void giveBack(int c) {
        if (c != ERR) pushed.push_front(c);
    }

    // The rest of a character whose first byte is `lead`; U+FFFD when it is malformed.
    char32_t readCharacter(int lead) {
        std::string bytes(1, static_cast<char>(lead));
        for (int n = sequenceLength(lead); static_cast<int>(bytes.size()) < n;) {
            int next = readInput(get_escdelay());
            if (!isContinuation(next)) {
                giveBack(next);
                break;
            }
            bytes += static_cast<char>(next);
        }
        char32_t c;
        return decodeUtf8(bytes, c) == bytes.size() ? c : U'\uFFFD';
    }

    // The decoders below give no key for input that was read whole and means nothing here.

    // A typed character as its code point; U+FFFD for bytes that are not UTF-8.
    std::optional<Key> typedCharacter(int lead) {
        return Key(lead < 0x80 ? static_cast<char32_t>(lead) : readCharacter(lead));
    }

    // Reads the rest of a control sequence whole, up to its final byte; the Linux
    // console's F1 to F5 end with one letter after a second '['.
    void skipControlSequence() {
        int c = readInput(get_escdelay());
        if (c == '[') {
            readInput(get_escdelay());
            return;
        }
        for (int n = 0; n < 32 && c != ERR; ++n) {
            if (c >= 0x40 && c <= 0x7E) return;
            if (c < 0x20 || c > 0x3F) {
                giveBack(c);
                return;
            }
            c = readInput(get_escdelay());
        }
    }

    // What follows an Esc that no key definition took: nothing (the Esc key itself),
    // Alt with a character, or a key that the terminal description does not know.
    std::optional<Key> afterEscape() {
        int next = readInput(0);
        if (next == ERR) return Key(key::escape);
        if (next >= KEY_MIN || next == key::escape) {
            giveBack(next);
            return Key(key::escape);
        }
        if (next == '[') {
            skipControlSequence();
            return std::nullopt;
        }
        if (next == 'O') {
            int final = readInput(get_escdelay());
            if (final == ERR) return extendedKey(key::alt_letter['O' - 'A']);
            if (final >= KEY_MIN) giveBack(final);
            return std::nullopt;
        }
        if (next >= 'a' && next <= 'z') return extendedKey(key::alt_letter[next - 'a']);
        if (next >= 'A' && next <= 'Z') return extendedKey(key::alt_letter[next - 'A']);
        if (next >= '0' && next <= '9') return extendedKey(key::alt_digit[next - '0']);
        if (next >= 0x80) readCharacter(next); // Alt with a character of its own: all of it
        return std::nullopt;
    }

    std::optional<Key> cursesKey(int k) {
        if (k == KEY_RESIZE) {
            clear();
            shown_valid = false;
            if (last_model) present(*last_model);
            return std::nullopt;
        }
        if (k == KEY_BACKSPACE) return Key(key::backspace);
        if (k == KEY_ENTER) return Key(key::enter);
        int scan = pcScan(k);
        if (!scan) return std::nullopt;
        return extendedKey(scan);
    }

    // One key in PC codes; nothing when none came (non-blocking reads only).
    std::optional<Key> decode(bool block) {
        for (;;) {
            int c = readInput(block ? -1 : 0);
            if (c == ERR) return std::nullopt;
            std::optional<Key> k =
                c >= KEY_MIN       ? cursesKey(c)
                : c == key::escape ? afterEscape()
                : c == 127 ? Key(key::backspace) // the DEL byte many terminals send for Backspace
                : c == 0   ? std::nullopt
                : c < 0x20 ? Key(c)
                           : typedCharacter(c);
            if (k) return k;
        }
    }

    // A key typed while the notice of a terminal too small shows would act on a screen
    // nobody sees: it is refused with the refusal beep, and the next one is read.
    Key readKey() override {
        if (!waiting.empty()) {
            Key k = waiting.front();
            waiting.pop_front();
            return k;
        }
        for (;;) {
            std::optional<Key> k = decode(true);
            if (!k) return Key{}; // a hang-up, which hangUpSignal tells
            if (bigEnough()) return *k;
            ringBell(refusal_tone_ms);
        }
    }

    bool keyWaiting() override {
        if (hangUpSignal() || !waiting.empty()) return true;
        while (std::optional<Key> k = decode(false)) {
            if (bigEnough()) {
                waiting.push_back(*k);
                return true;
            }
            ringBell(refusal_tone_ms);
        }
        return false;
    }

    void playTone(int, int ms) override { ringBell(ms); }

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
    use_extended_names(TRUE);
    if (!usableTerminal(error)) return nullptr;
    have_saved_termios = tcgetattr(STDIN_FILENO, &saved_termios) == 0;
    if (!newterm(nullptr, stdout, stdin)) {
        error = "cannot use the terminal type in TERM";
        return nullptr;
    }
    started = true;
    restore_length = 0;
    ending_signal = 0;
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        wake_pipe[0] = wake_pipe[1] = -1;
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
    // From here an ending signal ends the program as it would any other.
    for (int sig : ending_signals) std::signal(sig, SIG_DFL);
    delete the_backend;
    the_backend = nullptr;
}

} // namespace kestralo
