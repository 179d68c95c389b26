// Temporary files beside the file they will become: unnamed where the file system has
// them (nothing is left behind when the program ends first), else named
// ".kestralo-HOST-PID-N.tmp", so that a later one in the same directory can remove those
// whose program has ended.
#pragma once

#include <cstddef>
#include <string>

namespace kestralo {

struct TempFile {
    int fd = -1;
    std::string name; // the path of a named temporary file, while it exists
};

// Creates a temporary file in `directory`, first removing the stale ones there that the
// effective user left; false when none can be made.
bool makeTemp(TempFile& temp, const std::string& directory);
// Gives the written temporary file the name `target` and closes it: over an existing file
// when `replace`, else only if no file has that name (false, errno EEXIST, when one has).
// False when it failed; what is left is removed by dropTemp.
bool linkTemp(TempFile& temp, const std::string& target, bool replace);
// Closes a temporary file and removes it, unless it was linked.
void dropTemp(TempFile& temp);

// The directory of a path ("." for a bare name), and a name inside a directory.
std::string directoryOf(const std::string& path);
std::string inDirectory(const std::string& directory, const std::string& name);
// Writes all of the bytes, through interrupted and partial writes; false when one failed.
bool writeAll(int fd, const unsigned char* bytes, std::size_t size);
// Flushes a directory's names to disk.
void syncDirectory(const std::string& directory);

} // namespace kestralo
