#include "dosfs.h"

#include <cctype>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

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
    return std::fopen(hostPath(dosname).c_str(), mode);
}

} // namespace kestralo
