#include "indexio.h"

#include "dosfs.h"
#include "indexfile.h"
#include "store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kestralo {

LoadedIndex::~LoadedIndex() {
    freeList(list);
}

bool loadIndexPath(const char* path, LoadedIndex& index, std::FILE* in, std::FILE* err) {
    // Standard input is read whole first: the reading code wants a stream of its own.
    std::string piped;
    if (std::strcmp(path, "-") == 0 && (!readInput(path, piped, in, err) || piped.empty())) {
        if (piped.empty()) std::fprintf(err, "-: cannot read the file: it is too short\n");
        return false;
    }
    FilePtr fp(piped.empty() ? std::fopen(path, "rb") : openBytes(piped));
    if (!fp) {
        std::fprintf(err, "%s: cannot open: %s\n", path, std::strerror(errno));
        return false;
    }
    switch (readSignature(fp.get())) {
    case read_done: break;
    case read_foreign: std::fprintf(err, "%s: not an index file\n", path); return false;
    default: std::fprintf(err, "%s: cannot read the file: it is too short\n", path); return false;
    }
    if (!readRecord(fp.get(), &index.recent)) {
        std::fprintf(err, "%s: cannot read the file: it is too short\n", path);
        return false;
    }
    const ReadResult records = appendRecords(fp.get(), index.list, &index.total);
    if (records == read_no_memory) {
        std::fprintf(err, "%s: out of memory\n", path);
        return false;
    }
    if (records == read_cut_short) {
        const long read = std::ftell(fp.get());
        index.cut_bytes = std::max(1L, read - header_bytes - long{record_bytes} * index.total);
    }
    if (std::ferror(fp.get())) {
        std::fprintf(err, "%s: cannot read the file: %s\n", path, std::strerror(errno));
        return false;
    }
    return true;
}

void noteCutShort(std::FILE* to, const char* path, long bytes) {
    std::fprintf(to, "%s: file cut short: %ld byte%s after the last whole record %s no entry\n",
                 path, bytes, bytes == 1 ? "" : "s", bytes == 1 ? "is" : "are");
}

bool writeOutput(const char* path, std::string_view bytes, std::FILE* out, std::FILE* err) {
    if (std::strcmp(path, "-") == 0) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
            std::fflush(out) == 0)
            return true;
        std::fprintf(err, "-: cannot write the output: %s\n", std::strerror(errno));
        return false;
    }
    ReplaceFile file;
    if (!replaceOpenPath(file, path)) {
        std::fprintf(err, "%s: cannot open for writing\n", path);
        return false;
    }
    if (!replaceWrite(file, bytes.data(), bytes.size()) || !replaceCommit(file)) {
        std::fprintf(err, "%s: cannot write the file; nothing was written\n", path);
        return false;
    }
    return true;
}

bool readInput(const char* path, std::string& bytes, std::FILE* in, std::FILE* err) {
    FilePtr owned;
    std::FILE* fp = in;
    if (std::strcmp(path, "-") != 0) {
        owned.reset(std::fopen(path, "rb"));
        fp = owned.get();
        if (!fp) {
            std::fprintf(err, "%s: cannot open: %s\n", path, std::strerror(errno));
            return false;
        }
    }
    // Straight into the string: a file's size is known, so its bytes come in one read (the
    // byte more shows the end); a pipe's room grows as they come.
    size_t want = 1 << 16;
    if (const auto size = regularFileSize(fp); size && *size > 0)
        want = static_cast<size_t>(*size) + 1;
    for (size_t used = bytes.size();;) {
        bytes.resize(used + want);
        const size_t n = std::fread(bytes.data() + used, 1, want, fp);
        used += n;
        if (n < want) {
            bytes.resize(used);
            break;
        }
        want = std::max(want, used);
    }
    if (std::ferror(fp)) {
        std::fprintf(err, "%s: cannot read: %s\n", path, std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace kestralo
