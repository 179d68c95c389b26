#include "saved_copy.h"

#include "links.h"
#include "signal_hold.h"
#include "temp_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kestralo {

namespace {

constexpr char beside_prefix[] = ".kestralo-saved-";

// The file's whole path as one name.
std::string encodedPath(const std::string& path) {
    std::string name;
    for (char c : path) {
        if (c == '%')
            name += "%25";
        else if (c == '/')
            name += "%2F";
        else
            name += c;
    }
    return name;
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct CopyPlace {
    std::string path;
    bool beside; // in the file's own directory
};

// The places of the copy of `target`, the first preferred; none where the name would be
// too long.
std::vector<CopyPlace> copyPlaces(const std::string& target) {
    std::vector<CopyPlace> places;
    const std::string beside = beside_prefix + nameOf(target);
    if (beside.size() <= NAME_MAX)
        places.push_back({inDirectory(directoryOf(target), beside), true});
    const std::string state = stateDirectory(), encoded = encodedPath(target);
    if (!state.empty() && encoded.size() <= NAME_MAX)
        places.push_back({state + "/" + encoded, false});
    return places;
}

// Makes the directory and those above it that are missing, for the user alone.
bool makeDirectories(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string parent = directoryOf(path);
    if (parent != path && parent != "." && !makeDirectories(parent)) return false;
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool readWhole(const std::string& path, std::vector<unsigned char>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
}

// A copy that someone else could have put there is not one to write back into the file: in
// a sticky directory that everyone may write (as /tmp) it is taken only from the user, the
// directory's owner or the file's owner, as the kernel trusts links there.
bool trusted(const CopyPlace& place, const struct stat& copy, const std::string& target) {
    struct stat dir, file;
    if (stat(directoryOf(place.path).c_str(), &dir) != 0) return false;
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return !shared || copy.st_uid == geteuid() || copy.st_uid == dir.st_uid ||
           (stat(target.c_str(), &file) == 0 && copy.st_uid == file.st_uid);
}

} // namespace

// $XDG_STATE_HOME/kestralo, the variable taken only when it is an absolute path, as the
// base directory rules have it; else ~/.local/state/kestralo; empty without a home.
std::string stateDirectory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/kestralo";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = getpwuid(geteuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return "";
    return std::string(home) + "/.local/state/kestralo";
}

std::optional<std::string> savedCopyOf(const std::string& path) {
    const std::string target = inspectLink(path).target;
    for (const CopyPlace& place : copyPlaces(target)) {
        struct stat st;
        if (lstat(place.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            trusted(place, st, target))
            return place.path;
    }
    return std::nullopt;
}

bool restoreSavedCopy(const std::string& path) {
    // Written as a save writes: not through a link that a save does not follow.
    const LinkFacts links = inspectLink(path);
    const std::optional<std::string> copy = savedCopyOf(path);
    std::vector<unsigned char> bytes;
    if (!links.refused_link.empty() || !copy || !readWhole(*copy, bytes)) return false;
    // Ended half-way, the restore leaves the copy to be put back again.
    SignalHold hold;
    holdSignals(hold);
    const int fd = ::open(links.target.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = writeAll(fd, bytes.data(), bytes.size()) &&
                         ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) return false;
    removeSavedCopy(*copy);
    return true;
}

bool discardSavedCopy(const std::string& path) {
    const std::optional<std::string> copy = savedCopyOf(path);
    if (!copy || ::unlink(copy->c_str()) != 0) return false;
    syncDirectory(directoryOf(*copy));
    return true;
}

std::string makeSavedCopy(const std::string& target, std::span<const unsigned char> bytes,
                          const struct stat& old) {
    for (const CopyPlace& place : copyPlaces(target)) {
        const std::string directory = directoryOf(place.path);
        if (!place.beside && !makeDirectories(directory)) continue;
        TempFile temp;
        if (!makeTemp(temp, directory)) continue;
        // Beside the file the copy may be read by those who may read the file, so that they
        // can put it back (a group the saver is not in is let go); in the user's own
        // directory it is the user's alone.
        if (place.beside && fchown(temp.fd, static_cast<uid_t>(-1), old.st_gid) != 0) errno = 0;
        fchmod(temp.fd, place.beside ? old.st_mode & 0666 : 0600);
        if (writeAll(temp.fd, bytes.data(), bytes.size()) && fsync(temp.fd) == 0 &&
            linkTemp(temp, place.path, true)) {
            syncDirectory(directory);
            return place.path;
        }
        dropTemp(temp);
    }
    return "";
}

void removeSavedCopy(const std::string& copy) {
    if (copy.empty()) return;
    ::unlink(copy.c_str());
    syncDirectory(directoryOf(copy));
}

} // namespace kestralo
