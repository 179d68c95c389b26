// A terminal that goes away without a hang-up signal: a pseudo-terminal that is no one's
// controlling terminal, its master closed, so that the program's reads give nothing but
// their end or EIO. The program takes that as a hang-up: it keeps its unsaved changes in
// the recovery file and ends, instead of reading on for ever.
#include "file_bytes.h"
#include "files_fixture.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using kestralo::test::indexBytes;
using kestralo::test::readFile;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The program on the slave side of a new pseudo-terminal, in a session of its own that has
// no controlling terminal, with SIGHUP blocked: whatever the kernel sends, the program
// learns of the terminal's end from its input alone.
struct Program {
    int master = -1;
    pid_t pid = -1;
    std::string output;

    explicit Program(const fs::path& directory) {
        const winsize size{25, 80, 0, 0};
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
        pid = fork();
        if (pid == 0) {
            setsid();
            sigset_t hang_up;
            sigemptyset(&hang_up);
            sigaddset(&hang_up, SIGHUP);
            sigprocmask(SIG_BLOCK, &hang_up, nullptr);
            for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
            close(slave);
            close(master);
            if (chdir(directory.c_str()) != 0) _exit(126);
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("LC_ALL");
            execl(KESTRALO_BINARY, "kestralo", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(slave);
    }

    ~Program() {
        if (master >= 0) close(master);
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Reads what the program writes for up to `ms`; false when nothing came.
    bool readFor(int ms) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, ms) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return false;
        output.append(buffer, static_cast<size_t>(n));
        return true;
    }

    // Waits until the output from `from` on holds `text`.
    bool waitFor(const std::string& text, size_t from = 0) {
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (output.find(text, from) == std::string::npos) {
            if (Clock::now() > until) return false;
            readFor(50);
        }
        return true;
    }

    // Waits until the program has written nothing for a while: it waits for a key.
    void settle() {
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (readFor(500) && Clock::now() < until) {
        }
    }

    void type(const std::string& keys) {
        ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        settle();
    }

    // The exit status once the program has ended, -1 when it runs on after `ms`.
    int waitExit(int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > until) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
    }
};

TEST(LostTerminal, ClosedMasterEndsTheProgramWithItsChangesKept) {
    char pattern[] = "/tmp/kestralo-pty-XXXXXX";
    const fs::path directory = mkdtemp(pattern);
    struct Remove {
        fs::path path;
        ~Remove() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } remove{directory};
    Program program(directory);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitFor("MAIN MENU")) << program.output;
    program.settle();
    const size_t before = program.output.size();
    program.type("e");
    ASSERT_TRUE(program.waitFor("Data entry mode", before)) << program.output;
    program.type("Quokka\r77\r");

    close(program.master);
    program.master = -1;
    const int status = program.waitExit(10000);
    EXPECT_EQ(status, 128 + SIGHUP) << "the program runs on without its terminal";
    EXPECT_EQ(readFile(directory / "KESTRALO.SAVE"), indexBytes("Quokka|77", {"Quokka|77"}));
}

} // namespace
