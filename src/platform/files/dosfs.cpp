#include "dosfs.h"
#include "dosfs_testing.h"

#include "cp437.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace kestralo {

namespace {

// Names are compared with case ignored for a to z alone, as the program upper-cases
// them, whatever the locale says of other bytes.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

int compareNoCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(asciiLower(a[i]));
        const auto y = static_cast<unsigned char>(asciiLower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// A name read from the system (UTF-8) in code page 437, as the program shows and types
// it; false when the name is not UTF-8 or holds a character the code page lacks or
// stands in for (a name shown otherwise than it is spelled could not be loaded).
bool shownName(std::string_view host, std::string& name) {
    name.clear();
    char32_t c;
    for (size_t at = 0, took; (took = decodeUtf8(host.substr(at), c)) != 0; at += took) {
        const int byte = unicodeToCp437(c);
        if (byte < 0) return false;
        name += static_cast<char>(byte);
    }
    return cp437ToUtf8(name) == host;
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// The entry of `dir` (empty: the current directory) whose name equals `name` but
// for case, or `name` itself when it exists as typed or nothing matches.
std::string matchComponent(const std::string& dir, const std::string& name) {
    if (name == "." || name == ".." || pathExists(join(dir, name).c_str())) return name;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return name;
    std::string found = name;
    while (dirent* e = readdir(d)) {
        if (compareNoCase(e->d_name, name) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

// Case-blind order of names, a to z as A to Z; names equal but for case by their bytes.
bool nameBefore(const std::string& a, const std::string& b) {
    int order = compareNoCase(a, b);
    return order != 0 ? order < 0 : a < b;
}

bool endsWithIdx(const std::string& name) {
    return name.size() > 4 &&
           compareNoCase(std::string_view(name).substr(name.size() - 4), ".idx") == 0;
}

// The write seam: for each step the call that fails (0: none) and the calls made.
struct StepFault {
    int fail_at = 0;
    int calls = 0;
};
StepFault faults[3];

bool stepFails(FileStep step) {
    StepFault& f = faults[step];
    ++f.calls;
    return f.fail_at != 0 && f.calls == f.fail_at;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// `name` inside `dir` as the system spells it ("." stays out of it).
std::string inDirectory(const std::string& dir, const std::string& name) {
    return join(dir == "." ? "" : dir, name);
}

bool unnamed_temps = true;

// Temporary files are named ".kestralo-HOST-PID-N.tmp", so that a later save can tell
// those whose program has ended.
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

// Removes the temporary files that programs on this host left in `dir` when they ended
// in the middle of a save.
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
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    closedir(d);
}

// Creates a temporary file in `dir`: an unnamed one where the system has them (nothing
// is left behind if the program ends before it is linked), else a fresh named one
// (`name`). Its descriptor, or -1.
int makeTemp(const std::string& dir, std::string& name) {
    name.clear();
    removeStaleTemps(dir);
    if (unnamed_temps && access("/proc/self/fd", X_OK) == 0) {
        int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = tempName(dir);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    name.clear();
    return -1;
}

void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

void toStamp(const struct stat& st, FileStamp& stamp) {
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.mtime_sec = st.st_mtim.tv_sec;
    stamp.mtime_nsec = st.st_mtim.tv_nsec;
}

bool writableFile(const std::string& path, const struct stat& st) {
    // The write bits decide, also for a user whom the permissions do not bind.
    return S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0;
}

bool writeAll(int fd, const unsigned char* p, size_t left) {
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Hands the pending bytes to the system; false when a write failed.
bool writePending(ReplaceFile& file) {
    if (file.in_place && !file.pending.empty()) file.touched = true;
    if (!writeAll(file.fd, file.pending.data(), file.pending.size())) return false;
    file.written += file.pending.size();
    file.pending.clear();
    return true;
}

// Puts the old contents back into a file rewritten in place, with its old modification
// time, so that the file is as anyone saw it before.
void restore(ReplaceFile& file) {
    if (lseek(file.fd, 0, SEEK_SET) != 0 ||
        !writeAll(file.fd, file.original.data(), file.original.size()) ||
        ftruncate(file.fd, static_cast<off_t>(file.original.size())) != 0)
        return;
    const struct timespec times[2] = {
        {0, UTIME_OMIT}, {file.original_stamp.mtime_sec, file.original_stamp.mtime_nsec}};
    futimens(file.fd, times);
    fsync(file.fd);
}

// Closes the temporary file and removes it; a file rewritten in place gets its old
// contents back.
void discard(ReplaceFile& file) {
    if (file.fd >= 0 && file.in_place && file.touched) restore(file);
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
    if (!file.temp.empty()) ::unlink(file.temp.c_str());
    file.temp.clear();
    file.in_place = file.touched = false;
    file.original.clear();
    file.original.shrink_to_fit();
    file.pending.clear();
    file.written = 0;
    file.failed = false;
}

// Opens the target itself for rewriting, its contents kept to put back.
bool openInPlace(ReplaceFile& file) {
    int fd = ::open(file.target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            file.original.clear();
            return false;
        }
        if (n == 0) break;
        file.original.insert(file.original.end(), buffer, buffer + n);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        file.original.clear();
        return false;
    }
    toStamp(st, file.original_stamp);
    file.fd = fd;
    file.in_place = true;
    return true;
}

// Gives the temporary file the old file's owner, group and mode; false when the system
// does not allow the owner or group. A mode the file system cannot hold is let go.
bool takeOwnerAndMode(int fd, const struct stat& old) {
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // After the owner: a change of owner clears the set-id bits.
    fchmod(fd, old.st_mode & 07777);
    return true;
}

// Links an unnamed temporary file in place of the target.
bool linkUnnamed(ReplaceFile& file) {
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.target.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != EEXIST) return false;
    // Over an existing file: linked under a temporary name, then renamed over it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.temp = tempName(directoryOf(file.target));
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            break;
        file.temp.clear();
        if (errno != EEXIST) return false;
    }
    if (file.temp.empty() || std::rename(file.temp.c_str(), file.target.c_str()) != 0) return false;
    file.temp.clear();
    return true;
}

// Puts the flushed replacement in place of the target.
bool putInPlace(ReplaceFile& file) {
    if (stepFails(step_rename)) return false;
    if (file.in_place) return true;
    if (file.temp.empty()) return linkUnnamed(file);
    bool closed = ::close(file.fd) == 0;
    file.fd = -1;
    return closed && std::rename(file.temp.c_str(), file.target.c_str()) == 0;
}

// Bytes gathered before they are handed to the system in one write.
constexpr size_t write_chunk = 1 << 16;

} // namespace

std::string hostPath(const char* dosname) {
    // The program's names are code page 437; the system's are UTF-8.
    std::string name = cp437ToUtf8(dosname);
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        name.erase(0, 2);
    for (char& c : name)
        if (c == '\\') c = '/';
    std::string path = (!name.empty() && name[0] == '/') ? "/" : "";
    size_t start = path.size();
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        size_t count = slash == std::string::npos ? std::string::npos : slash - start;
        std::string part = name.substr(start, count);
        if (!part.empty()) path = join(path, matchComponent(path, part));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return path;
}

std::FILE* dosOpen(const char* dosname, const char* mode) {
    std::string path = hostPath(dosname);
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
    return std::fopen(path.c_str(), mode);
}

bool dosWritable(const char* dosname) {
    std::string path = hostPath(dosname);
    struct stat st;
    return stat(path.c_str(), &st) == 0 && writableFile(path, st);
}

std::string targetPath(const char* dosname) {
    return hostTarget(hostPath(dosname));
}

std::string hostTarget(std::string path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) return resolved;
    // A link that names no file yet: the file it names is the one to write.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        char link[PATH_MAX];
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0) break;
        link[n] = '\0';
        path = link[0] == '/' ? std::string(link) : inDirectory(directoryOf(path), link);
    }
    return path;
}

bool stampPath(const std::string& path, FileStamp& stamp) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    toStamp(st, stamp);
    return true;
}

