#include "textfile.h"

#include "dosfs.h"
#include "listingout.h"

#include <string>

namespace kestralo {

namespace {

struct TextFile {
    std::FILE* file = nullptr;
    bool failed = false;
    ListingEncoder encoder{Charset::utf8, "\r\n"};
    std::string out;
};

ssize_t textWrite(void* cookie, const char* buf, size_t size) {
    TextFile* t = static_cast<TextFile*>(cookie);
    // After a failure the rest is dropped, so the writer is not held up retrying.
    if (t->failed) return static_cast<ssize_t>(size);
    t->out.clear();
    t->encoder.encode({buf, size}, t->out);
    if (std::fwrite(t->out.data(), 1, t->out.size(), t->file) != t->out.size()) t->failed = true;
    return static_cast<ssize_t>(size);
}

int textClose(void* cookie) {
    TextFile* t = static_cast<TextFile*>(cookie);
    if (std::fclose(t->file) != 0) t->failed = true;
    const bool failed = t->failed;
    delete t;
    return failed ? -1 : 0;
}

} // namespace

std::FILE* openTextFile(const char* dosname) {
    std::FILE* file = dosOpen(dosname, "w+b");
    if (!file) return nullptr;
    TextFile* t = new TextFile;
    t->file = file;
    cookie_io_functions_t io{};
    io.write = textWrite;
    io.close = textClose;
    std::FILE* fp = fopencookie(t, "w", io);
    if (!fp) {
        std::fclose(file);
        delete t;
    }
    return fp;
}

int closeTextFile(std::FILE* fp) {
    // The stream's close hands the rest to textWrite, then textClose closes the file
    // and reports whether any write failed.
    return std::fclose(fp) == 0 ? 1 : 0;
}

} // namespace kestralo
