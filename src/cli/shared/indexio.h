// Index files named by paths of this system, taken as they are, and the output of the
// subcommands: read as Load reads them, written whole or not at all.
#pragma once

#include "dosfs.h"
#include "store.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace kestralo {

// The most bytes read from one input, an index file or a file to import: 1 GiB. A larger
// input, or one that memory cannot hold, is "too large".
inline constexpr std::uint64_t input_limit = std::uint64_t{1} << 30;

// An index read into memory, in the order of its file; frees its records.
struct LoadedIndex {
    EntryList list;
    Entry recent{};
    int total = 0;
    long cut_bytes = 0; // the bytes of a piece shorter than a record after the last whole one
    FileStamp stamp;    // the file as it was read (not of standard input)
    LoadedIndex() = default;
    LoadedIndex(const LoadedIndex&) = delete;
    LoadedIndex& operator=(const LoadedIndex&) = delete;
    ~LoadedIndex();
};

// Reads the index file at `path` (`in` when the path is "-") as Load reads it, the
// signature first, at most input_limit bytes; false with a message on `err` when it cannot.
bool loadIndexPath(const char* path, LoadedIndex& index, std::FILE* in, std::FILE* err);

// The line that says an index file is cut short, naming the bytes of the piece that is
// no entry.
void noteCutShort(std::FILE* to, const char* path, long bytes);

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

// Reads all of `path`, or of `in` when the path is "-", up to input_limit bytes; false with
// a message on `err`.
bool readInput(const char* path, std::string& bytes, std::FILE* in, std::FILE* err);

} // namespace kestralo
