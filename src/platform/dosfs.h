// DOS-style file names on a POSIX file system: a drive prefix names no drive here,
// `\` and `/` both separate directories, and a name that differs from an existing
// file only in case names that file.
#pragma once

#include <cstdio>
#include <string>

namespace kestralo {

// The path of this system that a DOS-style name stands for.
std::string hostPath(const char* dosname);
// fopen on hostPath(dosname).
std::FILE* dosOpen(const char* dosname, const char* mode);

} // namespace kestralo
