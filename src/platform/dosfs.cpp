#include "dosfs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestralo {

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// The entry of `dir` (empty: the current directory) whose name equals `name` but
// for case, or `name` itself when it exists as typed or nothing matches.
std::string matchComponent(const std::string& dir, const std::string& name) {
    if (name == "." || name == ".." || exists(join(dir, name))) return name;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return name;
    std::string found = name;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

// Case-blind order of names, a to z as A to Z; names equal but for case by their bytes.
bool nameBefore(const std::string& a, const std::string& b) {
    int order = strcasecmp(a.c_str(), b.c_str());
    return order != 0 ? order < 0 : a < b;
}

bool endsWithIdx(const std::string& name) {
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".idx") == 0;
}

// The write seam: for each step the call that fails (0: none) and the calls made.
struct StepFault {
    int fail_at = 0;
    int calls = 0;
};
StepFault faults[3];

bool stepFails(file_step step) {
    StepFault& f = faults[step];
    ++f.calls;
    return f.fail_at != 0 && f.calls == f.fail_at;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates a fresh temporary file in `dir`; its descriptor, or -1.
int makeTemp(const std::string& dir, std::string& name) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = join(dir == "." ? "" : dir, ".kestralo-" + std::to_string(getpid()) + "-" +
                                               std::to_string(++counter) + ".tmp");
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

// Closes the temporary file and removes it.
void discard(ReplaceFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
    if (!file.temp.empty()) ::unlink(file.temp.c_str());
    file.temp.clear();
    file.pending.clear();
    file.failed = false;
}

// Hands the pending bytes to the system; false when a write failed.
bool writePending(ReplaceFile& file) {
    const unsigned char* p = file.pending.data();
    size_t left = file.pending.size();
    while (left > 0) {
        ssize_t n = ::write(file.fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    file.pending.clear();
    return true;
}

// Bytes gathered before they are handed to the system in one write.
constexpr size_t write_chunk = 1 << 16;

} // namespace

std::string hostPath(const char* dosname) {
    std::string name = dosname;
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
    // The write bits decide, also for a user whom the permissions do not bind.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 &&
           access(path.c_str(), W_OK) == 0;
}

std::vector<std::string> findIndexFiles(std::size_t longest) {
    std::vector<std::string> names;
    DIR* d = opendir(".");
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name[0] == '.' || name.size() > longest || !endsWithIdx(name)) continue;
        struct stat st;
        if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.push_back(std::move(name));
    }
    closedir(d);
    std::sort(names.begin(), names.end(), nameBefore);
    return names;
}

ReplaceFile::~ReplaceFile() {
    discard(*this);
}

bool replaceOpen(ReplaceFile& file, const char* dosname) {
    discard(file);
    file.target = hostPath(dosname);
    struct stat st;
    bool existing = stat(file.target.c_str(), &st) == 0;
    if (existing) {
        if (!S_ISREG(st.st_mode) || !dosWritable(dosname)) return false;
        // A link is followed: the file it names is replaced, the link stays.
        char resolved[PATH_MAX];
        if (realpath(file.target.c_str(), resolved)) file.target = resolved;
    }
    file.fd = makeTemp(directoryOf(file.target), file.temp);
    if (file.fd < 0) {
        file.temp.clear();
        return false;
    }
    if (existing) fchmod(file.fd, st.st_mode & 07777);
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

bool replaceCommit(ReplaceFile& file) {
    if (file.fd < 0) return false;
    bool flushed =
        !file.failed && writePending(file) && !stepFails(step_flush) && fsync(file.fd) == 0;
    bool closed = ::close(file.fd) == 0;
    file.fd = -1;
    if (!flushed || !closed || stepFails(step_rename) ||
        std::rename(file.temp.c_str(), file.target.c_str()) != 0) {
        discard(file);
        return false;
    }
    file.temp.clear();
    syncDirectory(directoryOf(file.target));
    return true;
}

void failFileStep(file_step step, int nth) {
    faults[step] = {nth, 0};
}

void clearFileFaults() {
    for (StepFault& f : faults) f = {};
}

} // namespace kestralo
