// The built program run as a process of its own, its output caught in memory (so that
// nothing of it lands in the directory under test), for tests that need real processes:
// several at once, signals, resource limits, another user.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kestralo::test {

// The program the build made.
inline const std::string program_path = KESTRALO_BINARY;

struct Finished {
    bool exited = false; // else ended by the signal
    int status = -1;     // the exit status, or the signal
    std::string out, err;
};

struct Running {
    pid_t pid = -1;
    int out = -1, err = -1;
};

// Starts `argv` (argv[0] the program's path) with standard input from /dev/null.
inline Running start(const std::vector<std::string>& argv) {
    Running run;
    run.out = memfd_create("out", MFD_CLOEXEC);
    run.err = memfd_create("err", MFD_CLOEXEC);
    run.pid = fork();
    if (run.pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (std::freopen("/dev/null", "rb", stdin) == nullptr) _exit(126);
        dup2(run.out, 1);
        dup2(run.err, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    return run;
}

inline std::string readAll(int fd) {
    std::string bytes;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    close(fd);
    return bytes;
}

inline Finished finish(Running& run) {
    Finished done;
    int status = 0;
    while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
    }
    done.exited = WIFEXITED(status);
    done.status = done.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    done.out = readAll(run.out);
    done.err = readAll(run.err);
    return done;
}

// `kestralo ARGS...`, to the end.
inline Finished runKestralo(std::vector<std::string> args) {
    args.insert(args.begin(), program_path);
    Running run = start(args);
    return finish(run);
}

// A shell command line (for ulimit), run by bash.
inline Finished runShell(const std::string& command) {
    Running run = start({"/bin/bash", "-c", command});
    return finish(run);
}

// A command as another user, nobody (65534), through setpriv; false when there is no
// setpriv or this process may not change its user.
inline bool canActAsNobody() {
    return geteuid() == 0 && access("/usr/bin/setpriv", X_OK) == 0;
}
inline std::vector<std::string> asNobody(std::vector<std::string> argv) {
    argv.insert(argv.begin(),
                {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return argv;
}

} // namespace kestralo::test
