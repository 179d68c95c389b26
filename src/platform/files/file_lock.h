// The advisory lock of an index file, for the programs that read a file, change what they
// read and put it back: held from the reading to the replacing, it keeps two of them from
// each replacing the file with their own change to the same old contents.
//
// The lock is flock on the file itself (each waiter on an open file description of its
// own; on NFS the kernel emulates it with a byte-range lock, hence the file is opened for
// writing where it may be). A replacement puts a new file under the name, and the old
// one's lock goes with the old file: a waiter that gets the lock therefore checks that the
// name still leads to the file it locked, and else locks the new one. No lock file is
// left beside the index, and none is needed where the directory takes no new file. A file
// that does not exist yet has nothing to lock; a replacement that expects no file finds
// out for itself when one appeared (see replaceOpenPath).
#pragma once

#include <string>

namespace kestralo {

struct FileLock {
    int fd = -1; // the locked file, while the lock is held
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();
};

// Waits for the lock of the regular file at `path` (links followed) and holds it. True
// when held; false when there is nothing to lock (no such file, or no regular file) or the
// file cannot be opened or locked, in which case the caller goes on unlocked.
bool lockFile(FileLock& lock, const std::string& path);
// Lets the lock go.
void unlockFile(FileLock& lock);

} // namespace kestralo
