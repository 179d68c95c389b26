/*
 * Brings index files and plain inputs into memory and writes the subcommands' output, telling of
 * each failure on `err` as `NAME: message`. Loading checks the signature first, then goes back
 * over it in a regular file, or gathers a pipe's bytes into a string and opens that as a stream,
 * so that one sequence reads head, recent entry and records from either. The reading loop is
 * shared with the plain inputs, and both paths keep to input_limit. The order settings are parsed
 * and set here too; an index is read into the order in use, so that order has to be set before
 * loading.
 */
#include "indexio.h"

#include "arguments.h"
#include "dosfs.h"
#include "indexfile.h"
#include "store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

namespace kestralo {

// The list belongs to this object alone, as copying is deleted; a load that failed midway leaves
// its records to be freed here.
LoadedIndex::~LoadedIndex() {
    freeList(list);
}

namespace {

constexpr const char* over_the_limit = "input too large: more than 1 GiB";
constexpr const char* out_of_memory = "input too large: out of memory";

// Why a read failed, in words of its own for a directory given as a file.
const char* readFailure(int error) {
    // Opening a directory for reading can succeed on Linux, so that only the first read fails,
    // with EISDIR.
    return error == EISDIR ? "it is a directory" : std::strerror(error);
}

// An index file that ended before its most recent entry, or that could not be read.
bool tooShort(const char* path, std::FILE* fp, std::FILE* err) {
    // Must run before anything else changes errno, which still tells of the failed read. The
    // result is false in either case, so that a caller can return it directly.
    if (std::ferror(fp))
        std::fprintf(err, "%s: cannot read the file: %s\n", path, readFailure(errno));
    else
        std::fprintf(err, "%s: cannot read the file: it is too short\n", path);
    return false;
}

// Reads the rest of `fp` onto `bytes`, up to input_limit bytes in all; false with a message
// on `err`, naming the input as `shown`, when it is larger, memory runs out or a read fails.
bool readRest(const char* shown, std::FILE* fp, std::string& bytes, std::FILE* err) {
    // Straight into the string: a file's size is known, so its bytes come in one read (the
    // byte more shows the end); a pipe's room grows as they come, never past the limit.
    size_t want = 1 << 16;
    // A size of 0 leaves the 64 KiB start in place: files such as those under /proc report 0 and
    // still hold bytes.
    if (const auto size = regularFileSize(fp)) {
        if (*size > input_limit) {
            std::fprintf(err, "%s: %s\n", shown, over_the_limit);
            return false;
        }
        // For a file of 1000 bytes 1001 are asked for; the read gives 1000, fewer than the room,
        // and the loop ends after one pass.
        if (*size > 0) want = static_cast<size_t>(*size) + 1;
    }
    try {
        for (size_t used = bytes.size();;) {
            // One byte past the limit may come in, which tells a larger input from one of just 1
            // GiB: at the limit the room is 1, and a read of 0 bytes accepts the input. `used`
            // never exceeds the limit here, provided `bytes` did not on entry, so the subtraction
            // cannot wrap.
            const size_t room = std::min<size_t>(want, input_limit + 1 - used);
            bytes.resize(used + room);
            const size_t n = std::fread(bytes.data() + used, 1, room, fp);
            used += n;
            if (used > input_limit) {
                // Swapping with an empty string gives the memory back at once, where clear() may
                // keep it.
                std::string().swap(bytes);
                std::fprintf(err, "%s: %s\n", shown, over_the_limit);
                return false;
            }
            // A short read means the end or an error; the string is cut to what came, and ferror
            // below tells the two apart.
            if (n < room) {
                bytes.resize(used);
                break;
            }
            // The room doubles the total once past the start: from an empty string a long pipe is
            // held as 64, 128, then 256 KiB, so that few reads and copies are needed.
            want = std::max(want, used);
        }
    } catch (const std::bad_alloc&) {
        std::string().swap(bytes);
        std::fprintf(err, "%s: %s\n", shown, out_of_memory);
        return false;
    }
    // The bytes read before the error stay in the string, so a caller has to go by the result.
    if (std::ferror(fp)) {
        std::fprintf(err, "%s: cannot read: %s\n", shown, readFailure(errno));
        return false;
    }
    return true;
}

} // namespace

bool loadIndexPath(const char* path, LoadedIndex& index, std::FILE* in, std::FILE* err) {
    const std::string shown = shownName(path);
    FilePtr owned;
    std::FILE* fp = in;
    if (std::strcmp(path, "-") != 0) {
        owned.reset(std::fopen(path, "rb"));
        if (!owned) {
            std::fprintf(err, "%s: cannot open: %s\n", shown.c_str(), std::strerror(errno));
            return false;
        }
        fp = owned.get();
        // Stamped through the open stream and before the first read, so that the stamp belongs to
        // the file being read even if the path comes to name another.
        stampStream(fp, index.stamp);
    }
    // The signature first: the rest is read only when it is an index file.
    char signature[signature_bytes];
    // Input shorter than the signature, empty input included, is called too short rather than
    // foreign.
    if (std::fread(signature, 1, signature_bytes, fp) != signature_bytes)
        return tooShort(shown.c_str(), fp, err);
    if (detectIndexFormat(std::span(reinterpret_cast<const unsigned char*>(signature),
                                    signature_bytes)) == IndexFormat::foreign) {
        std::fprintf(err, "%s: not an index file\n", shown.c_str());
        return false;
    }
    // A pipe's or a device's bytes are taken into memory behind the signature, so that the
    // limit holds for them too; then the head of either layout is read from the start.
    std::string held_bytes;
    FilePtr held;
    // Holds for standard input too when it is redirected from a regular file. The step back is
    // relative to the present place, so it ends where the signature began even if the stream was
    // not at the file's start.
    if (const auto size = regularFileSize(fp)) {
        if (*size > input_limit) {
            std::fprintf(err, "%s: %s\n", shown.c_str(), over_the_limit);
            return false;
        }
        if (std::fseek(fp, -signature_bytes, SEEK_CUR) != 0)
            return tooShort(shown.c_str(), fp, err);
    } else {
        held_bytes.assign(signature, signature_bytes);
        if (!readRest(shown.c_str(), fp, held_bytes, err)) return false;
        // `held` is declared after `held_bytes`, so the stream is closed before the string it was
        // opened on is destroyed.
        held.reset(openBytes(held_bytes));
        if (!held) {
            std::fprintf(err, "%s: %s\n", shown.c_str(), out_of_memory);
            return false;
        }
        fp = held.get();
    }
    switch (readSignature(fp, &index.head)) {
    case read_done: break;
    case read_foreign: std::fprintf(err, "%s: not an index file\n", shown.c_str()); return false;
    default: return tooShort(shown.c_str(), fp, err);
    }
    // Without a whole recent entry the load fails, whereas a cut among the records after it is
    // tolerated below.
    if (!readRecord(fp, &index.recent, &index.head)) return tooShort(shown.c_str(), fp, err);
    const ReadResult read = appendRecords(fp, index.list, &index.total, &index.head);
    if (read == read_no_memory) {
        std::fprintf(err, "%s: %s\n", shown.c_str(), out_of_memory);
        return false;
    }
    // A cut classic file still loads with its whole records. If the stream ends 10 bytes after
    // record `total`, cut_bytes becomes 10; the floor of 1 keeps it nonzero, even when ftell fails
    // with -1. The product is computed in long.
    if (read == read_cut_short && index.head.format == IndexFormat::classic) {
        const long whole = long{record_bytes} * index.total;
        index.cut_bytes = std::max(1L, std::ftell(fp) - header_bytes - whole);
    }
    // A read error can look like a cut file, so it is ruled out before the load counts as done.
    if (std::ferror(fp)) {
        std::fprintf(err, "%s: cannot read the file: %s\n", shown.c_str(), readFailure(errno));
        return false;
    }
    return true;
}

// Marked as changed before the attempt, so that the destructor puts the earlier order back after a
// failed one as well.
bool RunOrder::set(const OrderSettings& settings, const char* command, std::FILE* err) {
    changed_ = true;
    if (setEntryOrder(settings)) return true;
    std::fprintf(err, "kestralo %s: the collation \"%s\" cannot be opened\n", command,
                 settings.language.c_str());
    return false;
}

// The sort rule is stored before the language is parsed, so a refused language leaves `settings`
// with the new rule. `refused` points at the option's own text and is set only on failure.
bool applyOrderOptions(const OrderOptions& options, OrderSettings& settings, const char*& refused) {
    if (options.sort_rule) {
        const std::optional<SortRule> rule = parseSortRule(options.sort_rule);
        if (!rule) {
            refused = options.sort_rule;
            return false;
        }
        settings.sort_rule = *rule;
    }
    if (options.language) {
        const std::optional<std::string> language = parseCollationLanguage(options.language);
        if (!language) {
            refused = options.language;
            return false;
        }
        settings.language = *language;
    }
    return true;
}

const char* const order_options_help =
    "  -s, --sort=RULE   word (word by word, the default) or letter (letter by letter)\n"
    "  -c, --collation=LANG\n"
    "                    the language whose alphabet orders the items (de, sv, sr-Latn...),\n"
    "                    or none for the common order of every language (the default)\n";

// Languages are compared as text, so two spellings of one language count as different.
bool sameSettings(const OrderSettings& a, const OrderSettings& b) {
    return a.sort_rule == b.sort_rule && a.language == b.language;
}

// With 1 the line reads "1 byte after the last whole record is no entry", with 12 "12 bytes ...
// are no entry".
void noteCutShort(std::FILE* to, const char* path, long bytes) {
    std::fprintf(to, "%s: file cut short: %ld byte%s after the last whole record %s no entry\n",
                 shownName(path).c_str(), bytes, bytes == 1 ? "" : "s", bytes == 1 ? "is" : "are");
}

bool writeOutput(const char* path, std::string_view bytes, std::FILE* out, std::FILE* err) {
    if (std::strcmp(path, "-") == 0) {
        // The flush belongs to the test: buffered bytes may meet a full disk only then. What has
        // already gone to the stream cannot be taken back.
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
            std::fflush(out) == 0)
            return true;
        std::fprintf(err, "-: cannot write the output: %s\n", std::strerror(errno));
        return false;
    }
    ReplaceFile file;
    // The steps stop at the first that fails, and `file.failure` then chooses the message.
    if (replaceOpenPath(file, path) && replaceWrite(file, bytes.data(), bytes.size()) &&
        replaceCommit(file))
        return true;
    reportReplaceFailure(path, file.failure, "nothing was written", err);
    return false;
}

