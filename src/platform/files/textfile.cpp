#include "textfile.h"

#include "dosfs.h"
#include "listingout.h"

#include <string>

namespace kestralo {

namespace {

// The listing goes into a replacement of the file, put in its place only when whole, as
// an index file is saved: a full disk leaves the file as it was, or no file.
struct TextFile {
    ReplaceFile file;
    bool failed = false;
    ListingEncoder encoder{Charset::utf8, "\r\n", false, {}};
    std::string out;
};

ssize_t textWrite(void* cookie, const char* buf, size_t size) {
    TextFile* t = static_cast<TextFile*>(cookie);
    // After a failure the rest is dropped, so the writer is not held up retrying.
    if (t->failed) return static_cast<ssize_t>(size);
    t->out.clear();
    t->encoder.encode({buf, size}, t->out);
    if (!replaceWrite(t->file, t->out.data(), t->out.size())) t->failed = true;
    return static_cast<ssize_t>(size);
}

int textClose(void* cookie) {
    TextFile* t = static_cast<TextFile*>(cookie);
    const bool whole = !t->failed && replaceCommit(t->file);
    delete t; // a replacement not committed is removed with it
    return whole ? 0 : -1;
}

} // namespace

std::FILE* openTextFile(const char* dosname) {
    TextFile* t = new TextFile;
    if (!replaceOpen(t->file, dosname)) {
        delete t;
        return nullptr;
    }
    cookie_io_functions_t io{};
    io.write = textWrite;
    io.close = textClose;
    std::FILE* fp = fopencookie(t, "w", io);
    if (!fp) delete t;
    return fp;
}

int closeTextFile(std::FILE* fp) {
    // The stream's close hands the rest to textWrite, then textClose puts the file in
    // place and reports whether every write reached it.
    return std::fclose(fp) == 0 ? 1 : 0;
}

} // namespace kestralo
