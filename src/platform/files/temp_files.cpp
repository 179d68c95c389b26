#include "temp_files.h"
#include "dosfs_testing.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestralo {

namespace {

bool unnamed_temps = true;

constexpr char temp_prefix[] = ".kestralo-";
constexpr char temp_suffix[] = ".tmp";

std::string hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    return name;
}

std::string tempName(const std::string& dir) {
    static unsigned counter = 0;
    return inDirectory(dir, temp_prefix + hostName() + "-" + std::to_string(getpid()) + "-" +
                                std::to_string(++counter) + temp_suffix);
}

// The process id in one of this host's temporary file names, or 0.
pid_t tempOwner(const std::string& name, const std::string& host) {
    const size_t prefix = sizeof temp_prefix - 1, suffix = sizeof temp_suffix - 1;
    if (name.size() <= prefix + suffix || name.compare(0, prefix, temp_prefix) != 0 ||
        name.compare(name.size() - suffix, suffix, temp_suffix) != 0)
        return 0;
    const std::string body = name.substr(prefix, name.size() - prefix - suffix);
    const size_t counter = body.rfind('-');
    if (counter == std::string::npos || counter == 0) return 0;
    const size_t pid = body.rfind('-', counter - 1);
    if (pid == std::string::npos || body.compare(0, pid, host) != 0 || pid != host.size()) return 0;
    const std::string digits = body.substr(pid + 1, counter - pid - 1);
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return static_cast<pid_t>(std::atol(digits.c_str()));
}

// Removes the temporary files that programs of the effective user on this host left in
// `dir` when they ended in the middle of a save. Another user's file of that name is not
// this program's to remove, whatever the directory allows.
void removeStaleTemps(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    const std::string host = hostName();
    while (dirent* e = readdir(d)) {
        pid_t owner = tempOwner(e->d_name, host);
        if (owner <= 0 || owner == getpid()) continue;
        if (kill(owner, 0) == 0 || errno != ESRCH) continue; // still running, or not ours to ask
        const std::string path = inDirectory(dir, e->d_name);
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            ::unlink(path.c_str());
    }
    closedir(d);
}

// Closes the descriptor, keeping the errno of what failed before.
void closeKeepingErrno(int& fd) {
    const int saved = errno;
    if (fd >= 0) ::close(fd);
    fd = -1;
    errno = saved;
}

// Renames the named temporary file to `target` where no file has that name.
bool renameNoReplace(const std::string& name, const std::string& target) {
    if (renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a second name made where none exists, the first
    // one then removed.
    if (::link(name.c_str(), target.c_str()) != 0) return false;
    ::unlink(name.c_str());
    return true;
}

} // namespace

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string inDirectory(const std::string& directory, const std::string& name) {
    if (directory.empty() || directory == ".") return name;
    return directory == "/" ? "/" + name : directory + "/" + name;
}

bool writeAll(int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void syncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

bool makeTemp(TempFile& temp, const std::string& directory) {
    dropTemp(temp);
    removeStaleTemps(directory);
    if (unnamed_temps && access("/proc/self/fd", X_OK) == 0) {
        temp.fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (temp.fd >= 0) return true;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp.name = tempName(directory);
        temp.fd = ::open(temp.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temp.fd >= 0) return true;
        if (errno != EEXIST) break;
    }
    temp.name.clear();
    return false;
}

bool linkTemp(TempFile& temp, const std::string& target, bool replace) {
    if (temp.fd < 0) return false;
    if (!temp.name.empty()) {
        // A named file is closed first: some file systems report a failed write only then.
        const bool closed = ::close(temp.fd) == 0;
        temp.fd = -1;
        if (!closed) return false;
        if (!(replace ? std::rename(temp.name.c_str(), target.c_str()) == 0
                      : renameNoReplace(temp.name, target)))
            return false;
        temp.name.clear();
        return true;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(temp.fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        closeKeepingErrno(temp.fd);
        return true;
    }
    if (errno != EEXIST || !replace) {
        closeKeepingErrno(temp.fd);
        return false;
    }
    // Over an existing file: linked under a temporary name, then renamed over it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp.name = tempName(directoryOf(target));
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            break;
        temp.name.clear();
        if (errno != EEXIST) break;
    }
    closeKeepingErrno(temp.fd);
    if (temp.name.empty() || std::rename(temp.name.c_str(), target.c_str()) != 0) return false;
    temp.name.clear();
    return true;
}

void dropTemp(TempFile& temp) {
    closeKeepingErrno(temp.fd);
    if (!temp.name.empty()) ::unlink(temp.name.c_str());
    temp.name.clear();
}

void useUnnamedTemps(bool use) {
    unnamed_temps = use;
}

} // namespace kestralo
