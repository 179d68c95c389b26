#include "dosfs.h"
#include "dosfs_testing.h"

#include "attributes.h"
#include "cp437.h"
#include "links.h"
#include "saved_copy.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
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

// The descriptor the replacement is written to.
int outputOf(const ReplaceFile& file) {
    return file.in_place ? file.target_fd : file.temp.fd;
}

// Hands the pending bytes to the system; false when a write failed.
bool writePending(ReplaceFile& file) {
    if (file.in_place && !file.pending.empty()) file.touched = true;
    if (!writeAll(outputOf(file), file.pending.data(), file.pending.size())) return false;
    file.written += file.pending.size();
    file.pending.clear();
    return true;
}

// Puts the old contents back into a file rewritten in place, with its old modification
// time, so that the file is as anyone saw it before; false when that failed.
bool restore(ReplaceFile& file) {
    if (lseek(file.target_fd, 0, SEEK_SET) != 0 ||
        !writeAll(file.target_fd, file.original.data(), file.original.size()) ||
        ftruncate(file.target_fd, static_cast<off_t>(file.original.size())) != 0)
        return false;
    const struct timespec times[2] = {
        {0, UTIME_OMIT}, {file.original_stamp.mtime_sec, file.original_stamp.mtime_nsec}};
    futimens(file.target_fd, times);
    return fsync(file.target_fd) == 0;
}

// Ends the replacement, committed or not: the file descriptors closed, the signals let
// through (a signal held back meanwhile may end the program now).
void finish(ReplaceFile& file) {
    if (file.target_fd >= 0) ::close(file.target_fd);
    file.target_fd = -1;
    dropTemp(file.temp);
    file.in_place = file.touched = false;
    file.saved_copy.clear();
    file.original.clear();
    file.original.shrink_to_fit();
    file.pending.clear();
    file.written = 0;
    file.failed = false;
    releaseSignals(file.hold);
}

// Removes the temporary file; a file rewritten in place gets its old contents back, and
// loses its saved copy only once they are.
void discard(ReplaceFile& file) {
    if (file.in_place && file.target_fd >= 0 && (!file.touched || restore(file)))
        removeSavedCopy(file.saved_copy);
    finish(file);
}

bool refuse(ReplaceFile& file, ReplaceFailure why) {
    discard(file);
    file.failure = why;
    return false;
}

bool asExpected(const ReplaceExpectation& expect, const struct stat* st) {
    FileStamp now;
    if (st) toStamp(*st, now);
    switch (expect.kind) {
    case ReplaceExpectation::same_file: return st && now == expect.stamp;
    case ReplaceExpectation::no_file: return !st;
    default: return true;
    }
}

// Opens the target itself for rewriting, its contents kept in memory and in its saved
// copy to put back.
bool openInPlace(ReplaceFile& file) {
    int fd = ::open(file.target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return refuse(file, replace_not_writable);
    file.target_fd = fd;
    file.in_place = true;
    unsigned char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(file, replace_not_writable);
        if (n == 0) break;
        file.original.insert(file.original.end(), buffer, buffer + n);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || lseek(fd, 0, SEEK_SET) != 0)
        return refuse(file, replace_not_writable);
    if (!asExpected(file.expect, &st)) return refuse(file, replace_changed);
    toStamp(st, file.original_stamp);
    // Where no place takes the copy, the contents in memory are all there is.
    file.saved_copy = makeSavedCopy(file.target, file.original, st);
    return true;
}

// Gives the temporary file the old file's owner, group, attributes and mode; false when
// the system does not allow one of them.
bool takeOwnerAndMode(int fd, const struct stat& old, const std::string& old_path) {
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // After the owner: a change of owner clears the set-id bits.
    return carryAttributes(old_path, fd, old.st_mode);
}

