// DOS-style file names on a POSIX file system: a drive prefix names no drive here,
// `\` and `/` both separate directories, and a name that differs from an existing
// file only in case names that file. Index files are replaced whole: written to a
// temporary file beside the old one (unnamed where the file system allows) that takes the
// old one's owner, group, mode and extended attributes (ACLs among them), flushed to disk
// and put in place of it only when complete. Where that would lose something of the old
// file (its other hard links, its owner, an attribute) or no temporary file can be made,
// the file is rewritten in place: its old contents are kept in memory to put back if a
// write fails, and on disk as its saved copy (saved_copy.h) against the program ending
// half-way. The signals that end the program wait while a file is replaced
// (signal_hold.h). Links are followed, except those the kernel's rule for sticky
// world-writable directories forbids (links.h).
#pragma once

#include "signal_hold.h"
#include "temp_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

// The path of this system that a DOS-style name (code page 437) stands for, in UTF-8.
// A component that does not exist keeps the spelling given, so a new file gets the name
// as the program shows it.
std::string hostPath(const char* dosname);
// fopen on hostPath(dosname). A name that is not a regular file opens for no mode.
std::FILE* dosOpen(const char* dosname, const char* mode);

struct FileClose {
    void operator()(std::FILE* fp) const { std::fclose(fp); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

// True when the name is an existing regular file that may be written.
bool dosWritable(const char* dosname);

// The file that writing the name reaches: links followed, also one that names no file yet.
std::string targetPath(const char* dosname);
// The same for a path of this system, taken as it is (no case-blind match, no drive).
std::string hostTarget(std::string path);

// What tells one version of a file from another: its identity, size and modification time.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtime_sec = 0;
    std::int64_t mtime_nsec = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file at a host path (links followed); false when there is none.
bool stampPath(const std::string& path, FileStamp& stamp);
// The stamp of an open file.
bool stampStream(std::FILE* fp, FileStamp& stamp);

// True when both host paths lead to one existing file (links followed).
bool sameFile(const char* a, const char* b);
// True when a host path names anything, a link that leads nowhere too.
bool pathExists(const char* path);
// The size of the file open on a stream when it is a regular file; none for a pipe, a
// terminal or anything else.
std::optional<std::uint64_t> regularFileSize(std::FILE* fp);
// A stream that reads `bytes`, which outlive it; null when none can be made.
std::FILE* openBytes(std::string_view bytes);

// The regular, non-hidden files of the current directory whose names end in ".IDX" in
// any case, spelled as on disk but in code page 437, sorted with case ignored. Names
// longer than `longest` characters are left out, and so are names that are not UTF-8 or
// that code page 437 cannot spell exactly.
std::vector<std::string> findIndexFiles(std::size_t longest);

// Why a replacement could not be opened or committed.
enum ReplaceFailure {
    replace_ok,
    replace_not_writable, // a directory or another non-regular file, a read-only file, or
                          // a new file in a directory that takes no file
    replace_foreign_link, // a link on the way that another user planted in a sticky
                          // world-writable directory (see links.h): not followed
    replace_changed,      // the file is not the one the caller read any more
    replace_write_failed, // a write, the flush or putting the new file in place failed
};

// What the caller knows of the file it replaces, so that a change someone made since it
// read the file is not lost: the replacement is refused (replace_changed) when the file
// is not as read, at the start and again just before the new file is put in place.
struct ReplaceExpectation {
    enum Kind {
        any_file,  // whatever is there is replaced
        same_file, // the file as `stamp` says, which the caller read
        no_file,   // no file: the caller makes a new one, and none may appear meanwhile
    };
    Kind kind = any_file;
    FileStamp stamp;
};

// A file being replaced whole. Until commit succeeds the old file stays as it was;
// the destructor removes a temporary file that was not committed, or puts the old
// contents back into a file rewritten in place.
struct ReplaceFile {
    std::string target;                  // the file to replace, as a host path
    TempFile temp;                       // the new file, until it is put in place
    int target_fd = -1;                  // in place: the target, open for rewriting
    bool in_place = false;               // the target itself is being rewritten
    bool touched = false;                // in place: some of its bytes were overwritten
    std::vector<unsigned char> original; // in place: the contents to put back
    FileStamp original_stamp;            // in place: the file as it was
    std::string saved_copy;              // in place: the old contents on disk, while kept
    std::vector<unsigned char> pending;  // written, not yet handed to the system
    std::uint64_t written = 0;           // bytes handed to the system
    bool failed = false;                 // a write to the system failed
    ReplaceExpectation expect;           // what the caller read of the file
    ReplaceFailure failure = replace_ok; // why the last open or commit failed
    SignalHold hold;                     // the ending signals, held while it is replaced
    FileStamp stamp;                     // the file as committed
    ReplaceFile() = default;
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;
    ~ReplaceFile();
};

// Starts replacing (or creating) the file. False, with the reason in `file.failure`, when
// it cannot be written: the name is a directory or another non-regular file, an existing
// file is read-only, a new file's directory takes no file, a link on the way may not be
// followed, or the file is not as `expect` says.
bool replaceOpen(ReplaceFile& file, const char* dosname);
// The same for a path of this system, taken as it is.
bool replaceOpenPath(ReplaceFile& file, const std::string& path,
                     const ReplaceExpectation& expect = {});
// One write of the replacement; false when it failed.
bool replaceWrite(ReplaceFile& file, const void* data, std::size_t size);
// The same write made in place: room for the next `size` bytes of the replacement, which
// the caller fills before its next call; null when the write failed.
unsigned char* replaceRoom(ReplaceFile& file, std::size_t size);
// Flushes the replacement to disk and puts it in place of the target; false when any of
// it failed (the reason in `file.failure`), in which case the target is as it was and the
// temporary file is gone.
bool replaceCommit(ReplaceFile& file);

// A name read from the system (UTF-8) in code page 437, as the program shows and types
// it; false when the name is not UTF-8 or holds a character the code page lacks or
// stands in for (a name shown otherwise than it is spelled could not be loaded).
bool cp437Spelling(std::string_view host, std::string& name);

} // namespace kestralo
