#include "file_lock.h"

#include "links.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestralo {

FileLock::~FileLock() {
    unlockFile(*this);
}

bool lockFile(FileLock& lock, const std::string& path) {
    unlockFile(lock);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string target = inspectLink(path).target;
        // Not blocking on a FIFO that someone put under the name.
        const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        int fd = ::open(target.c_str(), O_RDWR | flags);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = ::open(target.c_str(), O_RDONLY | flags);
        if (fd < 0) return false;
        struct stat locked, named;
        if (fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            ::close(fd);
            return false;
        }
        int done;
        while ((done = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (done != 0) {
            ::close(fd);
            return false;
        }
        // The name may lead to another file by now: the one locked was replaced meanwhile.
        if (stat(target.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
            named.st_ino == locked.st_ino) {
            lock.fd = fd;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void unlockFile(FileLock& lock) {
    if (lock.fd >= 0) ::close(lock.fd); // closing the last descriptor lets the lock go
    lock.fd = -1;
}

} // namespace kestralo
