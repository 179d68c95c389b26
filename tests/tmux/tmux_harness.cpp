/*
 * Drives the program through a private tmux server: each action and each reading is a tmux command
 * line that runCommand gives to a shell, with keys, texts and paths put through quote first. The
 * constructor starts a pane whose script runs the program, writes its exit status to .exit-status
 * and then sleeps, so the last screen can still be read after the program ends. Nothing reports
 * back by itself: waitFor polls the captured screen and waitExit polls the status file. The entry
 * and listing helpers are built from these steps and put the screen into their failure message.
 */
#include "tmux_harness.h"

#include "pages_findings.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace kestralo::test {

// mkdtemp fills in the X's and creates the directory. If it fails, `path` stays empty and the
// destructor removes nothing.
Directory::Directory() {
    char pattern[] = "/tmp/kestralo-files-XXXXXX";
    if (const char* made = mkdtemp(pattern)) path = made;
}

Directory::~Directory() {
    // The overload with an error code does not throw on a failed removal, which in a destructor
    // would end the test process.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

namespace {

// Makes one shell word of any text. A single quote cannot stand inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

// Returns stdout only; the command's exit status is dropped, and a pipe that cannot be opened
// gives an empty string. Blocks until the command closes its output and ends.
std::string runCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

Tmux::Tmux(TmuxOptions options) {
    static int counter = 0;
    // The process id keeps test processes that run side by side apart, the counter the terminals
    // within one process, so each object talks to its own server.
    socket_ = "kestralo-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    if (options.directory.empty()) {
        char pattern[] = "/tmp/kestralo-tmux-XXXXXX";
        directory = mkdtemp(pattern);
        own_directory_ = true;
    } else {
        // A directory given by the caller stays the caller's: `own_directory_` remains false and
        // the destructor leaves it in place.
        directory = options.directory;
    }
    // tmux sets TERM in the pane from default-terminal, whatever the session's
    // environment says: the script sets the one asked for itself.
    std::string script = "export TERM=" + quote(options.term) + "; cd " +
                         quote(directory.string()) + " && " + options.program + "; echo $? > " +
                         quote((directory / ".exit-status").string()) + "; sleep 600";
    // An empty LC_ALL counts as unset, so a value inherited from outside cannot override the UTF-8
    // locale in LANG.
    std::string env = "-e LANG=C.UTF-8 -e LC_ALL=";
    // No user configuration is read, and default-terminal is set before the session because a pane
    // takes it when it is created. The script, already holding quoted parts, is quoted once more
    // to reach tmux as a single argument.
    tmux("-f /dev/null start-server \\; set -g default-terminal tmux-256color \\; "
         "set -g escape-time 0 \\; new-session -d " +
         env + " -x " + std::to_string(options.width) + " -y " + std::to_string(options.height) +
         " " + quote(script));
    tmux("set -g status off");
    // The status line would take a row from the pane; with it off, the resize gives the pane the
    // full height asked for.
    tmux("resize-window -x " + std::to_string(options.width) + " -y " +
         std::to_string(options.height));
}

Tmux::~Tmux() {
    // The server goes first, so the pane is closed before the directory it works in is removed.
    tmux("kill-server");
    if (own_directory_) {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
}

std::string Tmux::tmux(const std::string& args) const {
    // Errors are discarded, so a failed tmux command looks like one that printed nothing.
    return runCommand("tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

void Tmux::keys(std::initializer_list<std::string> names) {
    for (const std::string& name : names) {
        tmux("send-keys -t 0 " + quote(name));
        // After an Esc the program waits its escape delay before it takes the Esc alone.
        sleepMs(name == "Escape" ? 120 : 30);
    }
}

void Tmux::type(const std::string& text) {
    // One character at a time, a UTF-8 character with all its bytes.
    for (size_t i = 0; i < text.size();) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. "Ł" is C5 81: the second byte
        // passes the mask test, n becomes 2 and both bytes go out together.
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        tmux("send-keys -t 0 -l " + quote(text.substr(i, n)));
        i += n;
        sleepMs(10);
    }
}

void Tmux::paste(const std::string& text) {
    char pattern[] = "/tmp/kestralo-paste-XXXXXX";
    // mkstemp only reserves a unique name here; the descriptor is closed and the stream writes the
    // file by name. ASSERT_GE returns from the function on failure, which is why it must return
    // void.
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(pattern, std::ios::binary) << text;
    // The file is read into a buffer and pasted in one tmux call, and -d drops the buffer
    // afterwards.
    tmux("load-buffer -b paste " + quote(pattern) + " \\; paste-buffer -d -b paste -t 0");
    std::filesystem::remove(pattern);
}

void Tmux::recordOutput(const std::filesystem::path& file) {
    // Two shells read this: the inner quotes protect the path in the shell that runs cat, the
    // outer ones the whole command in runCommand. With -o a second call on the same pane would
    // close the pipe, so call it once.
    tmux("pipe-pane -t 0 -o " + quote("cat >> " + quote(file.string())));
}

std::string Tmux::capture(bool colours) const {
    return tmux(std::string("capture-pane -t 0 -p") + (colours ? " -e" : ""));
}

std::string Tmux::line(int row) const {
    std::istringstream in(capture());
    std::string text;
    for (int i = 0; i < row && std::getline(in, text); ++i) {
    }
    return text;
}

// Succeeds at once if the text is already on screen, so wait for something the last step newly
// brings. Only the pauses are counted, not the time of the captures, so the real wait can exceed
// `timeout_ms`.
bool Tmux::waitFor(const std::string& text, int timeout_ms) const {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (capture().find(text) != std::string::npos) return true;
        sleepMs(20);
    }
    return false;
}

int Tmux::waitExit(int timeout_ms) const {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        // Opened anew in each round. The shell creates the file before echo fills it; a read in
        // between finds no number and is simply tried again.
        std::ifstream in(directory / ".exit-status");
        int status;
        if (in >> status) return status;
        sleepMs(20);
    }
    return -1;
}

int Tmux::pid() const {
    // The pane runs the shell, whose child is the program.
    std::string shell = tmux("display-message -p -t 0 '#{pane_pid}'");
    // atoi drops the newline after the shell's id. With no child the result is 0, which callers
    // must rule out before kill, as 0 there means the whole process group. Once the program has
    // ended, the child found is the script's sleep.
    std::string child =
        runCommand("pgrep -P " + std::to_string(std::atoi(shell.c_str())) + " | head -n 1");
    return std::atoi(child.c_str());
}

void Tmux::resize(int width, int height) {
    tmux("resize-window -x " + std::to_string(width) + " -y " + std::to_string(height));
}

void Tmux::killSession() {
    tmux("kill-session -t 0");
}

void Tmux::killServer() {
    tmux("kill-server");
}

namespace {

::testing::AssertionResult neverShown(const Tmux& t, const std::string& text) {
    return ::testing::AssertionFailure() << "the screen never showed \"" << text << "\":\n"
                                         << t.capture();
}

} // namespace

::testing::AssertionResult enterEntries(Tmux& t, std::initializer_list<std::string> items) {
    auto missing = [&t](const std::string& text) { return neverShown(t, text); };
    t.keys({"e"});
    if (!t.waitFor("Data entry mode")) return missing("Data entry mode");
    int count = 0;
    for (const std::string& text : items) {
        // The text is split at its first bar, so each item needs one.
        auto bar = text.find('|');
        t.type(text.substr(0, bar));
        t.keys({"Enter"});
        t.type(text.substr(bar + 1));
        t.keys({"Enter"});
        // A pages text that check would report is stored by a second Enter.
        if (firstPagesFinding(text.substr(bar + 1), 0)) t.keys({"Enter"});
        char total[32];
        // The count starts from 0 and the number is padded to four places, as in "Total Entries:
        // 1". The index must therefore be empty at the call, and each item must add an entry: one
        // merged into an existing entry would not raise the total, and the wait would fail.
        std::snprintf(total, sizeof total, "Total Entries: %4d", ++count);
        if (!t.waitFor(total)) return missing(total);
    }
    t.keys({"Escape"});
    if (!t.waitFor("MAIN MENU")) return missing("MAIN MENU");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult writeDiskListing(Tmux& t, const std::string& name) {
    // The print menu must be open already: in the main menu the same key opens Display Raw, and
    // the wait that follows would fail.
    t.keys({"d"});
    if (!t.waitFor("PRINT TO DISK")) return neverShown(t, "PRINT TO DISK");
    t.keys({"Enter"});
    if (!t.waitFor("SAVE")) return neverShown(t, "SAVE");
    t.keys({"M-x"});
    t.type(name);
    t.keys({"Enter"});
    if (!t.waitFor("PRINT MENU")) return neverShown(t, "PRINT MENU");
    return ::testing::AssertionSuccess();
}

} // namespace kestralo::test
