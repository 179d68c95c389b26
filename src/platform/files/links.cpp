#include "links.h"

#include <climits>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

namespace kestralo {

namespace {

// As the kernel counts them: more links than this on one path is a loop.
constexpr int most_links = 40;

// The names of a path, in order, without empty ones.
void pushNames(std::deque<std::string>& names, const std::string& path) {
    std::deque<std::string> parts;
    for (size_t start = 0; start <= path.size();) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    names.insert(names.begin(), parts.begin(), parts.end());
}

// The kernel's rule (protected_symlinks): in a directory that is sticky and writable by
// everyone, a link is followed only by its owner, or when the directory's owner owns it.
bool mayFollow(const std::string& directory, const struct stat& link) {
    struct stat dir;
    if (stat(directory.empty() ? "/" : directory.c_str(), &dir) != 0) return false;
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return !shared || link.st_uid == geteuid() || link.st_uid == dir.st_uid;
}

} // namespace

LinkFacts inspectLink(const std::string& path) {
    LinkFacts facts;
    if (path.empty()) return facts;
    struct stat st;
    facts.is_link = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);

    // `done` is the absolute path walked so far, without a trailing slash ("" is the root).
    std::string done;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) {
            facts.target = path;
            return facts;
        }
        done = cwd;
        if (done == "/") done.clear();
    }
    std::deque<std::string> names;
    pushNames(names, path);
    int links = 0;
    while (!names.empty()) {
        const std::string name = names.front();
        names.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            const size_t slash = done.rfind('/');
            done.erase(slash == std::string::npos ? 0 : slash);
            continue;
        }
        const std::string next = done + "/" + name;
        const bool exists = lstat(next.c_str(), &st) == 0;
        if (exists && !S_ISLNK(st.st_mode)) {
            done = next;
            continue;
        }
        if (!exists || ++links > most_links) {
            // Nothing below a name that does not exist (or a loop) can be walked: the rest
            // stands as it is.
            done = next;
            for (const std::string& rest : names) done += "/" + rest;
            break;
        }
        if (facts.refused_link.empty() && !mayFollow(done, st)) facts.refused_link = next;
        char text[PATH_MAX];
        const ssize_t n = readlink(next.c_str(), text, sizeof text - 1);
        if (n <= 0) {
            done = next;
            continue;
        }
        text[n] = '\0';
        if (text[0] == '/') done.clear();
        pushNames(names, text);
    }
    facts.target = done.empty() ? "/" : done;
    return facts;
}

} // namespace kestralo