// Puts the flushed replacement in place of the target, if the target is still the file
// the caller expects there.
bool putInPlace(ReplaceFile& file) {
    if (stepFails(step_rename)) return false;
    if (file.in_place) return true;
    struct stat st;
    const bool existing = stat(file.target.c_str(), &st) == 0;
    if (!asExpected(file.expect, existing ? &st : nullptr)) {
        file.failure = replace_changed;
        return false;
    }
    const bool replace = file.expect.kind != ReplaceExpectation::no_file;
    if (linkTemp(file.temp, file.target, replace)) return true;
    if (!replace && errno == EEXIST) file.failure = replace_changed;
    return false;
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
    return inspectLink(path).target;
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

bool sameFile(const char* a, const char* b) {
    struct stat one, other;
    return stat(a, &one) == 0 && stat(b, &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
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
        if (host[0] == '.' || !endsWithIdx(host) || !cp437Spelling(host, name) ||
            name.size() > longest)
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

bool replaceOpenPath(ReplaceFile& file, const std::string& path, const ReplaceExpectation& expect) {
    discard(file);
    file.failure = replace_ok;
    file.expect = expect;
    holdSignals(file.hold);
    const LinkFacts links = inspectLink(path);
    file.target = links.target;
    if (!links.refused_link.empty()) return refuse(file, replace_foreign_link);
    struct stat st;
    const bool existing = stat(file.target.c_str(), &st) == 0;
    if (existing && !writableFile(file.target, st)) return refuse(file, replace_not_writable);
    if (!asExpected(expect, existing ? &st : nullptr)) return refuse(file, replace_changed);
    // Every name of a file with more than one sees the new contents only in place.
    if (existing && st.st_nlink > 1) return openInPlace(file);
    if (!makeTemp(file.temp, directoryOf(file.target)))
        return existing ? openInPlace(file) : refuse(file, replace_not_writable);
    if (existing && !takeOwnerAndMode(file.temp.fd, st, file.target)) {
        dropTemp(file.temp);
        return openInPlace(file);
    }
    file.pending.reserve(write_chunk);
    return true;
}

// False, the failure noted, when the replacement takes no more writes.
bool writable(ReplaceFile& file) {
    if (outputOf(file) >= 0 && !file.failed && !stepFails(step_write)) return true;
    file.failure = replace_write_failed;
    return false;
}

bool replaceWrite(ReplaceFile& file, const void* data, std::size_t size) {
    if (!writable(file)) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    file.pending.insert(file.pending.end(), bytes, bytes + size);
    if (file.pending.size() >= write_chunk && !writePending(file)) {
        file.failed = true;
        file.failure = replace_write_failed;
    }
    return !file.failed;
}

unsigned char* replaceRoom(ReplaceFile& file, std::size_t size) {
    if (!writable(file)) return nullptr;
    // The bytes of the last room are in by now: a full chunk goes to the system first.
    if (file.pending.size() >= write_chunk && !writePending(file)) {
        file.failed = true;
        file.failure = replace_write_failed;
        return nullptr;
    }
    const std::size_t at = file.pending.size();
    file.pending.resize(at + size);
    return file.pending.data() + at;
}

bool replaceCommit(ReplaceFile& file) {
    const int fd = outputOf(file);
    file.failure = replace_write_failed;
    if (fd < 0) return false;
    struct stat st;
    bool done = !file.failed && writePending(file) &&
                (!file.in_place || ftruncate(fd, static_cast<off_t>(file.written)) == 0) &&
                !stepFails(step_flush) && fsync(fd) == 0 && fstat(fd, &st) == 0 && putInPlace(file);
    if (!done) {
        const ReplaceFailure why = file.failure;
        discard(file);
        file.failure = why;
        return false;
    }
    file.failure = replace_ok;
    toStamp(st, file.stamp);
    // The new contents are on disk: the saved copy has done its work.
    if (file.in_place) removeSavedCopy(file.saved_copy);
    syncDirectory(directoryOf(file.target));
    finish(file);
    return true;
}

void failFileStep(FileStep step, int nth) {
    faults[step] = {nth, 0};
}

void clearFileFaults() {
    for (StepFault& f : faults) f = {};
}

// A name read from the system (UTF-8) in code page 437, as the program shows and types
// it; false when the name is not UTF-8 or holds a character the code page lacks or
// stands in for (a name shown otherwise than it is spelled could not be loaded).
bool cp437Spelling(std::string_view host, std::string& name) {
    name.clear();
    char32_t c;
    for (size_t at = 0, took; (took = decodeUtf8(host.substr(at), c)) != 0; at += took) {
        const int byte = unicodeToCp437(c);
        if (byte < 0) return false;
        name += static_cast<char>(byte);
    }
    return cp437ToUtf8(name) == host;
}

} // namespace kestralo
