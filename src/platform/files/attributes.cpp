#include "attributes.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace kestralo {

namespace {

// The names of a list as the system gives it: each ended by a zero byte.
std::vector<std::string> splitNames(const std::vector<char>& list) {
    std::vector<std::string> names;
    for (size_t at = 0; at < list.size();) {
        std::string name(list.data() + at);
        at += name.size() + 1;
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// Asks `get` (the system's size-then-fill protocol) for bytes until they fit; none, with
// errno telling why, when the call fails.
template <typename Get> std::optional<std::vector<char>> fetch(Get get) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::vector<char> bytes(static_cast<size_t>(size));
        const ssize_t got = get(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<size_t>(got));
            return bytes;
        }
        if (errno != ERANGE) return std::nullopt; // else it grew meanwhile
    }
    errno = ERANGE;
    return std::nullopt;
}

// A file system without attributes has none to list.
std::optional<std::vector<std::string>> names(std::optional<std::vector<char>> list) {
    if (!list) {
        if (errno == ENOTSUP) return std::vector<std::string>{};
        return std::nullopt;
    }
    return splitNames(*list);
}

std::optional<std::vector<std::string>> namesOfPath(const std::string& path) {
    return names(fetch([&](char* to, size_t size) { return listxattr(path.c_str(), to, size); }));
}

std::optional<std::vector<std::string>> namesOfFile(int fd) {
    return names(fetch([&](char* to, size_t size) { return flistxattr(fd, to, size); }));
}

} // namespace

bool carryAttributes(const std::string& old_path, int fd, mode_t mode) {
    const auto old_names = namesOfPath(old_path);
    const auto new_names = namesOfFile(fd);
    if (!old_names || !new_names) return false;
    for (const std::string& name : *new_names) {
        bool kept = false;
        for (const std::string& old_name : *old_names) kept = kept || old_name == name;
        if (!kept && fremovexattr(fd, name.c_str()) != 0) return false;
    }
    for (const std::string& name : *old_names) {
        const auto value = fetch([&](char* to, size_t size) {
            return getxattr(old_path.c_str(), name.c_str(), to, size);
        });
        if (!value) return false;
        // One the new file has already (a security label given as it was made) is left
        // alone: setting it may take a right the saver lacks.
        const auto present =
            fetch([&](char* to, size_t size) { return fgetxattr(fd, name.c_str(), to, size); });
        if (present && *present == *value) continue;
        if (fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0) return false;
    }
    struct stat st;
    return fchmod(fd, mode & 07777) == 0 && fstat(fd, &st) == 0 &&
           (st.st_mode & 07777) == (mode & 07777);
}

} // namespace kestralo
