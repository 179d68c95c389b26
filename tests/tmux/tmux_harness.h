// The real program in a tmux pane of its own server: keys sent by name, the screen
// read back with capture-pane.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace kestralo::test {

// A directory of its own under /tmp for the files a test puts beside the program, removed
// with all it holds at the end of the test.
struct Directory {
    std::filesystem::path path;
    Directory();
    ~Directory();
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
};

struct TmuxOptions {
    int width = 80;
    int height = 25;
    std::string term = "tmux-256color";
    std::string program = KESTRALO_BINARY;
    std::filesystem::path directory; // the program's current directory; a fresh one when empty
};

struct Tmux {
    explicit Tmux(TmuxOptions options = {});
    ~Tmux();
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Keys by tmux name ("F10", "C-Home", "BTab", "M-x", "Enter") or single characters.
    void keys(std::initializer_list<std::string> names);
    // Text sent literally, one character (UTF-8) at a time.
    void type(const std::string& text);
    // Text pasted at once, as a terminal puts a paste into the program's input.
    void paste(const std::string& text);
    // From now on, every byte the program writes to the terminal is appended to `file`.
    void recordOutput(const std::filesystem::path& file);
    // The pane as text (25 lines), or with the escape sequences of its colours.
    std::string capture(bool colours = false) const;
    // Waits until the pane shows `text`; false after `timeout_ms`.
    bool waitFor(const std::string& text, int timeout_ms = 5000) const;
    // Waits for the program to end; its exit status, or -1 after `timeout_ms`.
    int waitExit(int timeout_ms = 5000) const;
    // The program's process id, once it runs.
    int pid() const;
    void resize(int width, int height);
    // The session killed, or the whole server: the pane's terminal goes away.
    void killSession();
    void killServer();
    // One line of the pane (1-based), as text.
    std::string line(int row) const;

    std::filesystem::path directory;

  private:
    std::string socket_;
    bool own_directory_ = false;
    std::string tmux(const std::string& args) const;
};

// Types "item|references" texts into data entry from the main menu, each waited for in
// the count, and returns to the main menu. A failure says which screen never came, so
// the caller can stop there: ASSERT_TRUE(enterEntries(...)).
::testing::AssertionResult enterEntries(Tmux& t, std::initializer_list<std::string> items);

// From the print menu, writes the Disk listing without a title into the text file `name`
// (the proposed name cleared first) and waits for the print menu again.
::testing::AssertionResult writeDiskListing(Tmux& t, const std::string& name);

// Runs a shell command, returns its standard output.
std::string runCommand(const std::string& command);

} // namespace kestralo::test
