// What the terminal back end writes: the real program on a pseudo-terminal of 80x25,
// measuring the start-up time to the first screen and the bytes written for a full
// screen, a typed character, and a page of the browse display.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
    int master = -1;
    pid_t pid = -1;
    std::string output;

    explicit Program(const char* path) {
        struct winsize size {};
        size.ws_col = 80;
        size.ws_row = 25;
        pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            execl(path, path, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Program() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        close(master);
    }
    // Reads until nothing more comes for `quiet_ms`; the number of bytes read.
    size_t drain(int quiet_ms = 150) {
        size_t total = 0;
        char buffer[65536];
        struct pollfd p {
            master, POLLIN, 0
        };
        while (poll(&p, 1, quiet_ms) > 0) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, static_cast<size_t>(n));
            total += static_cast<size_t>(n);
        }
        return total;
    }
    // Reads until `text` has appeared; false after five seconds.
    bool waitFor(const char* text) {
        char buffer[65536];
        struct pollfd p {
            master, POLLIN, 0
        };
        auto end = Clock::now() + std::chrono::seconds(5);
        while (output.find(text) == std::string::npos && Clock::now() < end) {
            if (poll(&p, 1, 100) > 0) {
                ssize_t n = read(master, buffer, sizeof buffer);
                if (n <= 0) return false;
                output.append(buffer, static_cast<size_t>(n));
            }
        }
        return output.find(text) != std::string::npos;
    }
    void send(const std::string& keys) {
        ssize_t ignored = write(master, keys.data(), keys.size());
        (void)ignored;
    }
};

} // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "./kestralo";
    double best_ms = 1e9;
    for (int run = 0; run < 5; ++run) {
        auto start = Clock::now();
        Program p(path);
        if (!p.waitFor("Select by number or first letter.")) {
            std::fprintf(stderr, "the program did not show its first screen\n");
            return 1;
        }
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        best_ms = ms < best_ms ? ms : best_ms;
    }
    Program p(path);
    p.waitFor("Select by number or first letter.");
    size_t first_screen = p.output.size() + p.drain();
    p.send("e");
    p.waitFor("Data entry mode");
    p.drain();
    p.send("a");
    size_t typed = p.drain();
    p.send("\x7f"); // Backspace
    p.drain();
    for (int i = 0; i < 25; ++i) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "Entry number %02d\r%d, %d\r", i, i, i * 3);
        p.send(entry);
        p.drain(30);
    }
    p.send("\x1b");
    p.drain();
    p.send("d");
    size_t page = p.drain();
    p.send("\x1b[6~"); // PgDn
    size_t next_page = p.drain();
    std::printf("start-up to the first screen: %.1f ms (best of 5)\n", best_ms);
    std::printf("bytes for the first screen (full repaint): %zu\n", first_screen);
    std::printf("bytes for a typed character: %zu\n", typed);
    std::printf("bytes for the first browse page (20 entries): %zu\n", page);
    std::printf("bytes for PgDn to a page of 5 entries: %zu\n", next_page);
    return 0;
}
