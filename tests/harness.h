// Scenario helpers: the program on the headless console in a temporary directory.
#pragma once

#include "headless.h"
#include "kestralo.h"
#include "keys.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

// A key in a test's messages: its character code, or "scan" and the scan code.
inline std::ostream& operator<<(std::ostream& out, Key k) {
    if (k.extended) return out << "scan " << static_cast<int>(k.code);
    return out << static_cast<int>(k.code);
}

} // namespace kestralo

namespace kestralo::test {

// A fresh temporary directory that becomes the current one for the test's life.
struct TempDir {
    std::filesystem::path path;
    std::filesystem::path previous;
    TempDir();
    ~TempDir();
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;
};

// Installs a headless back end on a fresh console for the test's life.
struct Console {
    HeadlessBackend keys;
    Console();
    ~Console();
};

// Runs the program until Quit or until the script runs out; true when it quit.
bool runProgram(HeadlessBackend& keys, ProgramState** observer = nullptr);

// A key that no mode acts on (F5). Queued behind a script, it is asked for only once
// every key before it has done its work.
constexpr int idle_scan = key::f5;

// The program run on a key script, with a look at what the script left: the keys queued
// so far, then the idle key, and the look taken just before the idle key is read.
struct ScriptRun {
    Console console;
    HeadlessBackend& keys = console.keys;
    ProgramState* state = nullptr;  // the running program's state, while it runs
    std::function<void()> each_key; // when set, runs before every key is read, first

    // Runs the program on the keys queued so far; `at_end` runs while only the idle key is
    // left. True when the program quit before the idle key.
    bool run(const std::function<void()>& at_end);
};

// The entries of a list as "item|references" texts, checking the links both ways.
std::vector<std::string> entries(const Entry* first, const Entry* last);
inline std::vector<std::string> entries(const EntryList& list) {
    return entries(list.first, list.last);
}

// Keys for data entry from the main menu: "e", each "item|references" typed with Enter
// after each field, then Esc back to the main menu.
void typeEntries(HeadlessBackend& keys, const std::vector<std::string>& items);

// Builds a list from "item|references" texts, in the given order, without sorting.
void buildList(EntryList& list, const std::vector<std::string>& items);

// The screen as it was at one moment, read by cells: a test keeps it and looks at it later.
struct ScreenShot {
    std::u32string characters; // the 25 rows of 80 cells, one row after the other
    std::string text(int col, int row, int length) const; // UTF-8
    std::string row(int r) const { return text(1, r, screen_cols); }
};
ScreenShot takeScreenShot();

// The first column at which `text` (UTF-8) shows in a row of the screen; 0 when it does not.
int columnOf(int row, std::string_view text);

// The characters (code points) of a UTF-8 text.
int characterCount(std::string_view utf8);

// The code page 437 bytes of a UTF-8 text, so that tests can write accents as they read;
// ASCII, control bytes included, stays itself; a character code page 437 lacks becomes '?'.
std::string cp437(std::string_view utf8);

} // namespace kestralo::test

namespace kestralo::test {

// The invariants of a list: links both ways, head and tail, the entry order and its size.
// Empty when all hold.
std::string checkList(const EntryList& list);

// The list invariants of a running program: those of its list, merged neighbours, the
// count, and the count shown on the status line. Empty when all hold.
// `status_line` false leaves out the count shown, for the moment a message waits for
// its key before the mode shows the new count.
std::string checkInvariants(const ProgramState& state, bool status_line = true);

} // namespace kestralo::test
