// Index files named by paths of this system, taken as they are, and the output of the
// subcommands: read as Load reads them, written whole or not at all.
#pragma once

#include "collation.h"
#include "dosfs.h"
#include "indexfile.h"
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
    IndexHead head;     // its layout and the settings of its order
    LoadedIndex() = default;
    LoadedIndex(const LoadedIndex&) = delete;
    LoadedIndex& operator=(const LoadedIndex&) = delete;
    ~LoadedIndex();
};

// Reads the index file at `path` (`in` when the path is "-") as Load reads it, the
// signature first, at most input_limit bytes, into the entry order in use; false with a
// message on `err` when it cannot.
bool loadIndexPath(const char* path, LoadedIndex& index, std::FILE* in, std::FILE* err);

// The entry order of one run of a subcommand: set from the settings the run takes, and put
// back as it was when the run ends, so that a run leaves the order of the next as it found it.
class RunOrder {
  public:
    RunOrder() : before_(entryOrder().settings()) {}
    ~RunOrder() {
        if (changed_) setEntryOrder(before_);
    }
    RunOrder(const RunOrder&) = delete;
    RunOrder& operator=(const RunOrder&) = delete;
    // Sets the order; false, with a message on `err` naming `command`, when ICU cannot
    // open its collation.
    bool set(const OrderSettings& settings, const char* command, std::FILE* err);

  private:
    OrderSettings before_;
    bool changed_ = false;
};

// The settings of a run: those of `base` with what the command line names (null: not given).
struct OrderOptions {
    const char* sort_rule = nullptr;
    const char* language = nullptr;
};
// Parses the two options into `settings` over what it holds; false, with the refused value
// in `refused`, when one is unknown.
bool applyOrderOptions(const OrderOptions& options, OrderSettings& settings, const char*& refused);
// The lines of --help that tell of the two options.
extern const char* const order_options_help;

// Whether two settings give the same order.
bool sameSettings(const OrderSettings& a, const OrderSettings& b);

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