// To be asked before the output is written. "-" on either side is passed over, as it names no path
// to compare; the first match gives the message and ends the search.
bool outputIsAnInput(const char* output, std::span<char* const> inputs, std::FILE* err) {
    if (std::strcmp(output, "-") == 0) return false;
    for (const char* input : inputs) {
        if (std::strcmp(input, "-") == 0 || !sameFile(input, output)) continue;
        std::fprintf(err, "%s: the output is the same file as the input %s; nothing was written\n",
                     shownName(output).c_str(), shownName(input).c_str());
        return true;
    }
    return false;
}

// `write_failed` appears only in the default case; the other failures have a fixed wording.
void reportReplaceFailure(const char* path, ReplaceFailure failure, const char* write_failed,
                          std::FILE* err) {
    const std::string shown = shownName(path);
    switch (failure) {
    case replace_foreign_link:
        std::fprintf(err,
                     "%s: not written: a link that another user owns in a shared sticky "
                     "directory is not followed\n",
                     shown.c_str());
        break;
    case replace_changed:
        std::fprintf(err, "%s: changed by someone else since it was read; not written\n",
                     shown.c_str());
        break;
    case replace_not_writable:
        std::fprintf(err, "%s: cannot open for writing\n", shown.c_str());
        break;
    default:
        std::fprintf(err, "%s: cannot write the file; %s\n", shown.c_str(), write_failed);
        break;
    }
}

// Appends to what `bytes` already holds, which counts towards the limit, so callers pass an empty
// string to get the input alone. For "-" `owned` stays empty and `in` is left open.
bool readInput(const char* path, std::string& bytes, std::FILE* in, std::FILE* err) {
    const std::string shown = shownName(path);
    FilePtr owned;
    std::FILE* fp = in;
    if (std::strcmp(path, "-") != 0) {
        owned.reset(std::fopen(path, "rb"));
        fp = owned.get();
        if (!fp) {
            std::fprintf(err, "%s: cannot open: %s\n", shown.c_str(), std::strerror(errno));
            return false;
        }
    }
    return readRest(shown.c_str(), fp, bytes, err);
}

} // namespace kestralo