bool stampStream(std::FILE* fp, FileStamp& stamp) {
    struct stat st;
    if (fstat(fileno(fp), &st) != 0) return false;
    toStamp(st, stamp);
    return true;
}

bool pathExists(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0;
}

std::optional<std::uint64_t> regularFileSize(std::FILE* fp) {
    struct stat st;
    const int fd = fileno(fp);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

std::FILE* openBytes(std::string_view bytes) {
    // fmemopen wants a buffer it could write to; a stream for reading leaves it alone.
    return fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
}

std::vector<std::string> findIndexFiles(std::size_t longest) {
    std::vector<std::string> names;
    DIR* d = opendir(".");
    if (!d) return names;
    std::string name;
    while (dirent* e = readdir(d)) {
        const std::string host = e->d_name;
        if (host[0] == '.' || !endsWithIdx(host) || !shownName(host, name) || name.size() > longest)
            continue;
        struct stat st;
        if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end(), nameBefore);
    return names;
}

ReplaceFile::~ReplaceFile() {
    discard(*this);
}

bool replaceOpen(ReplaceFile& file, const char* dosname) {
    return replaceOpenPath(file, hostPath(dosname));
}

bool replaceOpenPath(ReplaceFile& file, const std::string& path) {
    discard(file);
    file.target = hostTarget(path);
    struct stat st;
    const bool existing = stat(file.target.c_str(), &st) == 0;
    if (existing && !writableFile(file.target, st)) return false;
    // Every name of a file with more than one sees the new contents only in place.
    if (existing && st.st_nlink > 1) return openInPlace(file);
    file.fd = makeTemp(directoryOf(file.target), file.temp);
    if (file.fd >= 0 && existing && !takeOwnerAndMode(file.fd, st)) discard(file);
    if (file.fd < 0) return existing && openInPlace(file);
    file.pending.reserve(write_chunk);
    return true;
}

bool replaceWrite(ReplaceFile& file, const void* data, std::size_t size) {
    if (file.fd < 0 || file.failed || stepFails(step_write)) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    file.pending.insert(file.pending.end(), bytes, bytes + size);
    if (file.pending.size() >= write_chunk && !writePending(file)) file.failed = true;
    return !file.failed;
}

unsigned char* replaceRoom(ReplaceFile& file, std::size_t size) {
    if (file.fd < 0 || file.failed || stepFails(step_write)) return nullptr;
    // The bytes of the last room are in by now: a full chunk goes to the system first.
    if (file.pending.size() >= write_chunk && !writePending(file)) {
        file.failed = true;
        return nullptr;
    }
    const std::size_t at = file.pending.size();
    file.pending.resize(at + size);
    return file.pending.data() + at;
}

bool replaceCommit(ReplaceFile& file) {
    if (file.fd < 0) return false;
    struct stat st;
    bool done = !file.failed && writePending(file) &&
                (!file.in_place || ftruncate(file.fd, static_cast<off_t>(file.written)) == 0) &&
                !stepFails(step_flush) && fsync(file.fd) == 0 && fstat(file.fd, &st) == 0 &&
                putInPlace(file);
    if (!done) {
        discard(file);
        return false;
    }
    toStamp(st, file.stamp);
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
    file.in_place = file.touched = false;
    file.original.clear();
    syncDirectory(directoryOf(file.target));
    return true;
}

void failFileStep(FileStep step, int nth) {
    faults[step] = {nth, 0};
}

void clearFileFaults() {
    for (StepFault& f : faults) f = {};
}

void useUnnamedTemps(bool use) {
    unnamed_temps = use;
}

} // namespace kestralo
