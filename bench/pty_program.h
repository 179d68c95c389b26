// The real program on a pseudo-terminal of 80x25: started (in a directory of choice), fed
// keys, and read until a text appears or until it falls quiet.
#pragma once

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

namespace kestralo::bench {

using Clock = std::chrono::steady_clock;

struct Program {
    int master = -1;
    pid_t pid = -1;
    std::string output;
    Clock::time_point last_read; // when the last bytes came

    // Starts `path` in `directory` (the current one when null).
    explicit Program(const char* path, const char* directory = nullptr) {
        struct winsize size {};
        size.ws_col = 80;
        size.ws_row = 25;
        pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            if (directory && chdir(directory) != 0) _exit(126);
            execl(path, path, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Program() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        close(master);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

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
            last_read = Clock::now();
            output.append(buffer, static_cast<size_t>(n));
            total += static_cast<size_t>(n);
        }
        return total;
    }
    // Reads until `text` has appeared at or after `from` in the output; false after
    // `seconds`.
    bool waitFor(const char* text, int seconds = 5, size_t from = 0) {
        char buffer[65536];
        struct pollfd p {
            master, POLLIN, 0
        };
        auto end = Clock::now() + std::chrono::seconds(seconds);
        while (output.find(text, from) == std::string::npos && Clock::now() < end) {
            if (poll(&p, 1, 100) > 0) {
                ssize_t n = read(master, buffer, sizeof buffer);
                if (n <= 0) return false;
                last_read = Clock::now();
                output.append(buffer, static_cast<size_t>(n));
            }
        }
        return output.find(text, from) != std::string::npos;
    }
    void send(const std::string& keys) {
        ssize_t ignored = write(master, keys.data(), keys.size());
        (void)ignored;
    }
};

} // namespace kestralo::bench
