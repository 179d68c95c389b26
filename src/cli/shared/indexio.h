// Index files named by paths of this system, taken as they are, and the output of the
// subcommands: read as Load reads them, written whole or not at all.
#pragma once

#include "dosfs.h"
#include "store.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace kestralo {

// An index read into memory, in the order of its file; frees its records.
struct LoadedIndex {
    EntryList list;
    Entry recent{};
    int total = 0;
    FileStamp stamp; // the file as it was read (not of standard input)
    LoadedIndex() = default;
    LoadedIndex(const LoadedIndex&) = delete;
    LoadedIndex& operator=(const LoadedIndex&) = delete;
    ~LoadedIndex();
};

// Reads the index file at `path` (`in` when the path is "-") as Load reads it; false with
// a message on `err` when it cannot.
bool loadIndexPath(const char* path, LoadedIndex& index, std::FILE* in, std::FILE* err);

// Writes `bytes` to `path` whole or not at all, or to `out` when the path is "-";
// false with a message on `err` when it failed.
bool writeOutput(const char* path, std::string_view bytes, std::FILE* out, std::FILE* err);

// True, with a message on `err`, when the output file is one of the input files (the same
// file by any name, links followed), which writing it would destroy before it is read.
bool outputIsAnInput(const char* output, std::span<char* const> inputs, std::FILE* err);

// Writes on `err` why replacing `path` failed, as `PATH: message`; `write_failed` says
// what a failed write left.
void reportReplaceFailure(const char* path, ReplaceFailure failure, const char* write_failed,
                          std::FILE* err);

// Reads all of `path`, or of `in` when the path is "-"; false with a message on `err`.
bool readInput(const char* path, std::string& bytes, std::FILE* in, std::FILE* err);

} // namespace kestralo
